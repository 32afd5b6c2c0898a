// A small benchmark framework: a benchmark is a function registered with ZEM_BENCHMARK that reports
// its figures; bench/main.cpp runs every registered benchmark in the order of registration.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/testing/session.h"

namespace zem::bench {

using Benchmark = void (*)();

// Adds a benchmark to the run; used through ZEM_BENCHMARK.
bool register_benchmark(std::string_view name, Benchmark benchmark);

// Prints one figure as "name: value unit (reference)"; the reference, when given, is what the
// figure is to be compared with.
void report(std::string_view name, double value, std::string_view unit,
            std::string_view reference = {});

// The build directory, where the programs are.
std::string_view build_dir();

using Clock = std::chrono::steady_clock;
double milliseconds_since(Clock::time_point start);

// The best of `repeats` plain reads of the files in 64 KiB blocks, in milliseconds: the reference
// the programs' scans are set beside.
double plain_read_ms(const std::vector<std::filesystem::path>& files, int repeats);
// The best of `repeats` reads of the files in 64 KiB blocks into memory of their own, fresh from
// the system each time, as a program that holds them must: the plain read and the cost of the
// fresh pages.
double fresh_read_ms(const std::vector<std::filesystem::path>& files, int repeats);

// System calls of this process so far: read calls of every kind, as the kernel counts them, and
// fstat calls (system_calls.cpp).
struct SystemCalls {
  std::int64_t reads = 0;
  std::int64_t fstats = 0;
};
SystemCalls system_calls();
SystemCalls operator-(const SystemCalls& after, const SystemCalls& before);
// "31 read calls, 0 fstat".
std::string calls_text(const SystemCalls& calls);

// A piece of work measured: its time and the system calls it made.
struct Measured {
  double ms = 0;
  SystemCalls calls;
};
// The fastest of several measurements (their calls are the same from run to run).
Measured fastest(const Measured& one, const Measured& other);

// The time and the system calls of `work` inside one headless run of a program in the session:
// `open_files` comes first and is not measured, so the work starts on freshly opened files, as
// after the program's start. The work may end its run by waiting for a key its script does not
// hold; the measurement is taken at that moment.
Measured timed_program_run(console::testing::Session& session, std::string_view module_name,
                           const console::testing::Keys& keys,
                           const std::function<void()>& open_files,
                           const std::function<void()>& work);

}  // namespace zem::bench

// Defines and registers a benchmark: ZEM_BENCHMARK(record_scan) { ... report(...); }
#define ZEM_BENCHMARK(id)                                                                         \
  static void id();                                                                               \
  [[maybe_unused]] static const bool id##_registered = ::zem::bench::register_benchmark(#id, id); \
  static void id()
