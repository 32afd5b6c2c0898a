// The system calls the benchmarks report beside their times: the read calls of this process, as
// the kernel counts them in /proc/self/io, and the fstat calls, counted by a wrapper that this
// executable puts in front of the C library's (the layer is linked in statically, so its calls
// come here).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "bench/bench.h"

namespace {

std::atomic<std::int64_t> fstat_calls{0};
std::int64_t samplings = 0;

using FstatFunction = int (*)(int, struct stat*);

FstatFunction system_fstat() {
  static const auto function = reinterpret_cast<FstatFunction>(::dlsym(RTLD_NEXT, "fstat"));
  if (function == nullptr) std::abort();
  return function;
}

// The read calls counted so far, with the read of every earlier sampling among them.
std::int64_t read_calls_sampled() {
  const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("/proc/self/io cannot be read");
  char text[512] = {};
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  const char* field = got > 0 ? std::strstr(text, "syscr: ") : nullptr;
  if (field == nullptr) throw std::runtime_error("/proc/self/io has no read count");
  ++samplings;
  return std::strtoll(field + 7, nullptr, 10);
}

}  // namespace

extern "C" int fstat(int fd, struct stat* status) noexcept {
  fstat_calls.fetch_add(1, std::memory_order_relaxed);
  return system_fstat()(fd, status);
}

namespace zem::bench {

SystemCalls system_calls() {
  // Each sampling adds its own reads to the counts read after it; those are taken out.
  static const std::int64_t reads_per_sampling = [] {
    const std::int64_t first = read_calls_sampled();
    return read_calls_sampled() - first;
  }();
  const std::int64_t earlier = samplings;
  const std::int64_t reads = read_calls_sampled() - reads_per_sampling * earlier;
  return {reads, fstat_calls.load(std::memory_order_relaxed)};
}

SystemCalls operator-(const SystemCalls& after, const SystemCalls& before) {
  return {after.reads - before.reads, after.fstats - before.fstats};
}

std::string calls_text(const SystemCalls& calls) {
  char text[96];
  std::snprintf(text, sizeof text, "%lld read calls, %lld fstat",
                static_cast<long long>(calls.reads), static_cast<long long>(calls.fstats));
  return text;
}

}  // namespace zem::bench
