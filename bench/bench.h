// A small benchmark framework: a benchmark is a function registered with ZEM_BENCHMARK that reports
// its figures; bench/main.cpp runs every registered benchmark in the order of registration.
#pragma once

#include <string_view>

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

}  // namespace zem::bench

// Defines and registers a benchmark: ZEM_BENCHMARK(record_scan) { ... report(...); }
#define ZEM_BENCHMARK(id)                                                                         \
  static void id();                                                                               \
  [[maybe_unused]] static const bool id##_registered = ::zem::bench::register_benchmark(#id, id); \
  static void id()
