// Fixtures for the calendar's screen tests: event and person records, the colours of its screens,
// a run of the program in a test session and a lock held on a file as another program holds it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "console/testing/records.h"
#include "console/testing/session.h"
#include "desk_files/desk_testing.h"
#include "zem/calendar.h"

namespace zem::testing {

using desk::testing::event;
using desk::testing::free_event;

// An address record with a name and a birth date, the other fields blank.
inline std::string person(std::string first, std::string last, std::string birth_date) {
  desk::testing::PersonFixture fixture;
  fixture.first_name = std::move(first);
  fixture.last_name = std::move(last);
  fixture.birth_date = std::move(birth_date);
  return fixture.bytes();
}

// The frame, the kinds' colours, today, the cursor, and the cursor on today.
inline const console::testing::Legend calendar_colours = {
    {'w', console::testing::colour(15, 1)}, {'a', console::testing::colour(14, 1)},
    {'t', console::testing::colour(10, 1)}, {'l', console::testing::colour(12, 1)},
    {'b', console::testing::colour(13, 1)}, {'n', console::testing::colour(15, 4)},
    {'k', console::testing::colour(0, 7)},  {'c', console::testing::colour(4, 7)},
};

// A run of the calendar with the day it handed over with J or A ("" when none), which is taken
// out of the environment again so that it reaches no later run.
struct CalendarRun : console::testing::RunResult {
  std::string day_handed_over;
};
inline CalendarRun run_calendar(console::testing::Session& session,
                                const console::testing::Keys& keys) {
  CalendarRun run{session.run("ZEM", zem::run, keys), ""};
  if (const char* day = std::getenv("ZEM_DAY")) run.day_handed_over = day;
  ::unsetenv("ZEM_DAY");
  return run;
}

// A lock taken on a file as another program holds it while the calendar starts.
class HeldLock {
 public:
  HeldLock(const std::filesystem::path& path, bool writer) {
    fd_ = ::open(path.c_str(), writer ? O_RDWR : O_RDONLY);
    struct flock whole {};
    whole.l_type = static_cast<short>(writer ? F_WRLCK : F_RDLCK);
    whole.l_whence = SEEK_SET;
    EXPECT_EQ(::fcntl(fd_, F_OFD_SETLK, &whole), 0);
  }
  ~HeldLock() { ::close(fd_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

}  // namespace zem::testing
