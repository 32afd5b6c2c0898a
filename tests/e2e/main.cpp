// The end-to-end tests' entry: gtest's own, with the runs' standard error and screens shown after
// each failed assertion.
#include <gtest/gtest.h>

#include "tests/e2e/tmux.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  zem::e2e::report_runs_on_failure();
  return RUN_ALL_TESTS();
}
