// The address book's two whole-book views over 9,999 people added in no order of names: browse,
// Enter through every double page, and the printed listing into the printer file, each beside one
// plain read of the address and index files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "adrs/adrs.h"
#include "adrs/adrs_testing.h"
#include "bench/address_book.h"
#include "bench/bench.h"
#include "console/error.h"
#include "console/testing/session.h"
#include "desk_files/address_files.h"

namespace zem::bench {
namespace {

constexpr int people = 9'999;
constexpr int lines_per_double_page = 40;
constexpr int repeats = 3;

ZEM_BENCHMARK(adrs_listing) {
  console::testing::Session session;
  write_address_book(session, people);
  const double plain =
      plain_read_ms({session.dir() / "ZEMADRS.FIL", session.dir() / "ZEMSORT.FIL"}, repeats);
  report("adrs plain read of 9,999 address records and their index", plain, "ms",
         "the two files read in 64 KB blocks");

  // Rounds up, so that a part-filled last double page counts: (9,999 + 39) / 40 is 250, of which
  // 249 are full and the last holds 39 people.
  const int double_pages = (people + lines_per_double_page - 1) / lines_per_double_page;
  // One Enter more than there are double pages, 251 here. The parentheses matter: they ask for
  // that many copies of one key.
  console::testing::Keys every_double_page(static_cast<std::size_t>(double_pages + 1), "\r");
  const Measured browse =
      adrs_function_run(session, every_double_page, adrs::run_browse, Ending::returns, repeats);
  report("adrs browse, Enter through every double page of 9,999 people", browse.ms, "ms",
         against(browse, "the plain read", plain));
  report("adrs browse, one double page of 40 people", browse.ms / double_pages, "ms",
         "the whole run divided by its double pages");

  // Removing a file that does not exist is no error, so this also works before the first printout.
  const auto no_printout = [&] { std::filesystem::remove(session.dir() / "LPT1.PRN"); };
  const Measured listing = adrs_function_run(session, {"\r", "\r"}, adrs::run_print,
                                             Ending::returns, repeats, no_printout);
  const auto printed = std::filesystem::file_size(session.dir() / "LPT1.PRN");
  report("adrs printed listing of 9,999 people into the printer file", listing.ms, "ms",
         against(listing, "the plain read", plain));
  report("adrs printed listing, bytes written", static_cast<double>(printed), "bytes",
         "6 lines and a rule of 100 dashes per person, a header every 9 people");
}

}  // namespace
}  // namespace zem::bench
