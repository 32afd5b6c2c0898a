// Runs the registered benchmarks in order and prints their figures, one line each.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "console/error.h"

namespace zem::bench {
namespace {

std::vector<std::pair<std::string, Benchmark>>& benchmarks() {
  // A local static is built at the first call, so a registration that runs before main finds the
  // list ready whatever the order of initialisation.
  static std::vector<std::pair<std::string, Benchmark>> registered;
  return registered;
}

// Whole figures without decimals, small ones with enough digits to be read.
std::string figure_text(double value) {
  char text[64];
  const double magnitude = std::fabs(value);
  // For example 7 prints as "7", 250.4 as "250", 12.34 as "12.3" and 3.14159 as "3.14". The
  // magnitude decides, so negative values get the same digits.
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
  // A string_view need not end in a zero byte, so its length is passed along with the pointer.
  std::printf("%.*s: %s %.*s", static_cast<int>(name.size()), name.data(),
              figure_text(value).c_str(), static_cast<int>(unit.size()), unit.data());
  if (!reference.empty()) {
    std::printf(" (%.*s)", static_cast<int>(reference.size()), reference.data());
  }
  std::printf("\n");
  // Flushing shows each figure before the next benchmark starts, even when the output goes to a
  // pipe.
  std::fflush(stdout);
}

std::string_view build_dir() {
  return ZEM_BUILD_DIR;
}

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double plain_read_ms(const std::vector<std::filesystem::path>& files, int repeats) {
  // All reads reuse this one buffer, so the figure leaves out the cost of touching new memory,
  // which fresh_read_ms includes.
  static char chunk[64 * 1024];
  double best = 1e300;
  for (int run = 0; run < repeats; ++run) {
    const auto start = Clock::now();
    for (const auto& path : files) {
      std::FILE* file = std::fopen(path.c_str(), "rb");
      if (file == nullptr) throw std::runtime_error("cannot open " + path.string());
      // A short read ends the loop: a file of 150,000 bytes takes two full chunks and one of
      // 18,928.
      while (std::fread(chunk, 1, sizeof chunk, file) == sizeof chunk) {
      }
      std::fclose(file);
    }
    best = std::min(best, milliseconds_since(start));
  }
  return best;
}

double fresh_read_ms(const std::vector<std::filesystem::path>& files, int repeats) {
  std::size_t total = 0;
  // The mapping is exactly as long as the files together, so they must not grow during the run. A
  // total of 0 makes mmap fail, and the function throws.
  for (const auto& path : files) total += std::filesystem::file_size(path);
  double best = 1e300;
  for (int run = 0; run < repeats; ++run) {
    void* memory =
        ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error("no memory for the fresh read");
    char* into = static_cast<char*>(memory);
    const auto start = Clock::now();
    for (const auto& path : files) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) throw std::runtime_error("cannot open " + path.string());
      // The files land one behind the other, so the reads keep meeting pages not yet touched in
      // this run.
      for (ssize_t got; (got = ::read(fd, into, 64 * 1024)) > 0;) into += got;
      ::close(fd);
    }
    best = std::min(best, milliseconds_since(start));
    ::munmap(memory, total);
  }
  return best;
}

Measured fastest(const Measured& one, const Measured& other) {
  return other.ms < one.ms ? other : one;
}

Measured timed_program_run(console::testing::Session& session, std::string_view module_name,
                           const console::testing::Keys& keys,
                           const std::function<void()>& open_files,
                           const std::function<void()>& work) {
  Measured measured;
  session.run(
      module_name,
      [&] {
        open_files();
        // The counters are read before the clock starts and, in take, after it stops, so sampling
        // them costs no measured time. Files opened above count in neither figure.
        const SystemCalls before = system_calls();
        const auto start = Clock::now();
        const auto take = [&] {
          measured.ms = milliseconds_since(start);
          measured.calls = system_calls() - before;
        };
        try {
          work();
        } catch (const console::ProgramEnd&) {
          // A program may end by throwing ProgramEnd; its figures are taken first, then the
          // exception goes on to the session.
          take();
          throw;
        }
        take();
      },
      keys);
  return measured;
}

}  // namespace zem::bench

// With an argument, only the benchmarks whose names contain it run.
int main(int argc, char** argv) {
  const std::string wanted = argc > 1 ? argv[1] : "";
  int failures = 0;
  for (const auto& [name, benchmark] : zem::bench::benchmarks()) {
    // An empty text is found in every name, so without an argument nothing is skipped.
    if (name.find(wanted) == std::string::npos) continue;
    try {
      benchmark();
    } catch (const std::exception& failure) {
      // A failed benchmark does not stop the later ones, but it makes the exit status 1.
      std::printf("%s: failed: %s\n", name.c_str(), failure.what());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
