// The reminders of today's timed appointments: the bell and the line when each falls due during a
// key wait, once, not for appointments past at the start, at once for one within its minutes at
// the start, for one added meanwhile, and none with ZEM_REMIND 0. The test clock moves on only by
// the key script's pauses.
#include "zem/reminder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/keys.h"
#include "console/testing/session.h"
#include "desk_files/repeats.h"
#include "zem/zem_testing.h"

namespace zem {
namespace {

using console::testing::Keys;
using console::testing::pause_of;
using console::testing::RunResult;
using console::testing::Session;
using std::chrono::minutes;
using std::chrono::seconds;
using testing::event;
using testing::run_calendar;

const std::string today_line = "TODAY IS 03-05-1991";

// ZEM_REMIND for the life of a test.
class RemindSetting {
 public:
  explicit RemindSetting(const char* value) { ::setenv("ZEM_REMIND", value, 1); }
  ~RemindSetting() { ::unsetenv("ZEM_REMIND"); }
  RemindSetting(const RemindSetting&) = delete;
  RemindSetting& operator=(const RemindSetting&) = delete;
};

std::string message_line(const RunResult& r) {
  std::string row = r.row(22).substr(1, 78);
  row.erase(0, row.find_first_not_of(' '));
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// A desk on 03-05-1991 with a team meeting at 12:30, lunch at 12:30 and a note for the day, and
// an appointment at 12:30 of another day.
void put_desk(const Session& s) {
  s.put_file("ZEMEVT91.FIL", event("03051230TEAM MEETING") + event("0305    BANK HOLIDAY") +
                                 event("03061230TOMORROW") + event("03051300LUNCH"));
}

TEST(Reminder, ComesAtItsMinuteOnceAndStaysUntilTheNextKey) {
  Session s;
  put_desk(s);
  s.set_time(12, 19, 30);
  const RunResult before = run_calendar(s, {pause_of(seconds(29))});
  EXPECT_EQ(before.beeps, 0);
  EXPECT_EQ(message_line(before), today_line);

  const RunResult due = run_calendar(s, {pause_of(seconds(31))});
  EXPECT_EQ(due.beeps, 1);
  EXPECT_EQ(message_line(due), "REMINDER 12:30 TEAM MEETING");
  EXPECT_EQ(due.row(22).substr(26, 8), "REMINDER");

  const RunResult after_key = run_calendar(
      s, {pause_of(minutes(5)), std::string(console::key::right), pause_of(minutes(14))});
  EXPECT_EQ(after_key.beeps, 1) << "not given again";
  EXPECT_EQ(message_line(after_key), today_line);

  const RunResult next = run_calendar(s, {pause_of(minutes(35))});
  EXPECT_EQ(next.beeps, 2);
  EXPECT_EQ(message_line(next), "REMINDER 13:00 LUNCH");
}

TEST(Reminder, AtTheStartOnlyAppointmentsStillAheadAreReminded) {
  Session s;
  put_desk(s);
  s.set_time(12, 25);
  const RunResult within = run_calendar(s, {});
  EXPECT_EQ(within.beeps, 1);
  EXPECT_EQ(message_line(within), "REMINDER 12:30 TEAM MEETING");

  s.set_time(12, 31);
  const RunResult past = run_calendar(s, {pause_of(minutes(20))});
  EXPECT_EQ(past.beeps, 1) << "lunch only";
  EXPECT_EQ(message_line(past), "REMINDER 13:00 LUNCH");
}

TEST(Reminder, SeveralDueTogetherShareTheLine) {
  Session s;
  s.put_file("ZEMEVT91.FIL", event("03051230TEAM MEETING") + event("03051225COFFEE"));
  s.set_time(12, 20);
  const RunResult r = run_calendar(s, {});
  EXPECT_EQ(r.beeps, 1);
  EXPECT_EQ(message_line(r), "REMINDER 12:25 COFFEE, 12:30 TEAM MEETING");
}

TEST(Reminder, AnAppointmentAddedOnTheDayPageIsRemindedUnlessPassed) {
  Session s;
  const RunResult r = run_calendar(s, {"\r", "N1205\rCALL BACK\r\r"});
  EXPECT_EQ(r.beeps, 1);
  EXPECT_EQ(message_line(r), "REMINDER 12:05 CALL BACK");
  EXPECT_FALSE(s.has_file("ZEMRPT.FIL"));
  const RunResult passed = run_calendar(s, {pause_of(minutes(10)), "\r", "N1209\rLATE\r\r"});
  EXPECT_EQ(passed.beeps, 1) << "only 12:05 again in this new run";
  EXPECT_EQ(passed.row(22).find("LATE"), std::string::npos);
}

TEST(Reminder, AnAppointmentAddedAsARuleIsReminded) {
  Session s;
  const RunResult r = run_calendar(s, {"\r", "N1205\rCOURSE\r03071991\r"});
  EXPECT_TRUE(s.has_file("ZEMRPT.FIL"));
  EXPECT_EQ(r.beeps, 1);
  EXPECT_EQ(message_line(r), "REMINDER 12:05 COURSE");
}

TEST(Reminder, RemindsOfTodaysOccurrencesAndTodayFromAnotherYear) {
  Session s;
  desk::Rule weekly;
  weekly.first = {1991, 2, 26};
  weekly.time = "1215";
  weekly.text = "WEEKLY REVIEW";
  weekly.frequency = desk::Frequency::weekly;
  weekly.weekdays[2] = true;  // Tuesdays
  s.put_file("ZEMRPT.FIL", desk::rule_record(weekly));
  s.put_file("ZEMEVT91.FIL", event("03051230TEAM MEETING"));
  s.set_time(12, 4);
  const RunResult r = run_calendar(s, {pause_of(minutes(2))});
  EXPECT_EQ(r.beeps, 1);
  EXPECT_EQ(message_line(r), "REMINDER 12:15 WEEKLY REVIEW");

  // The cursor on a day of 1992 handed back by the scratch pad: today's file is read all the same.
  ::setenv("ZEM_DAY", "1992-01-10", 1);
  s.set_time(12, 21);
  const RunResult away = run_calendar(s, {});
  EXPECT_EQ(away.beeps, 1);
  EXPECT_EQ(message_line(away), "REMINDER 12:30 TEAM MEETING");
}

TEST(Reminder, TheSettingChoosesTheMinutes) {
  Session s;
  put_desk(s);
  s.set_time(12, 0);
  {
    const RemindSetting off("0");
    const RunResult r = run_calendar(s, {pause_of(minutes(60))});
    EXPECT_EQ(r.beeps, 0);
    EXPECT_EQ(message_line(r), today_line);
  }
  {
    const RemindSetting half_an_hour("30");
    const RunResult r = run_calendar(s, {});
    EXPECT_EQ(message_line(r), "REMINDER 12:30 TEAM MEETING");
  }
}

TEST(Reminder, SettingsThatAreNoWholeNumberOfMinutesGiveTheDefault) {
  const struct {
    const char* setting;
    int minutes;
  } cases[] = {{nullptr, 10}, {"", 10},   {"0", 0},   {"5", 5},    {"007", 7},  {"1440", 1440},
               {"1441", 10},  {"-5", 10}, {"5 ", 10}, {"2.5", 10}, {"ten", 10}, {"99999", 10}};
  for (const auto& c : cases) {
    EXPECT_EQ(remind_minutes(c.setting), c.minutes) << (c.setting ? c.setting : "no setting");
  }
}

}  // namespace
}  // namespace zem
