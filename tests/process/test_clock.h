// How the tests and benchmarks start the real programs on a fixed day: the test clock of the build
// (test_clock.cpp) preloaded, with the day in its own variable. The programs themselves read no
// setting for their date.
#pragma once

#include <string>
#include <vector>

namespace zem::test_clock {

// The environment entries ("NAME=value") that put a program of the build folder, and the programs
// it hands over to, on the day "YYYY-MM-DD" (its local noon), or at "YYYY-MM-DD HH:MM:SS".
inline std::vector<std::string> environment(const std::string& build_dir, const std::string& day) {
  return {"LD_PRELOAD=" + build_dir + "/libzem_test_clock.so", "ZEM_TEST_CLOCK=" + day};
}

}  // namespace zem::test_clock
