// The calendar's first complete screen on a full desk, drawn headless, beside one plain read of
// the three files it reads.
#include <algorithm>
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
  double best = 1e300;
  for (int run = 0; run < repeats; ++run) {
    best = std::min(best, timed_program_run(
                              session, "ZEM", {}, [] {}, zem::run));
  }
  char reference[160];
  std::snprintf(reference, sizeof reference,
                "%.2fx the plain read; target within 5x and under 10 ms", best / plain);
  report("zem first complete screen on the full desk (headless)", best, "ms", reference);
}

}  // namespace
}  // namespace zem::bench
