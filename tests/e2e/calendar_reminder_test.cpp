// The real calendar's reminder in tmux: the clock preloaded two seconds before a reminder is due,
// the bell and the line come while the calendar sleeps in its key wait, and the next key takes the
// line away.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/e2e/tmux.h"
#include "tests/process/desk_files.h"

namespace zem::e2e {
namespace {

TEST(CalendarReminder, TheBellAndTheLineComeAtTheReminderTime) {
  TmuxRun run(built("zem"),
              {.environment = {"ZEM_TEST_CLOCK=1991-03-05 12:19:58", "ZEM_REMIND=10"}});
  put_file(run.work_dir() / "ZEMEVT91.FIL",
           event_record("0305", "1230", "TEAM MEETING") + event_record("0305", "1300", "LUNCH"));
  run.start();
  ASSERT_TRUE(run.wait_for_text("TODAY IS 03-05-1991"));
  EXPECT_FALSE(run.bell_rung()) << "the reminder is two seconds ahead";
  ASSERT_TRUE(run.wait_until(
      [](const std::string& screen) {
        return screen.find("REMINDER 12:30 TEAM MEETING") != std::string::npos;
      },
      std::chrono::milliseconds(6000)));
  EXPECT_TRUE(run.bell_rung());
  EXPECT_EQ(run.screen().find("TODAY IS"), std::string::npos);
  run.send_keys({"Right"});
  EXPECT_TRUE(run.wait_for_text("TODAY IS 03-05-1991"));
  run.send_keys({"Escape"});
  EXPECT_EQ(run.wait_for_exit(), 0);
}

}  // namespace
}  // namespace zem::e2e
