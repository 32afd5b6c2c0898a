// The scratch pad's core over a task file of 100,000 records: the free-slot search of ADD, the
// DISPLAY list of one page and of the whole file, and the CODES count with 500 distinct codes,
// each beside one plain read of the same file, the memory they take on top, and the peak memory of
// the program itself over the file.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "bench/bench.h"
#include "bench/launched_program.h"
#include "console/error.h"
#include "console/record_file.h"
#include "console/testing/session.h"
#include "desk_files/task_file.h"
#include "jot/jot.h"

namespace zem::bench {
namespace {

constexpr int task_records = 100'000;
constexpr int distinct_codes = 500;
constexpr int repeats = 5;
constexpr int lines_per_page = 17;

// Every record holds a task, so ADD searches the whole file; the initials run through 500 codes.
void write_task_file(const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  char record[desk::task_record_length + 1];
  for (int i = 0; i < task_records; ++i) {
    std::snprintf(record, sizeof record, "C%03d      TASK NUMBER %-58d%-6s%-42s",
                  i % distinct_codes, i + 1, "031591", "");
    out.write(record, desk::task_record_length);
  }
}

// The fastest of a few runs of the work, each on the freshly opened task file.
Measured best_of_runs(console::testing::Session& session, const console::testing::Keys& keys,
                      const std::function<void()>& work) {
  Measured best{1e300, {}};
  for (int run = 0; run < repeats; ++run) {
    best = fastest(best, timed_program_run(session, "ZEMJOT", keys, desk::open_task_file, work));
  }
  return best;
}

long peak_memory_kb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::string against(const Measured& figure, double reference, const char* target) {
  char text[160];
  std::snprintf(text, sizeof text, "%.2fx the plain read of %.2f ms; target %s; %s",
                figure.ms / reference, reference, target, calls_text(figure.calls).c_str());
  return text;
}

// The real program over the task file, on a terminal of its own: DISPLAY (Right, Enter), Enter at
// the sort-code prompt and at every page back to the menu; then its peak resident memory.
void report_program_memory(const console::testing::Session& session) {
  LaunchedProgram program({std::string(build_dir()) + "/zemjot"}, session.dir().string());
  program.wait_for("STAFF ASSIGNMENTS");
  std::string keys = "\x1bOC\r\r";  // Right, as the terminal sends it in keypad mode
  for (int page = 0; page <= task_records / lines_per_page; ++page) keys += "\r";
  program.type(keys);
  program.wait_until_quiet(std::chrono::milliseconds(300));
  if (program.running_program() != "zemjot") throw std::runtime_error("the scratch pad was left");
  report("jot peak memory of the program over 100,000 tasks",
         static_cast<double>(program.peak_memory_kb()) / 1024, "MB",
         "target at most 8 MB; DISPLAY through every page");
}

ZEM_BENCHMARK(jot_core) {
  console::testing::Session session;
  const auto path = session.dir() / "ZEM-TODO.FIL";
  write_task_file(path);
  const long memory_before = peak_memory_kb();

  const double raw = plain_read_ms({path}, repeats);
  report("jot plain read of 100,000 task records", raw, "ms", "the file read in 64 KB blocks");
  const Measured layer_read = best_of_runs(session, {}, [] {
    const std::int64_t count = desk::task_count();
    for (std::int64_t r = 1; r <= count; ++r) console::read_record(desk::task_file_number, r);
  });
  report("jot record-by-record read of the file", layer_read.ms, "ms",
         against(layer_read, raw, "-"));

  const Measured free_slot = best_of_runs(session, {}, [] { desk::find_free_slot(); });
  report("jot ADD free-slot search, no free slot", free_slot.ms, "ms",
         against(free_slot, raw, "within 10x"));

  const auto display = [] {
    jot::Jot jot;
    jot.menu_position = jot::display_position;
    jot::run_display(jot);
  };
  const Measured one_page = best_of_runs(session, {"\r"}, display);
  report("jot DISPLAY list, first page", one_page.ms, "ms", against(one_page, raw, "-"));

  console::testing::Keys every_page{"\r"};
  every_page.insert(every_page.end(), task_records / lines_per_page + 1, "\r");
  const Measured whole_list = best_of_runs(session, every_page, display);
  report("jot DISPLAY list, Enter through every page", whole_list.ms, "ms",
         against(whole_list, raw, "-"));

  const Measured codes = best_of_runs(session, {}, [] {
    jot::Jot jot;
    jot::run_code_summary(jot);
  });
  report("jot CODES count and listing, 500 codes", codes.ms, "ms",
         against(codes, raw, "under 50 ms"));

  report("jot peak memory added by the runs above",
         static_cast<double>(peak_memory_kb() - memory_before), "KB",
         "target: flat, whatever the file size");
  report_program_memory(session);
}

}  // namespace
}  // namespace zem::bench
