// tools/run-tests on a test binary of known counts: its closing line gives gtest's own counts in
// brief and in full output, keeps the binary's exit status, and names a binary that ended before
// its counts instead of making some up.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace zem::e2e {
namespace {

struct Result {
  int status = -1;
  std::string last_line;
};

Result run_tests(const std::string& arguments) {
  const std::string command = std::string("'") + ZEM_SOURCE_DIR + "/tools/run-tests' probe '" +
                              ZEM_BUILD_DIR + "/zem_count_probe' " + arguments + " 2>/dev/null";
  Result result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, n);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  while (!output.empty() && output.back() == '\n') output.pop_back();
  result.last_line = output.substr(output.rfind('\n') + 1);
  return result;
}

TEST(RunTests, ClosesWithGtestsCountsAndKeepsTheExitStatus) {
  struct Case {
    const char* arguments;
    const char* last_line;
    int status;
  } cases[] = {
      {"--gtest_brief=1 --gtest_filter=-Crash.*", "probe: 2 passed, 14 failed, 1 skipped", 1},
      {"--gtest_filter=-Crash.*", "probe: 2 passed, 14 failed, 1 skipped", 1},
      {"--gtest_brief=1 --gtest_filter=Passing.*", "probe: 2 passed, 0 failed", 0},
      {"--gtest_brief=1 --gtest_filter=Nothing.*", "probe: 0 passed, 0 failed", 0},
      {"--gtest_brief=1", "probe: ended with status 134 before gtest wrote its counts", 134},
  };
  for (const Case& c : cases) {
    const Result result = run_tests(c.arguments);
    EXPECT_EQ(result.last_line, c.last_line) << c.arguments;
    EXPECT_EQ(result.status, c.status) << c.arguments;
  }
}

}  // namespace
}  // namespace zem::e2e
