// Runs every registered benchmark in order and prints its figures, one line each.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench.h"

namespace zem::bench {
namespace {

std::vector<std::pair<std::string, Benchmark>>& benchmarks() {
  static std::vector<std::pair<std::string, Benchmark>> registered;
  return registered;
}

// Whole figures without decimals, small ones with enough digits to be read.
std::string figure_text(double value) {
  char text[64];
  const double magnitude = std::fabs(value);
  const char* format = value == std::round(value) || magnitude >= 100 ? "%.0f"
                       : magnitude >= 10                              ? "%.1f"
                                                                      : "%.2f";
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

bool register_benchmark(std::string_view name, Benchmark benchmark) {
  benchmarks().emplace_back(std::string(name), benchmark);
  return true;
}

void report(std::string_view name, double value, std::string_view unit,
            std::string_view reference) {
  std::printf("%.*s: %s %.*s", static_cast<int>(name.size()), name.data(),
              figure_text(value).c_str(), static_cast<int>(unit.size()), unit.data());
  if (!reference.empty()) {
    std::printf(" (%.*s)", static_cast<int>(reference.size()), reference.data());
  }
  std::printf("\n");
  std::fflush(stdout);
}

std::string_view build_dir() {
  return ZEM_BUILD_DIR;
}

}  // namespace zem::bench

int main() {
  int failures = 0;
  for (const auto& [name, benchmark] : zem::bench::benchmarks()) {
    try {
      benchmark();
    } catch (const std::exception& failure) {
      std::printf("%s: failed: %s\n", name.c_str(), failure.what());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
