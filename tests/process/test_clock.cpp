// The test clock, a library that the tests and benchmarks preload into the real programs
// (LD_PRELOAD): with ZEM_TEST_CLOCK=YYYY-MM-DD in the environment, the wall clock starts at local
// noon of that day (with "YYYY-MM-DD HH:MM:SS" at that local time) and runs on at the real pace, so
// every program of a run, and every program it hands over to (which inherits the environment), sees
// that local date. The other clocks stay real. Each process works out its own offset; nothing is
// shared and no file is made.
#include <dlfcn.h>
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

namespace {

using ClockRead = int (*)(clockid_t, timespec*);

ClockRead real_clock_gettime() {
  static const auto real = reinterpret_cast<ClockRead>(::dlsym(RTLD_NEXT, "clock_gettime"));
  return real;
}

// The local moment a setting "YYYY-MM-DD" (noon of that day) or "YYYY-MM-DD HH:MM:SS" names; none
// for a setting that names no real day and time.
std::optional<std::time_t> start_of(const char* setting) {
  const std::size_t length = setting == nullptr ? 0 : std::strlen(setting);
  if (length != 10 && length != 19) return std::nullopt;
  std::tm day{};
  day.tm_hour = 12;
  char rest = 0;
  const int fields = std::sscanf(setting, "%4d-%2d-%2d %2d:%2d:%2d%c", &day.tm_year, &day.tm_mon,
                                 &day.tm_mday, &day.tm_hour, &day.tm_min, &day.tm_sec, &rest);
  if (fields != (length == 10 ? 3 : 6) || day.tm_year < 1 || day.tm_hour > 23 || day.tm_min > 59 ||
      day.tm_sec > 59) {
    return std::nullopt;
  }
  const std::tm asked = day;
  day.tm_year -= 1900;
  day.tm_mon -= 1;
  day.tm_isdst = -1;
  const std::time_t start = std::mktime(&day);
  // mktime carries a day past the month's end into the next month; such a setting is no day.
  if (start == -1 || day.tm_mday != asked.tm_mday || day.tm_mon != asked.tm_mon - 1) {
    return std::nullopt;
  }
  return start;
}

// Seconds added to the real wall clock, worked out at the first reading; 0 without a setting.
std::time_t offset() {
  static const std::time_t seconds = [] {
    const std::optional<std::time_t> start = start_of(std::getenv("ZEM_TEST_CLOCK"));
    timespec now{};
    if (!start || real_clock_gettime()(CLOCK_REALTIME, &now) != 0) return std::time_t{0};
    return *start - now.tv_sec;
  }();
  return seconds;
}

bool is_wall_clock(clockid_t clock) {
  return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE;
}

}  // namespace

extern "C" {

int clock_gettime(clockid_t clock, timespec* now) noexcept {
  const int result = real_clock_gettime()(clock, now);
  if (result == 0 && is_wall_clock(clock)) now->tv_sec += offset();
  return result;
}

int gettimeofday(timeval* __restrict now, void* __restrict /*zone*/) noexcept {
  timespec wall{};
  const int result = clock_gettime(CLOCK_REALTIME, &wall);
  now->tv_sec = wall.tv_sec;
  now->tv_usec = wall.tv_nsec / 1000;
  return result;
}

std::time_t time(std::time_t* now) noexcept {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  if (now != nullptr) *now = wall.tv_sec;
  return wall.tv_sec;
}

}  // extern "C"
