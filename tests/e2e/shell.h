// Shell command lines for the end-to-end tests that drive programs without a terminal: the exit
// status and standard output of a command, and paths quoted for the shell.
#pragma once

#include <filesystem>
#include <string>

namespace zem::e2e {

struct Output {
  int status = -1;  // the exit status, -1 when the command did not exit normally
  std::string text;
};

// Runs a shell command line and returns its exit status and what it wrote on standard output.
Output shell(const std::string& command);

// The path in single quotes (the test paths hold no quote of their own).
std::string quoted(const std::filesystem::path& path);

// The command is found on PATH.
bool on_path(const std::string& command);

}  // namespace zem::e2e
