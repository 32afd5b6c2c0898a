// --help and --version among the arguments of a full-screen program, and every other argument
// left to the program, which ignores it.
#include "console/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace console {
namespace {

const ProgramSummary scratch_pad{"zemjot", "the scratch pad of the ZEM desk suite"};

TEST(CommandLine, HelpAndVersionAreAnsweredAndOtherArgumentsLeftAlone) {
  struct Case {
    std::vector<const char*> argv;
    std::optional<int> status;
    std::string first_line;  // of what is written; "" for nothing
  } cases[] = {
      {{"zemjot", "--help"}, 0, "Usage: zemjot"},
      {{"zemjot", "--version"}, 0, version_line("zemjot")},
      {{"zemjot", "extra", "--version", "--help"}, 0, "Usage: zemjot"},
      {{"zemjot"}, std::nullopt, ""},
      {{"zemjot", "-h", "help", "--helpme", "-"}, std::nullopt, ""},
      {{"--help"}, std::nullopt, ""},  // the program's own name is not an argument
      {{}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    const std::optional<int> status =
        answer_help_or_version(scratch_pad, static_cast<int>(c.argv.size()), c.argv.data(), out);
    const std::string label = c.argv.empty() ? "no argv" : c.argv.back();
    EXPECT_EQ(status, c.status) << label;
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')), c.first_line) << label;
  }
}

TEST(CommandLine, TheUsageNamesThePurposeAndTheManualPage) {
  std::ostringstream out;
  const char* argv[] = {"zemjot", "--help"};
  answer_help_or_version(scratch_pad, 2, argv, out);
  EXPECT_NE(out.str().find("Starts the scratch pad of the ZEM desk suite"), std::string::npos);
  EXPECT_NE(out.str().find("man zemjot\n"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace console
