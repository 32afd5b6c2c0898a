// The only arguments the full-screen programs answer: --help and --version print a short text on
// standard output and end the program before it touches the terminal or any file. Every other
// argument is left to the program (the calendar takes the desk's folder; the others ignore any).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace console {

struct ProgramSummary {
  std::string_view name;     // as typed: "zemjot"
  std::string_view purpose;  // one line: "the scratch pad of the ZEM desk suite"
  // What follows the name on the usage line, and the sentence on the arguments and the files.
  std::string_view arguments = "";
  std::string_view files = "It takes no arguments and keeps its files in the current directory.";
};

// "zemjot (ZEM desk suite) 1.0.0".
std::string version_line(std::string_view program_name);

// With "--help" among the arguments, writes the usage (naming the manual page) on out; else with
// "--version", the version line. Returns the exit status 0 when it wrote either, none otherwise.
std::optional<int> answer_help_or_version(const ProgramSummary& program, int argc,
                                          const char* const* argv, std::ostream& out);

}  // namespace console
