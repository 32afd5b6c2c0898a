// The repeating appointments of a busy calendar: 500 rules of every kind read from their file and
// their occurrences worked out for the month the calendar shows.
#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/bench.h"
#include "console/testing/session.h"
#include "desk_files/repeats.h"

namespace zem::bench {
namespace {

constexpr int rule_count = 500;
constexpr int repeats = 11;

// Rule k of the 500: every kind and end in turn, first dates spread over 1991-2026, and every fifth
// on a 31st, whose skipped months make an end after a number of times the most counting.
desk::Rule rule_number(int k) {
  desk::Rule rule;
  rule.first = k % 5 == 0 ? console::Date{1991 + k % 36, 1, 31}
                          : console::Date{1991 + k % 36, 1 + k % 12, 1 + k % 28};
  rule.time = k % 3 == 0 ? "" : "0930";
  rule.text = "REPEATING APPOINTMENT " + std::to_string(k);
  rule.frequency = static_cast<desk::Frequency>(k % 4);
  rule.interval = 1 + k % 7;
  if (rule.frequency == desk::Frequency::weekly) {
    rule.weekdays[static_cast<std::size_t>(k % 7)] = true;
    rule.weekdays[static_cast<std::size_t>((k + 3) % 7)] = true;
  } else if (rule.frequency == desk::Frequency::monthly && k % 8 == 6) {
    rule.weekdays[static_cast<std::size_t>(k % 7)] = true;
    rule.ordinal = k % 16 == 6 ? -1 : 3;
  }
  if (k % 3 == 1) {
    rule.end = desk::RepeatEnd::on_date;
    rule.last = {2030, 12, 31};
  } else if (k % 3 == 2) {
    rule.end = desk::RepeatEnd::after_times;
    rule.times = 100'000 + k;
  }
  return rule;
}

ZEM_BENCHMARK(repeats_month) {
  console::testing::Session session;
  {
    std::ofstream file(session.dir() / desk::repeats_file_name, std::ios::binary);
    for (int k = 0; k < rule_count; ++k) file << desk::rule_record(rule_number(k));
  }
  std::size_t occurrences = 0;
  const auto month = [&] {
    const desk::RepeatsFile file = desk::read_repeats_file();
    occurrences = desk::occurrences_between(file, {2027, 3, 1}, {2027, 3, 31}).size();
  };
  Measured best = timed_program_run(
      session, "ZEM", {}, [] {}, month);
  for (int run = 1; run < repeats; ++run) {
    best = fastest(best, timed_program_run(
                             session, "ZEM", {}, [] {}, month));
  }
  char reference[160];
  std::snprintf(reference, sizeof reference,
                "500 rules of every kind and end, %zu occurrences in March 2027, %s", occurrences,
                calls_text(best.calls).c_str());
  report("zem 500 repeating rules read and their month's occurrences", best.ms, "ms", reference);
}

}  // namespace
}  // namespace zem::bench
