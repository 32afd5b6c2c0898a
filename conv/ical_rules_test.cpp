// Repeating appointments through iCalendar text: each RRULE form read as a rule of the calendar or
// found beyond it, the exceptions from EXDATE and the overrides, the rules written as RRULE and
// read back unchanged.
#include "conv/ical_rules.h"

#include <gtest/gtest.h>

#include "conv/ical_repeat.h"

namespace conv {
namespace {

// A fixed zone two hours east of UTC.
DateTime two_hours_east(const DateTime& utc) {
  DateTime local = utc;
  local.time.hour += 2;
  if (local.time.hour >= 24) local.time.hour -= 24, local.date = next_day(local.date);
  return local;
}

std::string calendar_of(std::initializer_list<std::initializer_list<std::string_view>> events) {
  std::string text = "BEGIN:VCALENDAR\r\n";
  for (const auto& lines : events) {
    text += "BEGIN:VEVENT\r\n";
    for (std::string_view line : lines) text.append(line).append("\r\n");
    text += "END:VEVENT\r\n";
  }
  return text + "END:VCALENDAR\r\n";
}

// The one event of the text.
ImportedEvent read_one(const std::string& text) {
  const IcalEvents read = events_from_ical(text, two_hours_east, 2026);
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.events.size(), 1u);
  return read.events.empty() ? ImportedEvent{} : read.events[0];
}

// The one event of a calendar whose event has the lines and the summary "Meeting".
ImportedEvent read_meeting(const std::vector<std::string_view>& lines) {
  std::string text = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n";
  for (std::string_view line : lines) text.append(line).append("\r\n");
  return read_one(text + "SUMMARY:Meeting\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
}

// A rule in one line: "20260302 0900 W/2 -M-W--- 0 until 20260601", "----" for a whole day.
std::string described(const desk::Rule& rule) {
  const auto date = [](const console::Date& day) { return date_value(day); };
  std::string days;
  for (int day = 0; day < 7; ++day) days += rule.weekdays[day] ? "SMTWTFS"[day] : '-';
  std::string text = date(rule.first) + " " + (rule.time.empty() ? "----" : rule.time) + " " +
                     "DWMY"[static_cast<int>(rule.frequency)] + "/" +
                     std::to_string(rule.interval) + " " + days + " " +
                     std::to_string(rule.ordinal);
  if (rule.end == desk::RepeatEnd::on_date) text += " until " + date(rule.last);
  if (rule.end == desk::RepeatEnd::after_times) text += " times " + std::to_string(rule.times);
  return text + " " + rule.text;
}

std::string described(const desk::Exception& exception) {
  return std::string(exception.changed ? "C " : "X ") + date_value(exception.date) +
         (exception.changed
              ? " " + (exception.time.empty() ? "----" : exception.time) + " " + exception.text
              : "");
}

TEST(IcalRules, EachRruleFormIsReadAsARuleOfTheCalendar) {
  struct Case {
    std::vector<std::string_view> lines;
    std::string rule;
  };
  const Case cases[] = {
      {{"DTSTART:20260302T090000", "RRULE:FREQ=DAILY;INTERVAL=3"},
       "20260302 0900 D/3 ------- 0 Meeting"},
      {{"DTSTART:20260302T090000", "RRULE:FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20260601T235959Z"},
       "20260302 0900 W/1 -M-W--- 0 until 20260601 Meeting"},
      {{"DTSTART:20260302T090000", "RRULE:FREQ=WEEKLY;UNTIL=20260601T050000Z"},
       "20260302 0900 W/1 -M----- 0 until 20260531 Meeting"},
      {{"DTSTART;VALUE=DATE:20260305", "RRULE:FREQ=WEEKLY;INTERVAL=2;UNTIL=20260601"},
       "20260305 ---- W/2 ----T-- 0 until 20260601 Meeting"},
      {{"DTSTART:20260310T180000", "RRULE:FREQ=MONTHLY;BYDAY=2TU;COUNT=5"},
       "20260310 1800 M/1 --T---- 2 times 5 Meeting"},
      {{"DTSTART:20260327T180000", "RRULE:FREQ=MONTHLY;INTERVAL=3;BYDAY=-1FR"},
       "20260327 1800 M/3 -----F- -1 Meeting"},
      {{"DTSTART;VALUE=DATE:20260131", "RRULE:FREQ=MONTHLY;BYMONTHDAY=31"},
       "20260131 ---- M/1 ------- 0 Meeting"},
      {{"DTSTART;VALUE=DATE:20240229", "RRULE:FREQ=YEARLY;BYMONTH=2"},
       "20240229 ---- Y/1 ------- 0 Meeting"},
      {{"DTSTART;VALUE=DATE:20260423", "RRULE:FREQ=YEARLY;INTERVAL=2;BYMONTH=4;BYMONTHDAY=23"},
       "20260423 ---- Y/2 ------- 0 Meeting"},
      // Every weekday is a weekly rule on five days.
      {{"DTSTART:20260302T083000", "RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR"},
       "20260302 0830 W/1 -MTWTF- 0 Meeting"},
      // The wall time of a UTC start, on its local day.
      {{"DTSTART:20260302T230000Z", "RRULE:FREQ=WEEKLY"}, "20260303 0100 W/1 --T---- 0 Meeting"},
      {{"DTSTART:20260302T230000Z", "RRULE:FREQ=WEEKLY;BYDAY=MO,SA"},
       "20260303 0100 W/1 S-T---- 0 Meeting"},
      {{"DTSTART;TZID=Europe/Berlin:20260302T090000", "RRULE:FREQ=WEEKLY;WKST=MO"},
       "20260302 0900 W/1 -M----- 0 Meeting"},
      {{"DTSTART:20260303T090000", "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,SU;WKST=SU"},
       "20260303 0900 W/2 S-T---- 0 Meeting"},
      // Days away: whole days up to the day before DTEND.
      {{"DTSTART;VALUE=DATE:20260720", "DTEND;VALUE=DATE:20260725"},
       "20260720 ---- D/1 ------- 0 until 20260724 Meeting"},
  };
  for (const Case& row : cases) {
    const ImportedEvent event = read_meeting(row.lines);
    const std::string name = ::testing::PrintToString(row.lines);
    ASSERT_TRUE(event.rule) << name;
    EXPECT_EQ(event.rule->not_held, "") << name;
    ASSERT_TRUE(event.rule->appointment) << name;
    EXPECT_EQ(described(event.rule->appointment->rule), row.rule) << name;
    EXPECT_TRUE(event.rule->one_offs.empty()) << name;
  }
}

TEST(IcalRules, ATimedEventThatSpansDaysKeepsItsStartAlone) {
  const ImportedEvent event = read_one(
      calendar_of({{"DTSTART:20260720T090000", "DTEND:20260723T170000", "SUMMARY:Conference"}}));
  EXPECT_FALSE(event.rule);
  EXPECT_EQ(event.date, (console::Date{2026, 7, 20}));
}

TEST(IcalRules, ExdatesAndOverridesBecomeTheExceptionsOfTheRule) {
  const std::string text = calendar_of({
      {"UID:team", "DTSTART:20260302T090000", "RRULE:FREQ=WEEKLY;COUNT=10",
       "EXDATE:20260309T090000,20260316T090000", "EXDATE:20260317T090000", "SUMMARY:Team"},
      // The same day later, with another text.
      {"UID:team", "RECURRENCE-ID:20260323T090000", "DTSTART:20260323T140000",
       "SUMMARY:Team (moved to the afternoon)"},
      // To another day: that occurrence goes, a one-off stands on the new day.
      {"UID:team", "RECURRENCE-ID:20260330T090000", "DTSTART:20260401T090000", "SUMMARY:Team"},
      {"UID:team", "RECURRENCE-ID:20260406T090000", "DTSTART:20260406T090000", "STATUS:CANCELLED"},
      // An override stands though EXDATE names its occurrence too.
      {"UID:team", "RECURRENCE-ID:20260316T090000", "DTSTART:20260316T100000"},
      {"UID:other", "RECURRENCE-ID:20260302T090000", "DTSTART:20260302T090000",
       "SUMMARY:Lone override"},
      {"RECURRENCE-ID:20260302T090000", "DTSTART:20260302T100000", "SUMMARY:No UID"},
      {"DTSTART:20260302T090000", "RRULE:FREQ=DAILY", "SUMMARY:Daily without a UID"},
  });
  const IcalEvents read = events_from_ical(text, two_hours_east, 2026);
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.events.size(), 4u) << "the overrides of the rule are read with it";
  // An override of no rule of the file, or without a UID, is an event of its own.
  EXPECT_EQ(read.events[1].summary, "Lone override");
  EXPECT_FALSE(read.events[1].rule);
  EXPECT_EQ(read.events[2].summary, "No UID");
  EXPECT_FALSE(read.events[2].rule);
  ASSERT_TRUE(read.events[3].rule && read.events[3].rule->appointment);
  EXPECT_TRUE(read.events[3].rule->appointment->exceptions.empty());
  ASSERT_TRUE(read.events[0].rule && read.events[0].rule->appointment);
  const RepeatingAppointment& team = *read.events[0].rule->appointment;
  EXPECT_EQ(described(team.rule), "20260302 0900 W/1 -M----- 0 times 10 Team");
  std::vector<std::string> exceptions;
  for (const desk::Exception& exception : team.exceptions) {
    exceptions.push_back(described(exception));
  }
  // The EXDATE of a Tuesday is no occurrence and is passed over.
  EXPECT_EQ(exceptions, (std::vector<std::string>{"X 20260309", "C 20260316 1000 Team",
                                                  "C 20260323 1400 Team (moved to the afternoon)",
                                                  "X 20260330", "X 20260406"}));
  ASSERT_EQ(read.events[0].rule->one_offs.size(), 1u);
  const Appointment& moved = read.events[0].rule->one_offs[0];
  EXPECT_EQ(moved.date, (console::Date{2026, 4, 1}));
  EXPECT_EQ(moved.time, (TimeOfDay{9, 0}));
  EXPECT_EQ(moved.text, "Team");
}

TEST(IcalRules, ARuleTheCalendarCannotHoldGivesTheOccurrencesOfTwoYears) {
  struct Case {
    std::vector<std::string_view> lines;
    std::string not_held;
    std::vector<std::string> first;  // the first occurrences, "YYYYMMDD HHMM"
    std::size_t count;
  };
  const Case cases[] = {
      {{"DTSTART:20260302T090000", "RRULE:FREQ=MONTHLY;BYDAY=MO;BYSETPOS=-1"},
       "BYSETPOS",
       {"20260302 0900", "20260330 0900", "20260427 0900"},
       23},
      {{"DTSTART:20261230T090000", "RRULE:FREQ=DAILY;BYHOUR=9,17;COUNT=5"},
       "BYHOUR",
       {"20261230 0900", "20261230 1700", "20261231 0900"},
       5},
      {{"DTSTART:20251201T090000", "RDATE:20260105T090000,20280105T090000"},
       "RDATE",
       {"20260105 0900"},
       1},
      {{"DTSTART;VALUE=DATE:20260101", "RRULE:FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO"},
       "BYWEEKNO",
       {"20260101 ----", "20270104 ----"},
       2},
      {{"DTSTART;VALUE=DATE:20260101", "RRULE:FREQ=YEARLY;BYYEARDAY=1,-1"},
       "BYYEARDAY",
       {"20260101 ----", "20261231 ----", "20270101 ----"},
       4},
      {{"DTSTART;VALUE=DATE:20260101", "RRULE:FREQ=MONTHLY;BYMONTHDAY=1,15;COUNT=4"},
       "several BYMONTHDAY",
       {"20260101 ----", "20260115 ----", "20260201 ----"},
       4},
      {{"DTSTART;VALUE=DATE:20260105", "RRULE:FREQ=MONTHLY;BYDAY=MO;COUNT=6", "EXDATE:20260112"},
       "BYDAY=MO",
       {"20260105 ----", "20260119 ----", "20260126 ----"},
       5},
      // Weeks from Monday put a Sunday in another week than the calendar's.
      {{"DTSTART;VALUE=DATE:20261229", "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,SU;COUNT=4"},
       "WKST=MO",
       {"20261229 ----", "20270103 ----", "20270112 ----", "20270117 ----"},
       4},
      {{"DTSTART:20260131T230000Z", "RRULE:FREQ=MONTHLY;BYMONTHDAY=31;COUNT=3"},
       "a UTC time on another local day",
       {"20260201 0100", "20260401 0100", "20260601 0100"},
       3},
      {{"DTSTART;VALUE=DATE:20260105", "RRULE:FREQ=MONTHLY;BYDAY=5MO"},
       "BYDAY=5MO",
       {"20260105 ----", "20260330 ----", "20260629 ----"},
       9},
  };
  for (const Case& row : cases) {
    const ImportedEvent event = read_meeting(row.lines);
    const std::string name = ::testing::PrintToString(row.lines);
    ASSERT_TRUE(event.rule) << name;
    EXPECT_FALSE(event.rule->appointment) << name;
    EXPECT_EQ(event.rule->not_held, row.not_held) << name;
    std::vector<std::string> first;
    for (const Appointment& one_off : event.rule->one_offs) {
      if (first.size() == row.first.size()) break;
      char time[8] = "----";
      if (one_off.time)
        std::snprintf(time, sizeof time, "%02d%02d", one_off.time->hour, one_off.time->minute);
      first.push_back(date_value(one_off.date) + " " + time);
    }
    EXPECT_EQ(first, row.first) << name;
    EXPECT_EQ(event.rule->one_offs.size(), row.count) << name;
  }
}

desk::Rule rule_of(console::Date first, std::string time, desk::Frequency frequency, int interval,
                   std::string_view weekdays = "-------", int ordinal = 0) {
  desk::Rule rule;
  rule.first = first;
  rule.time = std::move(time);
  rule.text = "Course; room 2, Müller";
  rule.frequency = frequency;
  rule.interval = interval;
  for (std::size_t day = 0; day < 7; ++day) rule.weekdays[day] = weekdays[day] != '-';
  rule.ordinal = ordinal;
  return rule;
}

desk::Rule ending_on(desk::Rule rule, console::Date last) {
  rule.end = desk::RepeatEnd::on_date;
  rule.last = last;
  return rule;
}

desk::Rule ending_after(desk::Rule rule, std::int64_t times) {
  rule.end = desk::RepeatEnd::after_times;
  rule.times = times;
  return rule;
}

TEST(IcalRules, EachRuleIsWrittenAsItsRruleAndReadBackUnchanged) {
  using desk::Frequency;
  struct Case {
    desk::Rule rule;
    std::string rrule;
  };
  const Case cases[] = {
      {rule_of({2026, 3, 2}, "0900", Frequency::daily, 1), "FREQ=DAILY"},
      {ending_after(rule_of({2026, 3, 2}, "", Frequency::daily, 3), 12),
       "FREQ=DAILY;INTERVAL=3;COUNT=12"},
      {rule_of({2026, 3, 3}, "1800", Frequency::weekly, 2, "S-T----"),
       "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,TU;WKST=SU"},
      {ending_on(rule_of({2026, 3, 2}, "0800", Frequency::weekly, 1, "-MTWTF-"), {2026, 6, 30}),
       "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;UNTIL=20260630T235900"},
      {rule_of({2026, 1, 31}, "", Frequency::monthly, 1), "FREQ=MONTHLY"},
      {rule_of({2026, 3, 10}, "1900", Frequency::monthly, 1, "--T----", 2),
       "FREQ=MONTHLY;BYDAY=2TU"},
      {ending_on(rule_of({2026, 3, 27}, "", Frequency::monthly, 2, "-----F-", -1), {2027, 3, 26}),
       "FREQ=MONTHLY;INTERVAL=2;BYDAY=-1FR;UNTIL=20270326"},
      {rule_of({2024, 2, 29}, "", Frequency::yearly, 1), "FREQ=YEARLY"},
      {ending_after(rule_of({2026, 4, 23}, "1200", Frequency::yearly, 5), 3),
       "FREQ=YEARLY;INTERVAL=5;COUNT=3"},
      {ending_on(rule_of({2026, 7, 20}, "", Frequency::daily, 1), {2026, 7, 24}),
       "FREQ=DAILY;UNTIL=20260724"},
  };
  for (const Case& row : cases) {
    const std::string name = described(row.rule);
    EXPECT_EQ(rrule_value(row.rule), row.rrule) << name;
    DeskCalendar desk;
    desk.repeating.push_back({row.rule, {}});
    const IcalEvents read =
        events_from_ical(calendar_as_ical(desk, "20260101T000000Z"), two_hours_east, 2026);
    ASSERT_EQ(read.error, "") << name;
    ASSERT_EQ(read.events.size(), 1u) << name;
    ASSERT_TRUE(read.events[0].rule && read.events[0].rule->appointment) << name;
    EXPECT_EQ(described(read.events[0].rule->appointment->rule), name);
  }
}

TEST(IcalRules, ExceptionsAreWrittenAsExdateAndOverridesAndReadBack) {
  RepeatingAppointment team{rule_of({2026, 3, 2}, "0900", desk::Frequency::weekly, 1, "-M-----"),
                            {{0, {2026, 3, 9}, false, "", ""},
                             {0, {2026, 3, 16}, true, "1400", "Team, afternoon"},
                             {0, {2026, 3, 23}, true, "", "Team all day"}}};
  const std::vector<std::string> lines =
      rule_as_vevents(team, "rule-1@zem-desk", "20260101T000000Z");
  const std::vector<std::string> expected = {
      "BEGIN:VEVENT",
      "UID:rule-1@zem-desk",
      "DTSTAMP:20260101T000000Z",
      "DTSTART:20260302T090000",
      "DTEND:20260302T100000",
      "RRULE:FREQ=WEEKLY;BYDAY=MO",
      "EXDATE:20260309T090000",
      "EXDATE:20260316T090000",
      "EXDATE:20260323T090000",
      "SUMMARY:Course\\; room 2\\, Müller",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:rule-1@zem-desk",
      "DTSTAMP:20260101T000000Z",
      "RECURRENCE-ID:20260316T090000",
      "DTSTART:20260316T140000",
      "DTEND:20260316T150000",
      "SUMMARY:Team\\, afternoon",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:rule-1@zem-desk",
      "DTSTAMP:20260101T000000Z",
      "RECURRENCE-ID:20260323T090000",
      "DTSTART;VALUE=DATE:20260323",
      "DTEND;VALUE=DATE:20260324",
      "SUMMARY:Team all day",
      "END:VEVENT",
  };
  EXPECT_EQ(lines, expected);

  DeskCalendar desk;
  desk.repeating.push_back(team);
  const IcalEvents read =
      events_from_ical(calendar_as_ical(desk, "20260101T000000Z"), two_hours_east, 2026);
  ASSERT_EQ(read.events.size(), 1u);
  ASSERT_TRUE(read.events[0].rule && read.events[0].rule->appointment);
  EXPECT_EQ(read.events[0].rule->appointment->exceptions, team.exceptions);
  EXPECT_TRUE(read.events[0].rule->one_offs.empty());
}

}  // namespace
}  // namespace conv
