// The address book's two whole-book views over 9,999 people: browse, Enter through every double
// page, and the printed listing into the printer file, each beside one plain read of the address
// and index files.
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
#include "adrs/files.h"
#include "bench/bench.h"
#include "console/error.h"
#include "console/testing/session.h"

namespace zem::bench {
namespace {

constexpr int people = 9'999;
constexpr int lines_per_double_page = 40;
constexpr int repeats = 3;

// Every person with a full block: title and company, both address lines and three phones.
void write_book(const console::testing::Session& session) {
  std::string addresses, comments, entries;
  for (int record = 1; record <= people; ++record) {
    adrs::testing::PersonFixture person;
    person.first_name = "FIRST" + std::to_string(record);
    person.last_name = "LAST" + std::to_string(record);
    person.title = "MANAGER";
    person.company = "ACME";
    person.address_1 = "1 MAIN ST";
    person.address_2 = "SPRINGFIELD";
    person.work_phone = "5551234";
    person.home_phone = "2125552345";
    person.fax = "5553456";
    person.sort_code = "01";
    addresses += person.bytes();
    comments += adrs::testing::comment_record();
    entries += adrs::testing::index_entry(record);
  }
  session.put_file("ZEMADRS.FIL", addresses);
  session.put_file("ZEMCOMMT.FIL", comments);
  session.put_file("ZEMSORT.FIL", entries);
}

// The best of a few runs of one function of the address book, in milliseconds.
double best_of_runs(console::testing::Session& session, const console::testing::Keys& keys,
                    const std::function<adrs::Next(adrs::Adrs&)>& function) {
  double best = 1e300;
  for (int run = 0; run < repeats; ++run) {
    std::filesystem::remove(session.dir() / "LPT1.PRN");
    std::optional<adrs::Next> next;
    double elapsed = 0;
    session.run(
        "ZEMADRS",
        [&] {
          adrs::open_address_file();
          adrs::open_index_file();
          adrs::open_comment_file();
          adrs::Adrs book;
          const auto start = Clock::now();
          next = function(book);
          elapsed = milliseconds_since(start);
        },
        keys);
    if (!next) throw std::runtime_error("the run did not finish its function");
    best = std::min(best, elapsed);
  }
  return best;
}

std::string against(double figure, double reference) {
  char text[96];
  std::snprintf(text, sizeof text, "%.1fx the plain read of %.2f ms", figure / reference,
                reference);
  return text;
}

ZEM_BENCHMARK(adrs_listing) {
  console::testing::Session session;
  write_book(session);
  const double plain =
      plain_read_ms({session.dir() / "ZEMADRS.FIL", session.dir() / "ZEMSORT.FIL"}, repeats);
  report("adrs plain read of 9,999 address records and their index", plain, "ms",
         "the two files read in 64 KB blocks");

  const int double_pages = (people + lines_per_double_page - 1) / lines_per_double_page;
  console::testing::Keys every_double_page(static_cast<std::size_t>(double_pages + 1), "\r");
  const double browse = best_of_runs(session, every_double_page, adrs::run_browse);
  report("adrs browse, Enter through every double page of 9,999 people", browse, "ms",
         against(browse, plain));
  report("adrs browse, one double page of 40 people", browse / double_pages, "ms",
         "the whole run divided by its double pages");

  const double listing = best_of_runs(session, {"\r", "\r"}, adrs::run_print);
  const auto printed = std::filesystem::file_size(session.dir() / "LPT1.PRN");
  report("adrs printed listing of 9,999 people into the printer file", listing, "ms",
         against(listing, plain));
  report("adrs printed listing, bytes written", static_cast<double>(printed), "bytes",
         "6 lines and a rule of 100 dashes per person, a header every 9 people");
}

}  // namespace
}  // namespace zem::bench
