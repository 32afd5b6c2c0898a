// The calendar's first complete screen on a full desk, drawn headless, beside one plain read of
// the three files it reads.
#include <cstdio>

#include "bench/bench.h"
#include "bench/desk_files.h"
#include "console/testing/session.h"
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
  Measured best = timed_program_run(session, "ZEM", {}, [] {}, zem::run);
  for (int run = 1; run < repeats; ++run) {
    best = fastest(best, timed_program_run(session, "ZEM", {}, [] {}, zem::run));
  }
  char reference[200];
  std::snprintf(reference, sizeof reference,
                "%.2fx the plain read, %s; target within 5x and under 10 ms", best.ms / plain,
                calls_text(best.calls).c_str());
  report("zem first complete screen on the full desk (headless)", best.ms, "ms", reference);
}

}  // namespace
}  // namespace zem::bench
