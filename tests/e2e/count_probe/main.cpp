// A test binary of known counts for the test of tools/run-tests: 2 tests pass, 1 is skipped and
// 14 fail, some of them with several failed assertions or with text in their message that looks
// like gtest's own lines; Crash.Aborts (left out by a negative filter) ends the binary early.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Passing, First) {}
TEST(Passing, Second) {}

TEST(Skipped, WithAReason) {
  GTEST_SKIP() << "a tool is missing";
}

class Failing : public ::testing::TestWithParam<int> {};

TEST_P(Failing, OnceOrTwice) {
  EXPECT_EQ(GetParam(), -1);
  if (GetParam() % 2 == 0) ADD_FAILURE() << "[  FAILED  ] Passing.First (0 ms)";
}

INSTANTIATE_TEST_SUITE_P(Fourteen, Failing, ::testing::Range(0, 14));

TEST(Crash, Aborts) {
  std::abort();
}

}  // namespace
