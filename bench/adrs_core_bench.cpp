// The address book's core work over 9,999 people added in no order of names: re-indexing (beside
// the n x n rebuild that reads the whole file once per record, timed on fewer people), ADD up to
// its duplicate check, a search that ends at the last name of the index and one that finds nobody,
// PgDn across the whole index, and the peak memory of the program itself over such a book.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "adrs/adrs.h"
#include "bench/address_book.h"
#include "bench/bench.h"
#include "bench/launched_program.h"
#include "console/keys.h"
#include "console/record_file.h"
#include "console/testing/session.h"
#include "console/text.h"
#include "desk_files/address_files.h"

namespace zem::bench {
namespace {

constexpr int people = 9'999;
constexpr int reference_people = 400;  // the n x n rebuild on a book it finishes in time
constexpr int small_book = 20;         // the searches' drawing, with hardly any reading
constexpr int repeats = 5;

// The best of a few timings of the work, done in the book's directory with its files open.
double best_ms(console::testing::Session& session, const std::function<void()>& work) {
  return adrs_function_run(
             session, {},
             [&](adrs::Adrs&) {
               work();
               return adrs::Next::menu;
             },
             Ending::returns, repeats)
      .ms;
}

// The rebuild that counts, for every record, the smaller keys over the whole file and writes the
// entry at that position: n x n record reads.
void rebuild_n_by_n() {
  console::close_file(desk::index_file_number);
  console::delete_file("ZEMSORT.FIL");
  desk::open_index_file();
  const std::int64_t count = desk::address_count();
  auto name_key = [](std::int64_t record) {
    console::read_record(desk::address_file_number, record);
    return console::field(desk::address_file_number, desk::last_name) +
           console::field(desk::address_file_number, desk::first_name);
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
    console::set_field(desk::index_file_number, desk::record_ref,
                       console::text_of_number(static_cast<double>(i)));
    console::set_field(desk::index_file_number, desk::entry_spare, "");
    console::write_record(desk::index_file_number, smaller + 1);
  }
}

void rebuild_in_memory() {
  console::close_file(desk::index_file_number);
  desk::rebuild_index([](std::int64_t) {});
}

std::string text(const char* format, double value) {
  char out[160];
  std::snprintf(out, sizeof out, format, value);
  return out;
}

void report_reindex() {
  console::testing::Session book;
  write_address_book(book, people);
  const double fast = best_ms(book, rebuild_in_memory);

  console::testing::Session small;
  write_address_book(small, reference_people);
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

// The keys of the terminal the programs are launched on.
constexpr std::string_view terminal_f1 = "\x1bOP";
constexpr std::string_view terminal_f8 = "\x1b[19~";
constexpr std::string_view terminal_page_down = "\x1b[6~";

struct Search {
  const char* name;
  std::string last_name;  // typed at LAST NAME:, with an empty sort code
  const char* end_text;   // the text the search's last screen draws
};

// A search from outside, as the user waits for it: the real program started afresh on a terminal
// of its own, the name typed, then the time and the read calls from the Enter at SORT CODE: until
// the search's last screen has arrived. Median of a few rounds.
Measured search_from_outside(const console::testing::Session& book, const Search& search) {
  constexpr int rounds = 15;
  std::vector<Measured> measured;
  for (int round = 0; round < rounds; ++round) {
    LaunchedProgram program({std::string(build_dir()) + "/zemadrs"}, book.dir().string());
    program.wait_for("FOR HELP");
    program.type(terminal_f1);
    program.wait_for("LAST NAME:");
    program.type(search.last_name + "\r");
    program.wait_for("SORT CODE:");
    program.wait_until_quiet(std::chrono::milliseconds(5));
    const std::int64_t reads_before = program.read_calls();
    const auto start = Clock::now();
    program.type("\r");
    program.wait_for(search.end_text);
    const double elapsed = milliseconds_since(start);
    measured.push_back({elapsed, {program.read_calls() - reads_before, 0}});
  }
  std::sort(measured.begin(), measured.end(),
            [](const Measured& a, const Measured& b) { return a.ms < b.ms; });
  return measured[measured.size() / 2];
}

void report_searches() {
  console::testing::Session book;
  write_address_book(book, people);
  console::testing::Session small;
  write_address_book(small, small_book);
  const std::vector<std::filesystem::path> read_by_search{book.dir() / "ZEMADRS.FIL",
                                                          book.dir() / "ZEMSORT.FIL"};
  const double plain = plain_read_ms(read_by_search, repeats);
  const double fresh = fresh_read_ms(read_by_search, repeats);
  const Search searches[][2] = {
      {{"adrs search for the last name of the index, Enter to the record card",
        last_name_in_index(people), "[PGDN=NEXT]"},
       {"", last_name_in_index(small_book), "[PGDN=NEXT]"}},
      {{"adrs search that finds nobody, Enter to NO MATCHES FOUND", "ZZ", "NO MATCHES FOUND"},
       {"", "ZZ", "NO MATCHES FOUND"}},
  };
  for (const auto& [search, same_on_small_book] : searches) {
    const Measured inside = adrs_function_run(book, {search.last_name + "\r", "\r"},
                                              adrs::run_search, Ending::waits_for_key, repeats);
    report(std::string(search.name) + ", in the program", inside.ms, "ms",
           calls_text(inside.calls) + "; the screens drawn headless");
    const Measured outside = search_from_outside(book, search);
    const double drawing = search_from_outside(small, same_on_small_book).ms;
    char reference[320];
    std::snprintf(reference, sizeof reference,
                  "median of 15; %.2fx the plain read of the two files and the drawing (%.2f ms + "
                  "%.2f ms, the same search over 20 people), target within 1.5x; %.2fx the two "
                  "files read into fresh memory (%.2f ms) and the drawing; %lld read calls, the "
                  "key's included",
                  outside.ms / (plain + drawing), plain, drawing, outside.ms / (fresh + drawing),
                  fresh, static_cast<long long>(outside.calls.reads));
    report(std::string(search.name) + ", from outside on a terminal", outside.ms, "ms", reference);
  }

  console::testing::Keys keys{"\r", "\r"};
  keys.insert(keys.end(), people, std::string(console::key::page_down));
  const Measured paging = adrs_function_run(book, keys, adrs::run_search, Ending::returns, repeats);
  report("adrs record card, PgDn across the whole index of 9,999 people", paging.ms, "ms",
         text("%.1f us per person shown; ", paging.ms * 1000 / people) + calls_text(paging.calls));
}

// ADD in a book with one free record near its end: the free record is looked for, the names are
// typed and checked against every person; measured up to the next field's prompt.
void report_add() {
  console::testing::Session book;
  write_address_book(book, people, people - 9);
  const double plain = plain_read_ms({book.dir() / "ZEMADRS.FIL"}, repeats);
  const Measured add = adrs_function_run(book, {"NEWFIRST\r", "NEWLAST\r"}, adrs::run_add,
                                         Ending::waits_for_key, repeats);
  report("adrs ADD up to the duplicate check of the typed name, 9,999 records", add.ms, "ms",
         against(add, "the plain read of the address file", plain,
                 "the address file read once, from what the layer holds"));
}

// The real program over the book, on a terminal of its own: start-up, re-index (F8 and Enter), a
// search (F1, Enter, Enter) and PgDn through the whole index back to the main menu; then its peak
// resident memory.
void report_memory() {
  console::testing::Session book;
  write_address_book(book, people);
  LaunchedProgram program({std::string(build_dir()) + "/zemadrs"}, book.dir().string());
  program.wait_for("FOR HELP");
  program.type(terminal_f8);
  program.wait_for("TO CONTINUE:");
  program.type("\r");
  program.wait_for("FOR HELP");
  program.type(terminal_f1);
  program.wait_for("LAST NAME:");
  program.type("\r");
  program.wait_for("SORT CODE:");
  program.type("\r");
  program.wait_for("[PGDN=NEXT]");
  std::string page_downs;
  for (int person = 0; person < people; ++person) page_downs += terminal_page_down;
  program.type(page_downs);
  program.wait_for("FOR HELP");
  if (program.running_program() != "zemadrs") throw std::runtime_error("the address book was left");
  report("adrs peak memory of the program over 9,999 people",
         static_cast<double>(program.peak_memory_kb()) / 1024, "MB",
         "target at most 8 MB; start-up, re-index, search and PgDn through the whole index");
}

ZEM_BENCHMARK(adrs_core) {
  report_reindex();
  report_add();
  report_searches();
  report_memory();
}

}  // namespace
}  // namespace zem::bench
