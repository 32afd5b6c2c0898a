// Shell command lines run through popen for the end-to-end tests.
#include "tests/e2e/shell.h"

#include <sys/wait.h>

#include <cstdio>

namespace zem::e2e {

Output shell(const std::string& command) {
  Output output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  // Draining the pipe before pclose keeps a command with long output from blocking on a full pipe
  // while pclose waits for it.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.text.append(buffer, n);
  }
  const int status = ::pclose(pipe);
  // pclose returns a wait status, so the exit code must be unpacked; a shell killed by a signal
  // gives -1.
  output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

std::string quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

bool on_path(const std::string& command) {
  return shell("command -v " + command + " >/dev/null 2>&1").status == 0;
}

}  // namespace zem::e2e
