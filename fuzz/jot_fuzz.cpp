// Fuzz target: the scratch pad's task, events and done files from the input, under a short key
// script through one of its functions.
#include <cstdlib>

#include "console/keys.h"
#include "fuzz/fuzz_case.h"

namespace {

using console::testing::Keys;
constexpr const char* esc = "\x1b";

const std::vector<Keys> scripts = {
    {"D", "\r", "\r", "\r", "\r", "<n>", "\r", "\r", "\r", "\r", "\r", esc},  // list, then edit
    {"D", "\r", "<n>", "JB\r", "A TASK, \"QUOTED\"\r", "031591\r", "Y\r", "\r", esc},
    {"A", "JS\r", "NEW TASK, WITH A COMMA\r", "031591\r", "A", "\r", "\r", "\r", esc},
    {"L", "\r", esc},
    {"E", "\r", "\r", "\r", "<n>", "<n>", "\r", "Y\r", esc},
    {"S", "\r", "\r", "\r", "<n>", "<n>", "\r", "Y\r", esc},
    {"P", "1\r", "\r", esc},
    {"P", "2\r", "\r", "\r", "\r", "\r", "\r", esc},
    {"P", "3\r", "\r", "\r", esc},
    {"D", "CODES\r", "\r", esc},
    {"E", "J\r", "-1\r", "S", "J\r", "-1\r", "D", "J\r", "-1\r", esc},
    {"S", "\r", "\r", "\r", "\r", "\r", "Y\r", "E", "\r", "\r", "\r", "\r", "Y\r", esc},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("ZEM_PRINTER", "LPT1.PRN", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zem::fuzz::run_case(zem::robustness::Program::jot, zem::fuzz::split_input(data, size, 3),
                      scripts);
  return 0;
}
