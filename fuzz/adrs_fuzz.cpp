// Fuzz target: the address book's address, index and comment files from the input, under a short
// key script through one of its functions.
#include <cstdlib>
#include <string>

#include "console/keys.h"
#include "fuzz/fuzz_case.h"

namespace {

using console::testing::Keys;
namespace key = console::key;
// Made into strings so that function keys and typed text can stand side by side in a script. They
// must be defined before the scripts, which copy them when the program starts.
const std::string f1(key::f1), f2(key::f2), f3(key::f3), f4(key::f4), f8(key::f8), f10(key::f10);
const std::string del(key::del), page_up(key::page_up), page_down(key::page_down);

// The first input byte, modulo the 11 scripts, picks one: 12 gives the second, which types the
// case's number in place of "<n>". Inserting or reordering scripts changes what a saved input
// runs.
const std::vector<Keys> scripts = {
    {f1, "\r", "\r", page_down, page_down, page_down, page_down, page_up, page_up, "\r"},
    {f3, "\r", "<n>", del, "Y\r", "\r"},
    {f8, "\r", "\r"},
    {f4, "\r", "\r", "\r"},
    {f2, "ANN\r", "SMITH\r", "\r", "\r", "\r", "\r", "\r", "\r", "\r", "\r", "\r", "\r", "\r", "\r",
     "\r", "\r", "\r"},
    {f1,   "S\r", "\r", f1,   "\r", "\r", "\r", "\r", "\r",  "\r", "\r", "\r",
     "\r", "\r",  "\r", "\r", "\r", "\r", "\r", "C",  "A\r", "\r", "\r", "\r"},
    {f10, "x", "\r"},
    {f3, "\r", "\r", "\r", "\r", "0\r", "\r"},
    {f3, "01\r", "<n>", page_down, del, "y\r", f8, "\r", "\r"},
    {f1, "\r", "01\r", page_down, page_down, del, "Y\r", f1, "\r", "\r", page_up, "\r"},
    {f1,   "\r", "\r", f1,   " \r", "\r", "\r", "\r",      "\r", "\r", "\r", "\r",
     "\r", "\r", "\r", "\r", "\r",  "\r", "\r", page_down, "\r", f8,   "\r", "\r"},
};

}  // namespace

// Runs once before the first input, so every case sees the same printer setting, whatever the
// environment held.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("ZEM_PRINTER", "LPT1.PRN", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The 3 must cover every data file of the program, since run_case looks up each one in the split
  // input.
  zem::fuzz::run_case(zem::robustness::Program::adrs, zem::fuzz::split_input(data, size, 3),
                      scripts);
  return 0;
}
