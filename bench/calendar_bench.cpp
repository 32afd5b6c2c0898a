// The calendar's first complete screen on a full desk, drawn headless, beside one plain read of
// the three files it reads; and the same desk with 500 repeating appointments besides, its first
// screen's time and the launched calendar's peak memory.
#include <cstdio>
#include <fstream>

#include "bench/bench.h"
#include "bench/desk_files.h"
#include "bench/launched_program.h"
#include "console/dates.h"
#include "console/keys.h"
#include "console/testing/session.h"
#include "desk_files/repeats.h"
#include "zem/calendar.h"

namespace zem::bench {
namespace {

constexpr int repeats = 11;

ZEM_BENCHMARK(calendar_first_screen) {
  console::testing::Session session;
  const auto paths = write_full_desk(session.dir());
  const double plain = plain_read_ms(paths, repeats);
  report("zem plain read of the tasks, people and appointments", plain, "ms",
         "10,000 tasks, 9,999 people, 3,000 appointments, read in 64 KB blocks");
  Measured best = timed_program_run(
      session, "ZEM", {}, [] {}, zem::run);
  for (int run = 1; run < repeats; ++run) {
    best = fastest(best, timed_program_run(
                             session, "ZEM", {}, [] {}, zem::run));
  }
  char reference[200];
  std::snprintf(reference, sizeof reference,
                "%.2fx the plain read, %s; target within 5x and under 10 ms", best.ms / plain,
                calls_text(best.calls).c_str());
  report("zem first complete screen on the full desk (headless)", best.ms, "ms", reference);
}

constexpr int desk_rules = 500;

// ZEMRPT.FIL with the rules of a busy desk, each kind in turn, begun on days of 1990 and 1991:
// daily every few days, weekly on two days, monthly by date and by weekday, yearly; a third of
// them end after a number of times.
void write_rules(const std::filesystem::path& dir) {
  std::ofstream file(dir / desk::repeats_file_name, std::ios::binary | std::ios::trunc);
  for (int i = 0; i < desk_rules; ++i) {
    desk::Rule rule;
    rule.first = {1990 + i % 2, 1 + i % 12, 1 + i % 28};
    rule.time = two_digits(8 + i % 10) + two_digits((i * 5) % 60);
    rule.text = "RULE " + std::to_string(i + 1);
    rule.frequency = static_cast<desk::Frequency>(i % 4);
    rule.interval = 1 + i % 3;
    if (rule.frequency == desk::Frequency::weekly) {
      rule.weekdays[static_cast<std::size_t>(1 + i % 5)] = true;
      rule.weekdays[static_cast<std::size_t>(2 + i % 5)] = true;
    }
    if (rule.frequency == desk::Frequency::monthly && i % 8 == 2) {
      rule.ordinal = (rule.first.day - 1) / 7 + 1;
      rule.weekdays[static_cast<std::size_t>(console::weekday(rule.first))] = true;
    }
    if (i % 3 == 0) {
      rule.end = desk::RepeatEnd::after_times;
      rule.times = 20 + i;
    }
    file << desk::rule_record(rule);
  }
}

// The peak memory of the calendar launched in the folder on 5 March 1991, at its first screen.
double peak_memory_mb(const std::filesystem::path& folder) {
  LaunchedProgram calendar({std::string(build_dir()) + "/zem"}, folder.string(), "1991-03-05");
  calendar.wait_for("\u255D");  // the frame's bottom-right corner, the first screen's last cell
  return static_cast<double>(calendar.peak_memory_kb()) / 1024;
}

// The fastest of the runs of the calendar with the keys.
Measured fastest_calendar_run(console::testing::Session& session,
                              const console::testing::Keys& keys) {
  Measured best = timed_program_run(
      session, "ZEM", keys, [] {}, zem::run);
  for (int run = 1; run < repeats; ++run) {
    best = fastest(best, timed_program_run(
                             session, "ZEM", keys, [] {}, zem::run));
  }
  return best;
}

ZEM_BENCHMARK(calendar_first_screen_with_rules) {
  console::testing::Session session;
  write_full_desk(session.dir());
  write_rules(session.dir());
  const Measured first = fastest_calendar_run(session, {});
  report("zem first complete screen on the full desk with 500 repeating appointments (headless)",
         first.ms, "ms", calls_text(first.calls) + "; target under 10 ms");
  const Measured moved =
      fastest_calendar_run(session, console::testing::Keys(31, std::string(console::key::right)));
  report("zem 31 day moves on that desk, into the next month (headless)", moved.ms - first.ms, "ms",
         calls_text(moved.calls - first.calls) + " for all of them; target no file read");
  const double with_rules = peak_memory_mb(session.dir());
  std::filesystem::remove(session.dir() / desk::repeats_file_name);
  char reference[96];
  std::snprintf(reference, sizeof reference, "%.1f MB without the rules; target at most 8 MB",
                peak_memory_mb(session.dir()));
  report("zem peak memory on that desk", with_rules, "MB", reference);
}

}  // namespace
}  // namespace zem::bench
