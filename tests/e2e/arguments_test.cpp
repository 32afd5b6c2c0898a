// The real full-screen programs with --help and --version: a short text and exit status 0, with
// no terminal needed and no file made; any other argument is ignored and the program starts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/e2e/tmux.h"
#include "tests/process/desk_files.h"

namespace zem::e2e {
namespace {

struct Output {
  int status = -1;
  std::string text;
};

// Runs the program in the folder with the arguments, its input not a terminal; what it wrote on
// standard output and standard error.
Output run_in(const std::filesystem::path& folder, const std::string& program,
              const std::string& arguments) {
  const std::string command = "cd '" + folder.string() + "' && '" + built(program).string() + "' " +
                              arguments + " </dev/null 2>&1";
  Output output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.text.append(buffer, n);
  const int status = ::pclose(pipe);
  output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

TEST(Arguments, HelpAndVersionAnswerWithoutTouchingAFileAndOthersAreIgnored) {
  struct Case {
    const char* program;
    const char* module;
  } cases[] = {{"zem", "ZEM"}, {"zemjot", "ZEMJOT"}, {"zemadrs", "ZEMADRS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    TempFolder folder;
    const Output help = run_in(folder.path(), c.program, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.text.starts_with(std::string("Usage: ") + c.program + "\n")) << help.text;
    EXPECT_NE(help.text.find(std::string("man ") + c.program + "\n"), std::string::npos);

    const Output version = run_in(folder.path(), c.program, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.text, std::string(c.program) + " (ZEM desk suite) " ZEM_VERSION "\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "a file was made";

    const Output other = run_in(folder.path(), c.program, "--print LPT2");
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.text, std::string(c.module) +
                              " cannot start: the keyboard and the display must be a terminal.\n");
  }
}

}  // namespace
}  // namespace zem::e2e
