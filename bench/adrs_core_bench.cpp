// The address book's core work over 9,999 people: re-indexing (beside the n x n rebuild that
// reads the whole file once per record, timed on fewer people), the duplicate check of one ADD,
// a search that ends at the last name of the index, PgDn across the whole index, and the memory
// a run over such a book takes.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

#include "adrs/adrs.h"
#include "adrs/adrs_testing.h"
#include "adrs/files.h"
#include "bench/bench.h"
#include "console/keys.h"
#include "console/record_file.h"
#include "console/testing/session.h"
#include "console/text.h"

namespace zem::bench {
namespace {

constexpr int people = 9'999;
constexpr int reference_people = 400;  // the n x n rebuild on a book it finishes in time
constexpr int repeats = 5;

// People L00001 ... in records 1 to count, stored in reverse name order so that the index is
// not the record order; the index file is in name order.
void write_book(const console::testing::Session& session, int count) {
  std::string addresses, comments, entries;
  for (int record = 1; record <= count; ++record) {
    adrs::testing::PersonFixture person;
    char last[16];
    std::snprintf(last, sizeof last, "L%05d", count + 1 - record);
    person.first_name = "FIRST";
    person.last_name = last;
    person.title = "MANAGER";
    person.company = "ACME";
    person.address_1 = "1 MAIN ST";
    person.work_phone = "5551234";
    person.sort_code = "01";
    addresses += person.bytes();
    comments += adrs::testing::comment_record("A COMMENT LINE");
  }
  for (int record = count; record >= 1; --record) entries += adrs::testing::index_entry(record);
  session.put_file("ZEMADRS.FIL", addresses);
  session.put_file("ZEMCOMMT.FIL", comments);
  session.put_file("ZEMSORT.FIL", entries);
}

// The best of a few timings of the work, done in the book's directory with its files open.
double best_ms(console::testing::Session& session, const std::function<void()>& work) {
  double best = 1e300;
  for (int run = 0; run < repeats; ++run) {
    double elapsed = -1;
    const auto result = session.run("ZEMADRS",
                                    [&] {
                                      adrs::open_address_file();
                                      adrs::open_index_file();
                                      adrs::open_comment_file();
                                      const auto start = Clock::now();
                                      work();
                                      elapsed = milliseconds_since(start);
                                    },
                                    {});
    if (elapsed < 0) throw std::runtime_error("the work failed: " + result.error_line);
    best = std::min(best, elapsed);
  }
  return best;
}

// The rebuild that counts, for every record, the smaller keys over the whole file and writes the
// entry at that position: n x n record reads.
void rebuild_n_by_n() {
  console::close_file(adrs::index_file_number);
  console::delete_file("ZEMSORT.FIL");
  adrs::open_index_file();
  const std::int64_t count = adrs::address_count();
  auto name_key = [](std::int64_t record) {
    console::read_record(adrs::address_file_number, record);
    return console::field(adrs::address_file_number, adrs::last_name) +
           console::field(adrs::address_file_number, adrs::first_name);
  };
  const std::string blank(10, ' ');
  for (std::int64_t i = 1; i <= count; ++i) {
    const std::string key = name_key(i);
    if (key.substr(0, 10) == blank) continue;
    std::int64_t smaller = 0;
    for (std::int64_t j = 1; j <= count; ++j) {
      const std::string other = name_key(j);
      if (other.substr(0, 10) != blank && console::compare_text(other, key) < 0) ++smaller;
    }
    console::set_field(adrs::index_file_number, adrs::record_ref,
                       console::text_of_number(static_cast<double>(i)));
    console::set_field(adrs::index_file_number, adrs::entry_spare, "");
    console::write_record(adrs::index_file_number, smaller + 1);
  }
}

void rebuild_in_memory() {
  console::close_file(adrs::index_file_number);
  adrs::rebuild_index([](std::int64_t) {});
}

std::string text(const char* format, double value) {
  char out[160];
  std::snprintf(out, sizeof out, format, value);
  return out;
}

void report_reindex() {
  console::testing::Session book;
  write_book(book, people);
  const double fast = best_ms(book, rebuild_in_memory);

  console::testing::Session small;
  write_book(small, reference_people);
  const double slow = best_ms(small, rebuild_n_by_n);
  const std::string slow_index = small.file("ZEMSORT.FIL");
  best_ms(small, rebuild_in_memory);
  if (small.file("ZEMSORT.FIL") != slow_index) {
    throw std::runtime_error("the two rebuilds wrote different indexes");
  }
  const double scale = (static_cast<double>(people) / reference_people) *
                       (static_cast<double>(people) / reference_people);
  report("adrs re-index of 9,999 people, read once and ordered in memory", fast, "ms",
         text("target under 5 ms; the n x n rebuild scaled to 9,999 people: %.0f s",
              slow * scale / 1000));
  report("adrs re-index n x n (reference), 400 people", slow, "ms",
         text("same index bytes; 9,999 people read %.0fx as many records", scale));
}

void report_add_and_search() {
  console::testing::Session book;
  write_book(book, people);
  const double duplicate = best_ms(book, [] {
    if (adrs::name_in_file("NOBODY", "NOBODY")) throw std::runtime_error("found a duplicate");
  });
  report("adrs ADD duplicate check over 9,999 people", duplicate, "ms",
         "every address record read once");

  const double search = best_ms(book, [] {
    const adrs::Match match = adrs::find_first_match("L09999", "");
    if (match.position != people) throw std::runtime_error("search stopped early");
  });
  report("adrs search for the last name of the index", search, "ms",
         "9,999 index entries and address records read");

  console::testing::Keys keys{"\r", "\r"};
  keys.insert(keys.end(), people, std::string(console::key::page_down));
  double best = 1e300;
  for (int run = 0; run < repeats; ++run) {
    double elapsed = -1;
    book.run(
        "ZEMADRS",
        [&] {
          adrs::open_address_file();
          adrs::open_index_file();
          adrs::open_comment_file();
          adrs::Adrs state;
          const auto start = Clock::now();
          if (adrs::run_search(state) == adrs::Next::menu) elapsed = milliseconds_since(start);
        },
        keys);
    if (elapsed < 0) throw std::runtime_error("PgDn did not reach the end of the index");
    best = std::min(best, elapsed);
  }
  report("adrs record card, PgDn across the whole index of 9,999 people", best, "ms",
         text("%.1f us per person shown", best * 1000 / people));
}

// A whole run in a child process (start-up, re-index, search, PgDn through the index), so the
// peak resident memory is that of the address book over such a book.
void report_memory() {
  console::testing::Session book;
  write_book(book, people);
  console::testing::Keys keys{std::string(console::key::f8), "\r", std::string(console::key::f1),
                              "\r", "\r"};
  keys.insert(keys.end(), people, std::string(console::key::page_down));
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const auto result = adrs::testing::run_adrs(book, keys);
    ::_exit(result.error_line.empty() ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the run failed");
  report("adrs peak memory of a run over 9,999 people", static_cast<double>(usage.ru_maxrss) / 1024,
         "MB", "target under 16 MB; the whole benchmark process as forked, included");
}

ZEM_BENCHMARK(adrs_core) {
  report_reindex();
  report_add_and_search();
  report_memory();
}

}  // namespace
}  // namespace zem::bench
