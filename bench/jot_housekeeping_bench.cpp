// The scratch pad's housekeeping and reports: the LATE LIST and the ERASE list over 100,000 task
// records, a SUBTRACT transfer of 1,000 marked tasks, and the scratch-pad printout of 100,000
// records into the printer file; each beside a plain reference.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "bench/bench.h"
#include "console/error.h"
#include "console/record_file.h"
#include "console/testing/session.h"
#include "desk_files/done_file.h"
#include "desk_files/task_file.h"
#include "jot/jot.h"

namespace zem::bench {
namespace {

using console::testing::Keys;
using console::testing::Session;

constexpr int listed_records = 100'000;
constexpr int moved_records = 1'000;
constexpr int repeats = 3;

// Every record is a task of the initials JS, due 01-01-1991 and so late on the session's date;
// with `completed` every one is marked as completed.
void write_task_file(const std::filesystem::path& path, int records, bool completed) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  char record[desk::task_record_length + 1];
  for (int i = 0; i < records; ++i) {
    std::snprintf(record, sizeof record, "JS        TASK NUMBER %-58d%-6s  %-2s%-6s%-32s", i + 1,
                  "010191", completed ? "Y" : "", " 10101", "");
    out.write(record, desk::task_record_length);
  }
}

// The fastest of a few runs, each after `prepare` has set up its files, on the freshly opened
// task file.
Measured best_of_runs(Session& session, const Keys& keys, const std::function<void()>& prepare,
                      const std::function<void()>& work) {
  Measured best{1e300, {}};
  for (int run = 0; run < repeats; ++run) {
    prepare();
    best = fastest(best, timed_program_run(session, "ZEMJOT", keys, desk::open_task_file, work));
  }
  return best;
}

// What a transfer that forced each done record on its own would do at the least: per task, 92
// bytes appended and made durable, and 128 bytes written over the task, with plain system calls.
double plain_transfer_ms(const std::filesystem::path& dir) {
  const std::string done_path = (dir / "PLAIN-DONE").string();
  const std::string task_path = (dir / "PLAIN-TASK").string();
  const std::string done_bytes(desk::done_record_length, 'D');
  const std::string task_bytes(desk::task_record_length, ' ');
  const int done = ::open(done_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  const int task = ::open(task_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (done < 0 || task < 0) throw std::runtime_error("cannot open the plain files");
  const auto start = Clock::now();
  for (int i = 0; i < moved_records; ++i) {
    const bool written =
        ::pwrite(done, done_bytes.data(), done_bytes.size(), i * desk::done_record_length) > 0 &&
        ::fdatasync(done) == 0 &&
        ::pwrite(task, task_bytes.data(), task_bytes.size(), i * desk::task_record_length) > 0;
    if (!written) throw std::runtime_error("plain transfer failed");
  }
  const double elapsed = milliseconds_since(start);
  ::close(done);
  ::close(task);
  return elapsed;
}

std::string against(double figure, const char* what, double reference) {
  char text[160];
  std::snprintf(text, sizeof text, "%.1fx %s of %.2f ms", figure / reference, what, reference);
  return text;
}

std::string against(const Measured& figure, const char* what, double reference) {
  return against(figure.ms, what, reference) + "; " + calls_text(figure.calls);
}

// Enter at the sort-code prompt, then at every full page of a list of that many lines per page.
Keys through_every_page(int lines_per_page, int records) {
  Keys keys{"\r"};
  keys.insert(keys.end(), static_cast<std::size_t>(records / lines_per_page), "\r");
  return keys;
}

void bench_lists(Session& session) {
  const auto path = session.dir() / "ZEM-TODO.FIL";
  write_task_file(path, listed_records, false);
  const double plain = plain_read_ms({path}, repeats);
  report("jot plain read of 100,000 task records", plain, "ms", "the file read in 64 KB blocks");
  const auto nothing = [] {};

  const Measured late = best_of_runs(session, {}, nothing, [] {
    jot::Jot jot;
    jot.today_date = {1991, 3, 5};
    jot::run_late_list(jot);
  });
  report("jot LATE LIST, 100,000 late tasks scrolling by", late.ms, "ms",
         against(late, "the plain read", plain) + "; target within 2x" +
             (late.ms <= 2 * plain ? ": met" : ": NOT MET"));

  const Measured erase = best_of_runs(session, through_every_page(17, listed_records), nothing, [] {
    jot::Jot jot;
    jot::run_erase(jot);
  });
  report("jot ERASE list, Enter through all 5,883 pages", erase.ms, "ms",
         against(erase, "the plain read", plain));

  const Measured printout = best_of_runs(
      session, {}, [&] { std::filesystem::remove(session.dir() / "LPT1.PRN"); },
      [] { jot::print_scratch_pad(""); });
  report("jot scratch-pad printout of 100,000 tasks into LPT1.PRN", printout.ms, "ms",
         against(printout, "the plain read", plain));
}

void bench_transfer(Session& session) {
  const auto prepare = [&] {
    write_task_file(session.dir() / "ZEM-TODO.FIL", moved_records, true);
    std::filesystem::remove(session.dir() / desk::done_file_name("03-05-1991"));
  };
  const auto subtract = [] {
    jot::Jot jot;
    jot::run_subtract(jot);
  };
  // Enter at the 62 full list pages and at the prompt after the last one, then at the 58 pauses
  // of the confirmation's 59 pages, then the answer.
  Keys keys = through_every_page(16, moved_records);
  keys.push_back("\r");
  keys.insert(keys.end(), static_cast<std::size_t>((moved_records - 1) / 17), "\r");
  Keys declined = keys;
  keys.push_back("Y\r");
  declined.push_back("N\r");
  const double whole = best_of_runs(session, keys, prepare, subtract).ms;
  const double without = best_of_runs(session, declined, prepare, subtract).ms;
  const double plain = plain_transfer_ms(session.dir());
  report("jot SUBTRACT of 1,000 marked tasks: list, confirmation and transfer", whole, "ms");
  report("jot SUBTRACT transfer of 1,000 tasks, the done records forced together", whole - without,
         "ms", against(whole - without, "1,000 plain appends with fdatasync each", plain));
}

ZEM_BENCHMARK(jot_housekeeping) {
  Session session;
  bench_lists(session);
  bench_transfer(session);
}

}  // namespace
}  // namespace zem::bench
