// Repeating appointments on the calendar's screens: occurrences in the month marks, the agenda
// and the day page, the questions of R and of an addition's last day, and the changes and
// deletions of this occurrence, this and later ones, or all, with the records they leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/dates.h"
#include "console/keys.h"
#include "desk_files/desk_testing.h"
#include "desk_files/repeats.h"
#include "zem/zem_testing.h"

namespace zem {
namespace {

using console::testing::Keys;
using console::testing::RunResult;
using console::testing::Session;
using testing::event;
using testing::run_calendar;

const std::string esc(1, console::key::esc);
const std::string repeats = "ZEMRPT.FIL";

// Every Tuesday at 09:00 from 02-05-1991 on (03-05-1991, the tests' today, is a Tuesday).
desk::Rule staff_meeting() {
  return desk::testing::weekly_rule({1991, 2, 5}, "0900", "STAFF MEETING", 2);
}

// What the file holds, record by record (1-based; index 0 unused).
std::vector<desk::RepeatRecord> records_of(const std::string& file) {
  std::vector<desk::RepeatRecord> records(1);
  for (std::size_t at = 0; at + desk::repeat_record_length <= file.size();
       at += desk::repeat_record_length) {
    records.push_back(
        desk::read_repeat_record(std::string_view(file).substr(at, desk::repeat_record_length)));
  }
  return records;
}

std::optional<desk::Rule> rule_in(const Session& s, std::size_t record) {
  const auto records = records_of(s.file(repeats));
  if (record >= records.size()) return std::nullopt;
  return records[record].rule;
}

std::optional<desk::Exception> exception_in(const Session& s, std::size_t record) {
  const auto records = records_of(s.file(repeats));
  if (record >= records.size()) return std::nullopt;
  return records[record].exception;
}

// The appointment mark of a day of March 1991 (which begins on a Friday) in the month grid.
char appointment_mark(const RunResult& r, int day) {
  const int cell = 5 + day - 1;
  return r.row(9 + 2 * (cell / 7))[static_cast<std::size_t>(2 + (cell % 7) * 6 + 3)];
}

std::string trimmed(std::string text) {
  return text.erase(text.find_last_not_of(' ') + 1);
}

std::string agenda_line(const RunResult& r, int row) {
  return trimmed(r.row(row).substr(45, 33));
}

std::string day_page_line(const RunResult& r, int row) {
  return trimmed(r.row(row).substr(2, 77));
}

Keys keys_of(Keys first, const Keys& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// The staff meeting with a changed occurrence on 03-12 that the tests leave as it is.
void put_meeting(const Session& s) {
  s.put_file(repeats, desk::rule_record(staff_meeting()) +
                          desk::exception_record({1, {1991, 3, 12}, true, "1000", "MOVED"}));
  s.put_file("ZEMEVT91.FIL", event("03121000MOVED"));
}

TEST(RepeatingAppointments, OccurrencesShowOnTheirDaysAmongTheAppointmentsInTimeOrder) {
  Session s;
  s.put_file("ZEMEVT91.FIL", event("03051230LUNCH WITH KH") + event("0305    BANK HOLIDAY") +
                                 event("03050800EARLY CALL"));
  s.put_file(repeats, desk::rule_record(staff_meeting()) +
                          desk::exception_record({1, {1991, 3, 19}, false, "", ""}));
  const RunResult r = run_calendar(s, {});
  for (const int day : {5, 12, 26}) EXPECT_EQ(appointment_mark(r, day), '\x04') << day;
  for (const int day : {4, 6, 19}) EXPECT_EQ(appointment_mark(r, day), ' ') << day;
  EXPECT_EQ(agenda_line(r, 7), "NOTE  BANK HOLIDAY");
  EXPECT_EQ(agenda_line(r, 8), "08:00 EARLY CALL");
  EXPECT_EQ(agenda_line(r, 9), "\x12 09:00 STAFF MEETING");
  EXPECT_EQ(agenda_line(r, 10), "12:30 LUNCH WITH KH");

  const RunResult page = run_calendar(s, {"\r"});
  EXPECT_EQ(day_page_line(page, 7), "  3  \x12 09:00 STAFF MEETING");
  EXPECT_NE(page.row(24).find("[R] REPEAT"), std::string::npos) << page.row(24);

  const RunResult later = run_calendar(s, {"G", "04301991\r"});
  EXPECT_EQ(agenda_line(later, 7), "\x12 09:00 STAFF MEETING") << "a month further on";
  const RunResult before = run_calendar(s, {"G", "01291991\r"});
  EXPECT_EQ(agenda_line(before, 7), "") << "before the first date";
}

TEST(RepeatingAppointments, ADamagedRuleIsShownNowhereAndLeftAsItIs) {
  Session s;
  std::string damaged = desk::rule_record(staff_meeting());
  damaged[40] = 'Q';  // no frequency
  s.put_file(repeats, damaged);
  const RunResult r = run_calendar(s, {"\r", "N", "1000\r", "NEW\r", "R\r", "D\r", "\r", "\r"});
  EXPECT_EQ(day_page_line(r, 5), "  1  \x12 10:00 NEW");
  EXPECT_EQ(day_page_line(r, 6), "");
  EXPECT_BYTES(s.file(repeats).substr(0, 70), damaged);
}

TEST(RepeatingAppointments, RAsksTheRuleAndMovesTheAppointmentIntoTheRepeatsFile) {
  struct Case {
    const char* name;
    Keys answers;
    desk::Frequency frequency;
    int interval;
    const char* weekdays;  // SMTWTFS as stored, "-------" for none
    int ordinal;
    desk::RepeatEnd end;
    console::Date last;
    std::int64_t times;
  } const cases[] = {
      {"every day, for ever",
       {"D\r", "\r", "\r"},
       desk::Frequency::daily,
       1,
       "-------",
       0,
       desk::RepeatEnd::never,
       {},
       0},
      {"every second week on the day's own weekday, ten times",
       {"w\r", "2\r", "\r", "10\r"},
       desk::Frequency::weekly,
       2,
       "--T----",
       0,
       desk::RepeatEnd::after_times,
       {},
       10},
      {"weekly on three days until a date",
       {"W\r", "\r", "-m-W-f-\r", "06281991\r"},
       desk::Frequency::weekly,
       1,
       "-M-W-F-",
       0,
       desk::RepeatEnd::on_date,
       {1991, 6, 28},
       0},
      {"monthly on the 5th",
       {"M\r", "\r", "D\r", "\r"},
       desk::Frequency::monthly,
       1,
       "-------",
       0,
       desk::RepeatEnd::never,
       {},
       0},
      {"every third month on the 1st Tuesday",
       {"M\r", "3\r", "W\r", "\r"},
       desk::Frequency::monthly,
       3,
       "--T----",
       1,
       desk::RepeatEnd::never,
       {},
       0},
      {"yearly",
       {"Y\r", "\r", "\r"},
       desk::Frequency::yearly,
       1,
       "-------",
       0,
       desk::RepeatEnd::never,
       {},
       0},
  };
  for (const Case& c : cases) {
    Session s;
    s.put_file("ZEMEVT91.FIL", event("03051230LUNCH WITH KH") + event("03061000NOT THIS"));
    const RunResult r = run_calendar(s, keys_of({"\r", "R", "1\r"}, c.answers));
    desk::Rule expected;
    expected.first = {1991, 3, 5};
    expected.time = "1230";
    expected.text = "LUNCH WITH KH";
    expected.frequency = c.frequency;
    expected.interval = c.interval;
    for (std::size_t day = 0; day < 7; ++day) expected.weekdays[day] = c.weekdays[day] != '-';
    expected.ordinal = c.ordinal;
    expected.end = c.end;
    if (c.end == desk::RepeatEnd::on_date) expected.last = c.last;
    expected.times = c.times;
    EXPECT_EQ(rule_in(s, 1), expected) << c.name;
    EXPECT_EQ(s.file(repeats).size(), 70u) << c.name;
    EXPECT_BYTES(s.file("ZEMEVT91.FIL"), testing::free_event() + event("03061000NOT THIS"))
        << c.name;
    EXPECT_EQ(day_page_line(r, 5), "  1  \x12 12:30 LUNCH WITH KH") << c.name;
    EXPECT_EQ(r.beeps, 0) << c.name;
  }
}

TEST(RepeatingAppointments, ROnAnOccurrenceAsksItsRuleAgainFromItsFirstDate) {
  Session s;
  put_meeting(s);
  const std::string before = s.file(repeats);
  run_calendar(s, {"\r", "R", "1\r", "W\r", "\r", "\r", "\r"});
  EXPECT_BYTES(s.file(repeats), before) << "the same rule again: nothing written";
  const RunResult r = run_calendar(s, {"\r", "R", "1\r", "M\r", "\r", "D\r", "3\r"});
  desk::Rule monthly = staff_meeting();
  monthly.frequency = desk::Frequency::monthly;
  monthly.weekdays = {};
  monthly.end = desk::RepeatEnd::after_times;
  monthly.times = 3;
  EXPECT_EQ(rule_in(s, 1), monthly);
  EXPECT_TRUE(exception_in(s, 2).has_value()) << "its exceptions stay";
  EXPECT_EQ(day_page_line(r, 5), "  1  \x12 09:00 STAFF MEETING") << "03-05 is the 2nd of 3";
  EXPECT_BYTES(s.file("ZEMEVT91.FIL"), event("03121000MOVED"));
}

TEST(RepeatingAppointments, TheRuleQuestionsAskAgainWithTheBellForWhatIsNotAnAnswer) {
  struct Case {
    const char* name;
    std::string day;  // MMDDYYYY of the appointment
    Keys answers;
    int beeps;
  } const cases[] = {
      {"a kind that is none", "03051991", {"X\r", "DW\r", "D\r", "\r", "\r"}, 2},
      {"every 0 or 1000", "03051991", {"D\r", "0\r", "1000\r", "-2\r", "2\r", "\r"}, 3},
      {"weekdays out of place or none",
       "03051991",
       {"W\r", "\r", "MTWTFSS\r", "-------\r", "--T---\r", "--t----\r", "\r"},
       3},
      {"no 5th weekday: by date or the last", "03291991", {"M\r", "\r", "W\r", "L\r", "\r"}, 1},
      {"a 4th that is not the last", "03221991", {"M\r", "\r", "L\r", "W\r", "\r"}, 1},
      {"an end before the first date or not a date",
       "03051991",
       {"D\r", "\r", "03041991\r", "02301991\r", "12345678\r", "0\r", "03051991\r"},
       4},
  };
  for (const Case& c : cases) {
    Session s;
    const std::string mmdd = c.day.substr(0, 4);
    s.put_file("ZEMEVT91.FIL", event(mmdd + "1230LUNCH"));
    const RunResult r = run_calendar(s, keys_of({"G", c.day + "\r", "\r", "R", "1\r"}, c.answers));
    EXPECT_EQ(r.beeps, c.beeps) << c.name;
    EXPECT_TRUE(rule_in(s, 1).has_value()) << c.name;
    EXPECT_TRUE(r.row(25).starts_with("\xC8\xCD\xCD")) << c.name << ": the frame never scrolls";
  }
}

TEST(RepeatingAppointments, EscAtAnyRuleQuestionWritesNothing) {
  const Keys cases[] = {
      {"R", esc},
      {"R", "1\r", "W", esc},
      {"R", "1\r", "W\r", "2", esc},
      {"R", "1\r", "W\r", "\r", "-M", esc},
      {"R", "1\r", "M\r", "\r", esc},
      {"R", "1\r", "D\r", "\r", "0305", esc},
      {"N", "1000\r", "CALL\r", esc},
      {"N", "1000\r", "CALL\r", "R\r", esc},
      {"N", "1000\r", "CALL\r", "R\r", "Y\r", "\r", esc},
  };
  const std::string events = event("03051230LUNCH WITH KH");
  for (const Keys& keys : cases) {
    Session s;
    s.put_file("ZEMEVT91.FIL", events);
    const RunResult r = run_calendar(s, keys_of(keys_of({"\r"}, keys), {esc}));
    const std::string name = keys.size() > 2 ? keys[2] : keys[0];
    EXPECT_FALSE(s.has_file(repeats)) << name;
    EXPECT_BYTES(s.file("ZEMEVT91.FIL"), events) << name;
    EXPECT_NE(r.row(22).find("TODAY IS 03-05-1991"), std::string::npos) << name;
    EXPECT_EQ(r.beeps, 0) << name;
  }
}

TEST(RepeatingAppointments, AnAdditionEndsWithTheDayAloneADaysAwayRuleOrTheRuleQuestions) {
  Session s;
  const RunResult asked = run_calendar(s, {"\r", "N", "\r", "DENTIST\r"});
  EXPECT_NE(asked.row(22).find("LAST DAY MMDDYYYY, ENTER = THIS DAY ONLY, R = REPEATS: "),
            std::string::npos)
      << asked.row(22);
  EXPECT_FALSE(s.has_file("ZEMEVT91.FIL")) << "nothing written before the answer";
  run_calendar(s, {"\r", "N", "\r", "DENTIST\r", "\r"});
  EXPECT_BYTES(s.file("ZEMEVT91.FIL"), event("0305    DENTIST"));
  EXPECT_FALSE(s.has_file(repeats));

  // Days away: a day note to the last day, with the bell for a day before it.
  Session away;
  const RunResult r =
      run_calendar(away, {"\r", "N", "\r", "HOLIDAY IN ROME\r", "03041991\r", "03081991\r", esc});
  EXPECT_EQ(r.beeps, 1);
  EXPECT_FALSE(away.has_file("ZEMEVT91.FIL"));
  desk::Rule holiday;
  holiday.first = {1991, 3, 5};
  holiday.text = "HOLIDAY IN ROME";
  holiday.end = desk::RepeatEnd::on_date;
  holiday.last = {1991, 3, 8};
  EXPECT_EQ(rule_in(away, 1), holiday);
  for (const int day : {5, 6, 7, 8}) EXPECT_EQ(appointment_mark(r, day), '\x04') << day;
  EXPECT_EQ(appointment_mark(r, 9), ' ');
  EXPECT_EQ(agenda_line(r, 7), "\x12 NOTE  HOLIDAY IN ROME");
  const std::string right(console::key::right);
  EXPECT_EQ(agenda_line(run_calendar(away, {right, right, right}), 7),
            "\x12 NOTE  HOLIDAY IN ROME");

  // The same day as the last is the day alone; R asks the rule.
  Session same;
  run_calendar(same, {"\r", "N", "\r", "ONE DAY\r", "03051991\r"});
  EXPECT_BYTES(same.file("ZEMEVT91.FIL"), event("0305    ONE DAY"));
  Session ruled;
  run_calendar(ruled, {"\r", "N", "0800\r", "SWIM\r", "r\r", "W\r", "\r", "-M---F-\r", "\r"});
  EXPECT_FALSE(ruled.has_file("ZEMEVT91.FIL"));
  ASSERT_TRUE(rule_in(ruled, 1).has_value());
  EXPECT_EQ(rule_in(ruled, 1)->weekdays, (std::array<bool, 7>{0, 1, 0, 0, 0, 1, 0}));
}

TEST(RepeatingAppointments, EditingAnOccurrenceChangesThisOneThisAndLaterOrAll) {
  Session s;
  put_meeting(s);
  run_calendar(s, {"\r", "1\r", "T\r", "0930\r", "\r"});
  EXPECT_EQ(rule_in(s, 1), staff_meeting()) << "this one";
  EXPECT_EQ(exception_in(s, 3), (desk::Exception{1, {1991, 3, 5}, true, "0930", "STAFF MEETING"}));
  EXPECT_BYTES(s.file("ZEMEVT91.FIL"), event("03121000MOVED") + event("03050930STAFF MEETING"));

  Session all;
  put_meeting(all);
  run_calendar(all, {"\r", "1\r", "a\r", "\r", "TEAM MEETING\r"});
  desk::Rule renamed = staff_meeting();
  renamed.text = "TEAM MEETING";
  EXPECT_EQ(rule_in(all, 1), renamed) << "all";
  EXPECT_TRUE(exception_in(all, 2).has_value()) << "the exceptions stay";
  EXPECT_EQ(all.file(repeats).size(), 140u);

  Session later;
  put_meeting(later);
  later.put_file(repeats,
                 later.file(repeats) + desk::exception_record({1, {1991, 2, 26}, false, "", ""}));
  const RunResult r =
      run_calendar(later, {"\r", "1\r", "L\r", "1000\r", "\r", esc, "G", "03121991\r"});
  desk::Rule ended = staff_meeting();
  ended.end = desk::RepeatEnd::on_date;
  ended.last = {1991, 3, 4};
  EXPECT_EQ(rule_in(later, 1), ended) << "this and later";
  desk::Rule from_today = staff_meeting();
  from_today.first = {1991, 3, 5};
  from_today.time = "1000";
  EXPECT_EQ(rule_in(later, 4), from_today);
  EXPECT_EQ(exception_in(later, 3), (desk::Exception{1, {1991, 2, 26}, false, "", ""}))
      << "an earlier exception stays with the rule that ends";
  EXPECT_EQ(exception_in(later, 5), (desk::Exception{4, {1991, 3, 12}, true, "1000", "MOVED"}))
      << "a later one goes to the new rule";
  EXPECT_FALSE(exception_in(later, 2).has_value());
  EXPECT_EQ(agenda_line(r, 7), "10:00 MOVED") << "03-12 once, as the one-off";
  EXPECT_EQ(agenda_line(r, 8), "");
}

TEST(RepeatingAppointments, OnTheRulesFirstDateOnlyThisOneOrAllIsAsked) {
  Session s;
  s.set_date(1991, 2, 5);
  put_meeting(s);
  const std::string before = s.file(repeats);
  const RunResult r = run_calendar(s, {"\r", "1\r", "L\r"});
  EXPECT_NE(r.row(22).find("THIS ONE, OR ALL (T/A)? "), std::string::npos) << r.row(22);
  EXPECT_EQ(r.beeps, 1);
  run_calendar(s, {"\r", "1\r", "T\r", "\r", "\r"});
  EXPECT_BYTES(s.file(repeats), before) << "nothing changed: nothing written";
  EXPECT_BYTES(s.file("ZEMEVT91.FIL"), event("03121000MOVED"));
  const RunResult asked = run_calendar(s, {"G", "02121991\r", "\r", "D", "1\r"});
  EXPECT_NE(asked.row(22).find("THIS ONE, THIS AND LATER, OR ALL (T/L/A)? "), std::string::npos)
      << asked.row(22);
  EXPECT_EQ(asked.row(21).substr(2, 26), "NOW: \x12 09:00 STAFF MEETING");
}

TEST(RepeatingAppointments, TheNowRowSaysHowTheOccurrencesRuleRepeats) {
  const auto with = [](auto change) {
    desk::Rule rule = staff_meeting();
    change(rule);
    return rule;
  };
  struct Case {
    desk::Rule rule;
    const char* text;
  } const cases[] = {
      {staff_meeting(), "EVERY WEEK ON --T----"},
      {with([](desk::Rule& r) {
         r.interval = 2;
         r.weekdays = {false, true, false, true, false, true, false};
         r.end = desk::RepeatEnd::on_date;
         r.last = {1991, 6, 28};
       }),
       "EVERY 2 WEEKS ON -M-W-F-, UNTIL 06-28-1991"},
      {with([](desk::Rule& r) {
         r.frequency = desk::Frequency::daily;
         r.interval = 3;
         r.end = desk::RepeatEnd::after_times;
         r.times = 10;
       }),
       "EVERY 3 DAYS, 10 TIMES"},
      {with([](desk::Rule& r) { r.frequency = desk::Frequency::monthly; }),
       "EVERY MONTH ON THE 5TH"},
      {with([](desk::Rule& r) {
         r.frequency = desk::Frequency::monthly;
         r.ordinal = 1;
       }),
       "EVERY MONTH ON THE 1ST TUESDAY"},
      {with([](desk::Rule& r) {
         r.frequency = desk::Frequency::monthly;
         r.ordinal = -1;
       }),
       "EVERY MONTH ON THE LAST TUESDAY"},
      {with([](desk::Rule& r) { r.frequency = desk::Frequency::yearly; }), "EVERY YEAR ON 02-05"},
  };
  for (const Case& c : cases) {
    Session s;
    s.put_file(repeats, desk::rule_record(c.rule));
    const RunResult r = run_calendar(s, {"G", "02051991\r", "\r", "D", "1\r"});
    EXPECT_EQ(trimmed(r.row(21).substr(2, 77)),
              std::string("NOW: \x12 09:00 STAFF MEETING   ") + c.text)
        << c.text;
  }
}

TEST(RepeatingAppointments, DeletingAnOccurrenceTakesThisOneThisAndLaterOrAll) {
  struct Case {
    const char* name;
    Keys keys;
    std::optional<desk::Rule> rule;
    std::optional<desk::Exception> third;  // the record after the rule and its exception
    bool changed_kept;
    bool still_shown;
  };
  desk::Rule ended = staff_meeting();
  ended.end = desk::RepeatEnd::on_date;
  ended.last = {1991, 3, 4};
  const Case cases[] = {
      {"this one",
       {"T\r", "Y\r"},
       staff_meeting(),
       desk::Exception{1, {1991, 3, 5}, false, "", ""},
       true,
       false},
      {"this and later", {"l\r", "Y\r"}, ended, std::nullopt, true, false},
      {"all", {"A\r", "Y\r"}, std::nullopt, std::nullopt, false, false},
      {"all, but not after a Y", {"A\r", "N\r"}, staff_meeting(), std::nullopt, true, true},
      {"Esc at the question", {"A", esc}, staff_meeting(), std::nullopt, true, true},
  };
  for (const Case& c : cases) {
    Session s;
    put_meeting(s);
    const RunResult r = run_calendar(s, keys_of({"\r", "D", "1\r"}, c.keys));
    EXPECT_EQ(rule_in(s, 1), c.rule) << c.name;
    EXPECT_EQ(exception_in(s, 2).has_value(), c.changed_kept) << c.name;
    EXPECT_EQ(exception_in(s, 3), c.third) << c.name;
    EXPECT_BYTES(s.file("ZEMEVT91.FIL"), event("03121000MOVED")) << c.name << ": a one-off stays";
    EXPECT_EQ(day_page_line(r, 5).find("STAFF MEETING") != std::string::npos, c.still_shown)
        << c.name;
  }
}

TEST(RepeatingAppointments, TheRepeatsFileIsHeldWhileTheCalendarRuns) {
  Session s;
  s.put_file(repeats, desk::rule_record(staff_meeting()));
  const RunResult first = run_calendar(s, {});
  const RunResult second = [&s] {
    const testing::HeldLock held(s.dir() / repeats, true);
    return run_calendar(s, {});
  }();
  EXPECT_EQ(first.error_line, "");
  EXPECT_TRUE(second.error_line.starts_with("Permission denied in module ZEM "))
      << second.error_line;

  // A file past the bound ends the calendar at its start and is left as it is.
  const auto too_long = (desk::max_repeat_records + 1) * desk::repeat_record_length;
  std::filesystem::resize_file(s.dir() / repeats, static_cast<std::uintmax_t>(too_long));
  const RunResult past = run_calendar(s, {});
  EXPECT_TRUE(past.error_line.starts_with("Path/File access error in module ZEM "))
      << past.error_line;
  EXPECT_EQ(std::filesystem::file_size(s.dir() / repeats), static_cast<std::uintmax_t>(too_long));
  EXPECT_BYTES(s.file(repeats).substr(0, 70), desk::rule_record(staff_meeting()));
}

TEST(RepeatingAppointments, ThePrintedAgendaListsEachOccurrence) {
  Session s;
  s.put_file("ZEMEVT91.FIL", event("03051230LUNCH WITH KH"));
  s.put_file(repeats, desk::rule_record(staff_meeting()));
  run_calendar(s, {"P"});
  const std::string printed = s.printer();
  EXPECT_NE(printed.find("TUESDAY 03-05-1991\r\n"
                         "    09:00 STAFF MEETING  (REPEATS)\r\n"
                         "    12:30 LUNCH WITH KH\r\n\r\n"
                         "TUESDAY 03-12-1991\r\n"
                         "    09:00 STAFF MEETING  (REPEATS)\r\n\r\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("TUESDAY 03-26-1991\r\n"), std::string::npos);
  EXPECT_EQ(printed.find("02-26-1991"), std::string::npos);
}

}  // namespace
}  // namespace zem
