// --help and --version of the full-screen programs.
#include "console/command_line.h"

#include <algorithm>

namespace console {

std::string version_line(std::string_view program_name) {
  // The name becomes a string first, since + does not join a string_view to a literal.
  return std::string(program_name) + " (ZEM desk suite) " + ZEM_VERSION;
}

std::optional<int> answer_help_or_version(const ProgramSummary& program, int argc,
                                          const char* const* argv, std::ostream& out) {
  const auto given = [argc, argv](std::string_view option) {
    return std::find(argv + std::min(argc, 1), argv + argc, option) != argv + argc;
  };
  if (given("--help")) {
    out << "Usage: " << program.name << program.arguments << "\n"
        << "Starts " << program.purpose << " on the 80x25 screen of this terminal.\n"
        << program.files << "\n"
        << "\n"
        << "  --help     show this text and exit\n"
        << "  --version  show the version and exit\n"
        << "\n"
        << "The manual page tells the rest: man " << program.name << "\n";
    return 0;
  }
  if (given("--version")) {
    out << version_line(program.name) << "\n";
    return 0;
  }
  return std::nullopt;
}

}  // namespace console
