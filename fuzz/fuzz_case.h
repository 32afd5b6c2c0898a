// One case of the damaged-files fuzzers: the input's first byte picks a short key script, the
// second a record number typed in it, and the rest becomes the program's data files (each but the
// last preceded by a two-byte length; a file the input does not reach is missing). The program
// then runs the script on those files under the file watch; any fault aborts the process, so
// that the fuzzer keeps the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/testing/headless_terminal.h"
#include "tests/robustness/world.h"

namespace zem::fuzz {

struct FuzzCase {
  std::uint8_t script = 0;
  std::string number;  // the record number the script types
  std::vector<std::string> files;
  std::vector<bool> present;
};

FuzzCase split_input(const std::uint8_t* data, std::size_t size, std::size_t file_count);

// Runs the case's script (chosen from the scripts by the case) on its files and aborts with a
// description on a fault: an error ending other than the break key, an exception, a cursor
// outside the screen, or a write the program's record rules forbid.
void run_case(robustness::Program program, const FuzzCase& fuzz_case,
              const std::vector<console::testing::Keys>& scripts);

}  // namespace zem::fuzz
