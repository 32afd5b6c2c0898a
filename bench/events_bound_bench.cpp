// The calendar on the longest events file it takes, a full year of appointments with the longest
// texts, and on files past that bound: the time from its launch to its first complete screen (or
// to its error ending) and its peak memory.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench.h"
#include "bench/launched_program.h"
#include "console/testing/session.h"
#include "desk_files/events.h"

namespace zem::bench {
namespace {

namespace fs = std::filesystem;

// A year's file of 1991 filled to the bound, the records spread over the days of the year.
void write_full_year(const fs::path& file) {
  std::ofstream events(file, std::ios::binary | std::ios::trunc);
  char record[64];
  for (std::int64_t k = 0; k < desk::max_event_records; ++k) {
    std::snprintf(record, sizeof record, "%02d%02d%02d%02dAPPOINTMENT %06lld WITH A LONG",
                  static_cast<int>(1 + k % 12), static_cast<int>(1 + k / 12 % 28),
                  static_cast<int>(k / 336 % 24), static_cast<int>(k % 60),
                  static_cast<long long>(k));
    events.write(record, desk::event_record_length);
  }
}

struct Launch {
  double ms = 0;
  double peak_mb = 0;
};

// Launches the calendar in the folder on 5 March 1991 and waits for the text.
Launch launch_until(const fs::path& folder, std::string_view text) {
  LaunchedProgram calendar({std::string(build_dir()) + "/zem"}, folder.string(), "1991-03-05");
  const double ms = std::chrono::duration<double, std::milli>(calendar.wait_for(text)).count();
  return {ms, static_cast<double>(calendar.peak_memory_kb()) / 1024};
}

ZEM_BENCHMARK(events_file_bound) {
  console::testing::Session session;
  const fs::path file = session.dir() / "ZEMEVT91.FIL";
  // The bottom-right corner of the frame is the last cell of the calendar's first screen.
  const Launch none = launch_until(session.dir(), "\u255D");
  write_full_year(file);
  const Launch full = launch_until(session.dir(), "\u255D");
  report("zem launch to the first screen on a full year's file of 105,408 appointments", full.ms,
         "ms");
  char reference[96];
  std::snprintf(reference, sizeof reference, "%.1f MB in a folder without files", none.peak_mb);
  report("zem peak memory on that file", full.peak_mb, "MB", reference);
  fs::resize_file(file, fs::file_size(file) + desk::event_record_length);
  const Launch past = launch_until(session.dir(), "Hit any key");
  report("zem launch to the error ending on a file of one record more", past.ms, "ms");
  fs::resize_file(file, std::uintmax_t{2} << 30);
  const Launch sparse = launch_until(session.dir(), "Hit any key");
  report("zem launch to the error ending on a sparse file of 2 GiB", sparse.ms, "ms");
  report("zem peak memory on that file", sparse.peak_mb, "MB");
}

}  // namespace
}  // namespace zem::bench
