// Fuzz target: the calendar's events file, the task file and the address file from the input, as
// the calendar reads them, under a short key script through its month screen and day page.
#include <cstdlib>
#include <string>

#include "console/keys.h"
#include "fuzz/fuzz_case.h"

namespace {

using console::testing::Keys;
namespace key = console::key;
const std::string left(key::left), right(key::right), up(key::up), down(key::down);
const std::string page_up(key::page_up), page_down(key::page_down), home(key::home);
const std::string esc = "\x1b";

const std::vector<Keys> scripts = {
    {right, down, page_down, page_up, left, up, home, esc},
    {"\r", "<n>", "\r", "\r", esc, "P", esc},
    {"\r", "N", "1230\r", "LUNCH, \"AT NOON\"\r", "N", "\r", "NOTE\r", esc, esc},
    {"\r", "D", "<n>", "Y\r", "D", "1\r", "Y\r", esc, esc},
    {"G", "02291992\r", "\r", "<n>", "0800\r", "\r", esc, "P", esc},
    {"P", page_down, "P", page_down, "P", esc},
    {"G", "12311991\r", right, "\r", "N", "0000\r", "NEW YEAR\r", esc, left, "\r", esc, esc},
    {"?", "x", home, "\r", "1\r", "\r", "\r", "D", "2\r", "N\r", esc, esc},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("ZEM_PRINTER", "LPT1.PRN", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zem::fuzz::run_case(zem::robustness::Program::zem, zem::fuzz::split_input(data, size, 3),
                      scripts);
  return 0;
}
