// The real full-screen programs with --help and --version: a short text and exit status 0, with
// no terminal needed and no file made. The calendar takes the desk's folder as its one argument
// and refuses one it cannot enter before it takes the terminal; the other programs ignore theirs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/tmux.h"
#include "tests/process/desk_files.h"

namespace zem::e2e {
namespace {

struct Output {
  int status = -1;
  std::string text;
};

// Runs the program in the folder with the arguments (and the settings, "NAME=value ..."), its
// input not a terminal; what it wrote on standard output and standard error.
Output run_in(const std::filesystem::path& folder, const std::string& program,
              const std::string& arguments, const std::string& settings = "") {
  const std::string command = "cd '" + folder.string() + "' && " + settings + " '" +
                              built(program).string() + "' " + arguments + " </dev/null 2>&1";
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
    const char* usage;
  } cases[] = {{"zem", "ZEM", "Usage: zem [FOLDER]\n"},
               {"zemjot", "ZEMJOT", "Usage: zemjot\n"},
               {"zemadrs", "ZEMADRS", "Usage: zemadrs\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    TempFolder folder;
    const Output help = run_in(folder.path(), c.program, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.text.starts_with(c.usage)) << help.text;
    EXPECT_EQ(help.text.find("no arguments") == std::string::npos, c.module == std::string("ZEM"))
        << help.text;
    EXPECT_NE(help.text.find(std::string("man ") + c.program + "\n"), std::string::npos);

    const Output version = run_in(folder.path(), c.program, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.text, std::string(c.program) + " (ZEM desk suite) " ZEM_VERSION "\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "a file was made";

    // The calendar's one argument is the desk's folder; the other programs ignore theirs.
    const Output other =
        run_in(folder.path(), c.program, c.module == std::string("ZEM") ? "." : "--print LPT2");
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.text, std::string(c.module) +
                              " cannot start: the keyboard and the display must be a terminal.\n");
  }
}

TEST(Arguments, TheCalendarRefusesADeskFolderItCannotEnterBeforeTakingTheTerminal) {
  struct Case {
    const char* command;
    const char* message;
  } const cases[] = {
      {"missing", "the desk's folder \"missing\" cannot be opened: No such file or directory"},
      {"file", "the desk's folder \"file\" cannot be opened: Not a directory"},
      {"desk desk", "it takes one argument, the desk's folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    TempFolder folder;
    std::filesystem::create_directory(folder / "desk");
    { std::ofstream(folder / "file") << "not a folder"; }
    const Output output = run_in(folder.path(), "zem", c.command);
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.text, std::string("ZEM cannot start: ") + c.message + ".\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder / "desk")) << "a file was made";
  }
  TempFolder folder;
  const Output from_setting = run_in(folder.path(), "zem", "", "ZEM_DESK=missing");
  EXPECT_EQ(from_setting.status, 1);
  EXPECT_EQ(from_setting.text,
            "ZEM cannot start: the desk's folder \"missing\" of ZEM_DESK cannot be "
            "opened: No such file or directory.\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace zem::e2e
