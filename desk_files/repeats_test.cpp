// The repeating appointments' file: the dates of every kind of rule and their edge days, the
// exceptions taken off them, the records both ways, damaged and free records, the bound on the
// file's length, the lock and a failing write.
#include "desk_files/repeats.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "console/dates.h"
#include "console/error.h"
#include "console/fault_injection.h"
#include "console/record_file.h"
#include "console/testing/power_cut.h"
#include "console/testing/records.h"
#include "console/testing/session.h"
#include "desk_files/desk_testing.h"

namespace desk {
namespace {

using console::testing::code;
using console::testing::error_of;
using console::testing::no_error;
using console::testing::padded;

using RepeatsTest = console::testing::LayerFixture;

// The weekdays of a rule from their letters, Sunday first: "-M-W---".
std::array<bool, 7> days(std::string_view letters) {
  std::array<bool, 7> weekdays{};
  for (std::size_t day = 0; day < 7; ++day) weekdays[day] = letters[day] != '-';
  return weekdays;
}

Rule rule_of(Frequency frequency, int interval, Date first) {
  Rule rule;
  rule.first = first;
  rule.frequency = frequency;
  rule.interval = interval;
  return rule;
}
Rule daily(int interval, Date first) {
  return rule_of(Frequency::daily, interval, first);
}
Rule weekly(int interval, std::string_view letters, Date first) {
  Rule rule = rule_of(Frequency::weekly, interval, first);
  rule.weekdays = days(letters);
  return rule;
}
Rule monthly(int interval, Date first) {
  return rule_of(Frequency::monthly, interval, first);
}
Rule monthly_on(int interval, int ordinal, std::string_view letters, Date first) {
  Rule rule = rule_of(Frequency::monthly, interval, first);
  rule.ordinal = ordinal;
  rule.weekdays = days(letters);
  return rule;
}
Rule yearly(int interval, Date first) {
  return rule_of(Frequency::yearly, interval, first);
}
Rule until(Rule rule, Date last) {
  rule.end = RepeatEnd::on_date;
  rule.last = last;
  return rule;
}
Rule times(Rule rule, std::int64_t count) {
  rule.end = RepeatEnd::after_times;
  rule.times = count;
  return rule;
}

std::string dates_text(const std::vector<Date>& dates) {
  std::string text;
  for (const Date& date : dates) {
    if (!text.empty()) text += ' ';
    text += std::to_string(date.year) + '-' + std::to_string(date.month) + '-' +
            std::to_string(date.day);
  }
  return text;
}

TEST(RuleDates, EveryKindOfRuleOnItsEdgeDays) {
  const struct Case {
    const char* name;
    Rule rule;
    Date from, to;
    const char* dates;
  } cases[] = {
      {"every third day",
       daily(3, {2027, 1, 1}),
       {2027, 1, 1},
       {2027, 1, 12},
       "2027-1-1 2027-1-4 2027-1-7 2027-1-10"},
      {"from a day between two occurrences",
       daily(3, {2027, 1, 1}),
       {2027, 1, 5},
       {2027, 1, 12},
       "2027-1-7 2027-1-10"},
      {"nothing before the first date",
       daily(1, {2027, 1, 3}),
       {2026, 12, 30},
       {2027, 1, 4},
       "2027-1-3 2027-1-4"},
      {"every second week on Monday and Wednesday",
       weekly(2, "-M-W---", {2027, 1, 4}),
       {2027, 1, 1},
       {2027, 2, 3},
       "2027-1-4 2027-1-6 2027-1-18 2027-1-20 2027-2-1 2027-2-3"},
      {"the first week's days before the first date left out",
       weekly(1, "-M-W-F-", {2027, 1, 6}),
       {2027, 1, 1},
       {2027, 1, 11},
       "2027-1-6 2027-1-8 2027-1-11"},
      {"a first date on no listed weekday still counts",
       weekly(1, "--T-T--", {2027, 1, 8}),
       {2027, 1, 1},
       {2027, 1, 15},
       "2027-1-8 2027-1-12 2027-1-14"},
      {"a weekly rule naming no day falls on the first date's",
       weekly(1, "-------", {2027, 1, 8}),
       {2027, 1, 1},
       {2027, 1, 22},
       "2027-1-8 2027-1-15 2027-1-22"},
      {"every third week across the year's end",
       weekly(3, "-----F-", {2027, 12, 17}),
       {2027, 12, 1},
       {2028, 1, 31},
       "2027-12-17 2028-1-7 2028-1-28"},
      {"the 31st, skipped in short months",
       monthly(1, {2027, 1, 31}),
       {2027, 1, 1},
       {2027, 8, 31},
       "2027-1-31 2027-3-31 2027-5-31 2027-7-31 2027-8-31"},
      {"the 29th, skipped in a common February",
       monthly(1, {2027, 1, 29}),
       {2027, 1, 1},
       {2028, 3, 1},
       "2027-1-29 2027-3-29 2027-4-29 2027-5-29 2027-6-29 2027-7-29 2027-8-29 "
       "2027-9-29 2027-10-29 2027-11-29 2027-12-29 2028-1-29 2028-2-29"},
      {"every fifth month across the year's end",
       monthly(5, {2027, 10, 15}),
       {2028, 1, 1},
       {2029, 1, 31},
       "2028-3-15 2028-8-15 2029-1-15"},
      {"the last Friday",
       monthly_on(1, -1, "-----F-", {2027, 1, 29}),
       {2027, 1, 1},
       {2027, 4, 30},
       "2027-1-29 2027-2-26 2027-3-26 2027-4-30"},
      {"the fourth Thursday of every twelfth month",
       monthly_on(12, 4, "----T--", {2026, 11, 26}),
       {2026, 1, 1},
       {2028, 12, 31},
       "2026-11-26 2027-11-25 2028-11-23"},
      {"a first date that is not the second Tuesday",
       monthly_on(1, 2, "--T----", {2027, 1, 10}),
       {2027, 1, 1},
       {2027, 2, 28},
       "2027-1-10 2027-1-12 2027-2-9"},
      {"29 February in leap years alone",
       yearly(1, {2024, 2, 29}),
       {2024, 1, 1},
       {2033, 12, 31},
       "2024-2-29 2028-2-29 2032-2-29"},
      {"29 February past a century's common year",
       yearly(1, {2096, 2, 29}),
       {2096, 1, 1},
       {2104, 12, 31},
       "2096-2-29 2104-2-29"},
      {"every second year",
       yearly(2, {2027, 6, 1}),
       {2027, 1, 1},
       {2032, 12, 31},
       "2027-6-1 2029-6-1 2031-6-1"},
      {"until a day it falls on",
       until(daily(3, {2027, 1, 1}), {2027, 1, 10}),
       {2027, 1, 1},
       {2027, 12, 31},
       "2027-1-1 2027-1-4 2027-1-7 2027-1-10"},
      {"until a day between",
       until(daily(3, {2027, 1, 1}), {2027, 1, 9}),
       {2027, 1, 1},
       {2027, 12, 31},
       "2027-1-1 2027-1-4 2027-1-7"},
      {"until a day before the first date",
       until(daily(1, {2027, 1, 5}), {2027, 1, 1}),
       {2027, 1, 1},
       {2027, 12, 31},
       "2027-1-5"},
      {"three times, the first date one",
       times(weekly(1, "--T-T--", {2027, 1, 8}), 3),
       {2027, 1, 1},
       {2027, 12, 31},
       "2027-1-8 2027-1-12 2027-1-14"},
      {"four times, skipped days not counted",
       times(monthly(1, {2027, 1, 31}), 4),
       {2027, 1, 1},
       {2027, 12, 31},
       "2027-1-31 2027-3-31 2027-5-31 2027-7-31"},
      {"twice on 29 February",
       times(yearly(1, {2024, 2, 29}), 2),
       {2024, 1, 1},
       {2040, 12, 31},
       "2024-2-29 2028-2-29"},
      {"ten times every second week, seen from the end",
       times(weekly(2, "-M-W---", {2027, 1, 4}), 10),
       {2027, 2, 14},
       {2027, 12, 31},
       "2027-2-15 2027-2-17 2027-3-1 2027-3-3"},
      {"once",
       times(monthly_on(1, -1, "-----F-", {2027, 1, 29}), 1),
       {2027, 1, 1},
       {2027, 12, 31},
       "2027-1-29"},
      {"the far future",
       daily(1, {1900, 1, 1}),
       {9999, 12, 29},
       {9999, 12, 31},
       "9999-12-29 9999-12-30 9999-12-31"},
      {"Sundays of the calendar's last month",
       weekly(1, "S------", {1900, 1, 7}),
       {9999, 12, 1},
       {9999, 12, 31},
       "9999-12-5 9999-12-12 9999-12-19 9999-12-26"},
      {"more times than the calendar has days",
       times(daily(1, {1900, 1, 1}), 99'999'999),
       {9999, 12, 31},
       {9999, 12, 31},
       "9999-12-31"},
      // 7 months of 31 days a year: 14,000 times are 2,000 years' worth, the 14,001st 4000-01-31.
      {"the 31st, counted over whole 400-year cycles",
       times(monthly(1, {2000, 1, 31}), 14'001),
       {3999, 12, 1},
       {4000, 12, 31},
       "3999-12-31 4000-1-31"},
      // 4,800 months less the 303 common Februaries of 400 years: 4,497 times.
      {"the 29th, counted over whole 400-year cycles",
       times(monthly(1, {2000, 1, 29}), 4'498),
       {2399, 12, 1},
       {2400, 12, 31},
       "2399-12-29 2400-1-29"},
      {"29 February every third year, counted over cycles",
       times(yearly(3, {2000, 2, 29}), 9),
       {2000, 1, 1},
       {2400, 12, 31},
       "2000-2-29 2012-2-29 2024-2-29 2036-2-29 2048-2-29 2060-2-29 2072-2-29 2084-2-29 "
       "2096-2-29"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dates_text(rule_dates(c.rule, c.from, c.to)), c.dates) << c.name;
  }
}

// Whether the rule names the day, read straight from what each kind of rule means.
bool names_day(const Rule& rule, const Date& date) {
  const std::int64_t day = day_number(date);
  const std::int64_t first = day_number(rule.first);
  const int weekday = console::weekday(date);
  switch (rule.frequency) {
    case Frequency::daily:
      return (day - first) % rule.interval == 0;
    case Frequency::weekly: {
      const std::int64_t weeks = (day - weekday - (first - console::weekday(rule.first))) / 7;
      const bool none = std::count(rule.weekdays.begin(), rule.weekdays.end(), true) == 0;
      return weeks % rule.interval == 0 &&
             (none ? weekday == console::weekday(rule.first) : rule.weekdays[weekday]);
    }
    case Frequency::monthly: {
      const int months = (date.year - rule.first.year) * 12 + date.month - rule.first.month;
      if (months % rule.interval != 0) return false;
      if (rule.ordinal == 0) return date.day == rule.first.day;
      const bool last = date.day + 7 > console::days_in_month(date.year, date.month);
      return rule.weekdays[weekday] &&
             (rule.ordinal < 0 ? last : (date.day - 1) / 7 + 1 == rule.ordinal);
    }
    case Frequency::yearly:
      return (date.year - rule.first.year) % rule.interval == 0 && date.month == rule.first.month &&
             date.day == rule.first.day;
  }
  return false;
}

// The rule's dates up to `to`, found by trying every day from the first date on.
std::vector<Date> dates_day_by_day(const Rule& rule, const Date& to) {
  std::vector<Date> dates;
  for (std::int64_t day = day_number(rule.first); day <= day_number(to); ++day) {
    const Date date = date_of_day_number(day);
    if (rule.end == RepeatEnd::on_date && date > rule.last && !dates.empty()) break;
    if (dates.empty() || names_day(rule, date)) dates.push_back(date);
    if (rule.end == RepeatEnd::after_times && std::ssize(dates) == rule.times) break;
  }
  return dates;
}

// Rules of every kind, on first dates near the ends of months and years, with every end.
std::vector<Rule> rules_to_compare() {
  const Date firsts[] = {{2023, 1, 31}, {2023, 12, 30}, {2024, 2, 29}, {2024, 3, 15}};
  std::vector<Rule> kinds;
  for (const Date& first : firsts) {
    for (const int interval : {1, 2, 3, 7}) {
      kinds.push_back(daily(interval, first));
      kinds.push_back(weekly(interval, "-M---FS", first));
      kinds.push_back(monthly(interval, first));
      kinds.push_back(monthly_on(interval, 1, "S------", first));
      kinds.push_back(monthly_on(interval, 4, "---W---", first));
      kinds.push_back(monthly_on(interval, -1, "-----F-", first));
      kinds.push_back(yearly(interval, first));
    }
  }
  std::vector<Rule> rules;
  for (const Rule& rule : kinds) {
    rules.push_back(rule);
    rules.push_back(until(rule, {2029, 2, 28}));
    rules.push_back(times(rule, 5));
    rules.push_back(times(rule, 40));
  }
  return rules;
}

TEST(RuleDates, AsFoundByTryingEveryDay) {
  const Date windows[][2] = {{{2023, 1, 1}, {2036, 12, 31}},
                             {{2024, 2, 1}, {2024, 2, 29}},
                             {{2028, 12, 20}, {2029, 3, 5}}};
  for (const Rule& rule : rules_to_compare()) {
    const std::vector<Date> all = dates_day_by_day(rule, {2036, 12, 31});
    for (const auto& [from, to] : windows) {
      std::vector<Date> expected;
      std::copy_if(all.begin(), all.end(), std::back_inserter(expected),
                   [&](const Date& date) { return date >= from && date <= to; });
      EXPECT_EQ(dates_text(rule_dates(rule, from, to)), dates_text(expected))
          << rule_record(rule) << " from " << dates_text({from});
    }
  }
}

TEST(RuleDates, DayNumbersFollowTheCalendar) {
  const Date dates[] = {{1, 1, 1}, {1900, 2, 28}, {2000, 2, 29}, {2027, 12, 31}, {9999, 12, 31}};
  for (const Date& date : dates) {
    EXPECT_EQ(date_of_day_number(day_number(date)), date) << dates_text({date});
    EXPECT_EQ(date_of_day_number(day_number(date) + 1) > date, true);
  }
  EXPECT_EQ(day_number({2000, 3, 1}) - day_number({2000, 2, 28}), 2);
  EXPECT_EQ(day_number({1900, 3, 1}) - day_number({1900, 2, 28}), 1);
  EXPECT_EQ(day_number({2028, 1, 1}) - day_number({2027, 1, 1}), 365);
}

TEST(RuleDates, ThisAndLaterEndsTheRuleTheDayBefore) {
  const Rule weekly_meeting = weekly(1, "-M-----", {2027, 1, 4});
  const auto ended = rule_ended_before(weekly_meeting, {2027, 1, 18});
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->end, RepeatEnd::on_date);
  EXPECT_EQ(ended->last, (Date{2027, 1, 17}));
  EXPECT_EQ(dates_text(rule_dates(*ended, {2027, 1, 1}, {2027, 12, 31})), "2027-1-4 2027-1-11");
  EXPECT_FALSE(rule_ended_before(weekly_meeting, {2027, 1, 4})) << "no occurrence left";
  const Rule three_times = times(weekly_meeting, 3);
  EXPECT_EQ(rule_ended_before(three_times, {2027, 3, 1}), three_times)
      << "a rule that ends before the day is kept as it is";
}

TEST(Occurrences, ExceptionsTakeTheirOccurrenceAwayAndTheRestComeInDateOrder) {
  RepeatsFile file;
  Rule meeting = weekly(1, "-M-----", {2027, 1, 4});
  meeting.text = "MEETING";
  Rule rent = monthly(1, {2027, 1, 5});
  rent.text = "RENT";
  file.rules = {{3, meeting}, {5, rent}};
  file.exceptions = {{1, {3, {2027, 1, 11}, false, "", ""}},
                     {2, {3, {2027, 1, 18}, true, "1000", "MEETING LATE"}},
                     {4, {5, {2027, 1, 4}, false, "", ""}}};  // a day the rent does not fall on
  const auto occurrences = occurrences_between(file, {2027, 1, 1}, {2027, 2, 5});
  std::string seen;
  for (const Occurrence& occurrence : occurrences) {
    seen += dates_text({occurrence.date}) + " " + occurrence.rule->rule.text + "; ";
  }
  EXPECT_EQ(seen,
            "2027-1-4 MEETING; 2027-1-5 RENT; 2027-1-25 MEETING; 2027-2-1 MEETING; "
            "2027-2-5 RENT; ");
}

TEST(Occurrences, OnOneDayInTheOrderOfTheFile) {
  RepeatsFile file;
  file.rules = {{7, daily(1, {2027, 1, 1})}, {2, weekly(1, "-----F-", {2027, 1, 1})}};
  const auto occurrences = occurrences_between(file, {2027, 1, 1}, {2027, 1, 1});
  ASSERT_EQ(occurrences.size(), 2u);
  EXPECT_EQ(occurrences[0].rule->record, 7);
  EXPECT_EQ(occurrences[1].rule->record, 2);
}

// The fixture records, field by field.
const std::string meeting_record = std::string("R") + "20270104" + "1230" +
                                   padded("TEAM MEETING", 27) + "W" + "002" + "-M-W---" + "  " +
                                   "K" + "00000010" + "      " + "  ";
const std::string last_friday_record = std::string("R") + "20270129" + "    " +
                                       padded("PAYDAY", 27) + "M" + "001" + "-----F-" + "-1" + "U" +
                                       "20271231" + "      " + "  ";
const std::string taken_away_record =
    std::string("X") + "20270118" + std::string(53, ' ') + "000001" + "  ";
const std::string changed_record = std::string("C") + "20270120" + "1400" +
                                   padded("MEETING MOVED", 27) + std::string(22, ' ') + "000001" +
                                   "  ";
const std::string free_repeat(repeat_record_length, ' ');

Rule team_meeting() {
  Rule rule = times(weekly(2, "-M-W---", {2027, 1, 4}), 10);
  rule.time = "1230";
  rule.text = "TEAM MEETING";
  return rule;
}
Rule payday() {
  Rule rule = until(monthly_on(1, -1, "-----F-", {2027, 1, 29}), {2027, 12, 31});
  rule.text = "PAYDAY";
  return rule;
}
const Exception taken_away{1, {2027, 1, 18}, false, "", ""};
const Exception changed{1, {2027, 1, 20}, true, "1400", "MEETING MOVED"};

TEST(RepeatRecord, RulesAndExceptionsByteForByteAndBack) {
  ASSERT_EQ(meeting_record.size(), 70u);
  EXPECT_BYTES(rule_record(team_meeting()), meeting_record);
  EXPECT_BYTES(rule_record(payday()), last_friday_record);
  EXPECT_BYTES(exception_record(taken_away), taken_away_record);
  EXPECT_BYTES(exception_record(changed), changed_record);
  EXPECT_EQ(read_repeat_record(meeting_record).rule, team_meeting());
  EXPECT_EQ(read_repeat_record(last_friday_record).rule, payday());
  EXPECT_EQ(read_repeat_record(taken_away_record).exception, taken_away);
  EXPECT_EQ(read_repeat_record(changed_record).exception, changed);
  Rule long_text = daily(1, {2027, 1, 1});
  long_text.text = std::string(30, 'X');
  EXPECT_EQ(read_repeat_record(rule_record(long_text)).rule->text, std::string(27, 'X'));
  Rule yearly_rule = yearly(1, {2027, 6, 1});
  yearly_rule.weekdays = days("SMTWTFS");
  EXPECT_EQ(rule_record(yearly_rule).substr(44, 9), "-------  ")
      << "weekdays are kept for weekly and monthly rules alone";
}

// A record with the bytes from a 0-based offset on replaced.
std::string with(std::string record, std::size_t offset, std::string_view bytes) {
  return record.replace(offset, bytes.size(), bytes);
}

TEST(RepeatRecord, FreeAndDamagedRecordsHoldNothing) {
  const struct Case {
    const char* name;
    std::string record;
  } cases[] = {
      {"free", free_repeat},
      {"zero bytes", std::string(70, '\0')},
      {"short", meeting_record.substr(0, 69)},
      {"unknown kind", with(meeting_record, 0, "Z")},
      {"30 February", with(meeting_record, 1, "20270230")},
      {"two-digit year", with(meeting_record, 1, "  270104")},
      {"hour 24", with(meeting_record, 9, "2400")},
      {"time half blank", with(meeting_record, 9, "12  ")},
      {"unknown frequency", with(meeting_record, 40, "Q")},
      {"interval 0", with(meeting_record, 41, "000")},
      {"interval with a blank", with(meeting_record, 41, " 12")},
      {"weekday letter out of place", with(meeting_record, 44, "M------")},
      {"weekday mark unknown", with(meeting_record, 44, "-M-W--*")},
      {"weekly with an ordinal", with(meeting_record, 51, " 1")},
      {"monthly by weekday on two days", with(last_friday_record, 44, "----TF-")},
      {"monthly by day of the month naming a weekday", with(last_friday_record, 51, "  ")},
      {"ordinal 5", with(last_friday_record, 51, " 5")},
      {"daily naming a weekday", with(with(meeting_record, 40, "D"), 51, "  ")},
      {"end date not real", with(last_friday_record, 54, "20271232")},
      {"zero times", with(meeting_record, 54, "00000000")},
      {"times with a blank", with(meeting_record, 54, "0000001 ")},
      {"unknown end", with(meeting_record, 53, "N")},
      {"never with a last date", with(meeting_record, 53, " ")},
      {"a rule naming a rule", with(meeting_record, 62, "000001")},
      {"an exception of record 0", with(taken_away_record, 62, "000000")},
      {"an exception naming no rule", with(taken_away_record, 62, "      ")},
      {"an exception on no real day", with(taken_away_record, 1, "20271301")},
      {"a change to a time that is not real", with(changed_record, 9, "1460")},
  };
  for (const Case& c : cases) {
    const RepeatRecord read = read_repeat_record(c.record);
    EXPECT_FALSE(read.rule || read.exception) << c.name;
  }
  EXPECT_TRUE(read_repeat_record(with(meeting_record, 68, "ZZ")).rule) << "the spare bytes";
}

TEST_F(RepeatsTest, AMissingFileHoldsNothingAndIsNotCreatedByReading) {
  EXPECT_FALSE(open_repeats_file());
  EXPECT_FALSE(console::file_open(repeats_file_number));
  const RepeatsFile missing = read_repeats_file();
  EXPECT_TRUE(missing.rules.empty() && missing.exceptions.empty() && missing.refusal.empty());
  EXPECT_FALSE(std::filesystem::exists(dir() / repeats_file_name));
  create_repeats_file();
  EXPECT_EQ(add_rule(payday()), 1);
  close_repeats_file();
  EXPECT_BYTES(file(std::string(repeats_file_name)), last_friday_record);
}

TEST_F(RepeatsTest, ReadsRulesExceptionsAndFreeRecordsPassingDamagedOnesAndATornTail) {
  const std::string damaged = with(meeting_record, 1, "20271340");
  put_file(std::string(repeats_file_name),
           meeting_record + free_repeat + taken_away_record + damaged + changed_record + "R2027");
  ASSERT_TRUE(open_repeats_file());
  const RepeatsFile file = read_open_repeats();
  close_repeats_file();
  ASSERT_EQ(file.rules.size(), 1u);
  EXPECT_EQ(file.rules[0].record, 1);
  EXPECT_EQ(file.rules[0].rule, team_meeting());
  ASSERT_EQ(file.exceptions.size(), 2u);
  EXPECT_EQ(file.exceptions[0].record, 3);
  EXPECT_EQ(file.exceptions[1].record, 5);
  EXPECT_EQ(file.exceptions[1].exception, changed);
  EXPECT_EQ(file.free_records, std::vector<std::int64_t>{2});
  EXPECT_EQ(file.whole_records, 5);
  const RepeatsFile unheld = read_repeats_file();
  ASSERT_EQ(unheld.rules.size(), 1u) << "read without keeping it open";
  EXPECT_EQ(unheld.rules[0].rule, team_meeting());
  EXPECT_EQ(unheld.exceptions.size(), 2u);
}

TEST_F(RepeatsTest, AdditionsTakeFreeRecordsThenTheEndAndDeletingARuleTakesItsExceptions) {
  const std::string damaged = with(meeting_record, 0, "?");
  put_file(std::string(repeats_file_name),
           meeting_record + free_repeat + damaged + taken_away_record + "X20");
  ASSERT_TRUE(open_repeats_file());
  EXPECT_EQ(add_rule(payday()), 2) << "the free record";
  EXPECT_EQ(add_exception(changed), 5) << "over the torn tail, past the damaged record";
  replace_rule(2, team_meeting());
  delete_rule(1, read_open_repeats());
  EXPECT_BYTES(file(std::string(repeats_file_name)),
               free_repeat + meeting_record + damaged + free_repeat + free_repeat);
  EXPECT_EQ(add_rule(payday()), 1);
  close_repeats_file();
  EXPECT_BYTES(file(std::string(repeats_file_name)).substr(0, 140),
               last_friday_record + meeting_record);
}

TEST_F(RepeatsTest, EveryWriteIsForcedToTheDisk) {
  put_file(std::string(repeats_file_name), meeting_record + taken_away_record);
  ASSERT_TRUE(open_repeats_file());
  const RepeatsFile held = read_open_repeats();
  console::ScopedFaultHook failing_sync(console::fail_calls(console::SystemCall::sync, EIO));
  const std::function<void()> writes[] = {
      [] { add_rule(payday()); },    [] { replace_rule(1, payday()); },
      [&] { delete_rule(1, held); }, [] { add_exception(changed); },
      [] { delete_exception(2); },
  };
  for (const auto& write : writes) {
    EXPECT_EQ(error_of(write), code(console::ErrorCode::path_file_access_error));
  }
}

TEST_F(RepeatsTest, AFailingWriteLeavesTheFileWhole) {
  const std::string before = meeting_record + taken_away_record;
  put_file(std::string(repeats_file_name), before);
  ASSERT_TRUE(open_repeats_file());
  {
    console::ScopedFaultHook full_disk(console::fail_calls(console::SystemCall::write, ENOSPC));
    EXPECT_EQ(error_of([] { add_rule(payday()); }), code(console::ErrorCode::disk_full));
    EXPECT_EQ(error_of([] { replace_rule(1, payday()); }), code(console::ErrorCode::disk_full));
  }
  {
    // The exception is blanked, the rule's own blanking fails: the rule stands without it.
    console::ScopedFaultHook second_write(console::fail_calls(console::SystemCall::write, EIO, 1));
    EXPECT_EQ(error_of([&] { delete_rule(1, read_open_repeats()); }),
              code(console::ErrorCode::path_file_access_error));
  }
  close_repeats_file();
  EXPECT_BYTES(file(std::string(repeats_file_name)), meeting_record + free_repeat);
}

// Whatever step the disk stops at, an exception of the rule is gone once the rule is: none is left
// to apply to a later rule that takes the rule's record.
TEST(RepeatsPowerCut, ADeletedRuleLeavesNoExceptionBehind) {
  const auto put_files = [](console::testing::Session& s) {
    s.put_file(std::string(repeats_file_name), meeting_record + taken_away_record + changed_record);
  };
  const auto delete_meeting = [](console::testing::Session& s) {
    s.run("ZEM",
          [] {
            open_repeats_file();
            delete_rule(1, read_open_repeats());
          },
          {});
  };
  const auto check = [](console::testing::Session& s, const console::testing::DiskStop&) {
    const std::string bytes = s.file(std::string(repeats_file_name));
    ASSERT_EQ(bytes.size(), 3u * repeat_record_length);
    if (bytes.starts_with(free_repeat)) {
      EXPECT_BYTES(bytes, free_repeat + free_repeat + free_repeat);
    }
  };
  EXPECT_GT(console::testing::stop_the_disk_at_each_step(put_files, delete_meeting, check), 3);
}

constexpr std::uintmax_t full_length = max_repeat_records * repeat_record_length;

TEST_F(RepeatsTest, AFileLongerThanTheBoundIsRefusedUnread) {
  const struct Case {
    const char* name;
    std::uintmax_t length;
    std::string refusal;
  } cases[] = {
      {"full with a torn tail", full_length + repeat_record_length - 1, ""},
      {"one record more", full_length + repeat_record_length,
       "ZEMRPT.FIL holds 100001 records, more than the 100000 the repeating appointments' file "
       "can hold"},
  };
  const auto path = dir() / repeats_file_name;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::put_long_file(path, meeting_record, c.length);
    const RepeatsFile read = read_repeats_file();
    EXPECT_EQ(read.refusal, c.refusal);
    EXPECT_EQ(read.rules.size(), c.refusal.empty() ? 1u : 0u);
    const int expected =
        c.refusal.empty() ? no_error : code(console::ErrorCode::path_file_access_error);
    EXPECT_EQ(error_of([] { open_repeats_file(); }), expected);
    close_repeats_file();
    EXPECT_EQ(error_of(create_repeats_file), expected);
    close_repeats_file();
    EXPECT_EQ(std::filesystem::file_size(path), c.length);
  }
}

TEST_F(RepeatsTest, AFullFileTakesNothingMoreUntilARecordIsFree) {
  testing::put_long_file(dir() / repeats_file_name, meeting_record, full_length);
  ASSERT_TRUE(open_repeats_file());
  EXPECT_EQ(error_of([] { add_rule(payday()); }), code(console::ErrorCode::disk_full));
  delete_rule(1, {});
  EXPECT_EQ(add_rule(payday()), 1);
  close_repeats_file();
  EXPECT_EQ(std::filesystem::file_size(dir() / repeats_file_name), full_length);
}

// The error code (or 0) of the call in a second process while this one holds its files.
int exit_code_elsewhere(const std::function<void()>& call) {
  const pid_t child = ::fork();
  if (child == 0) {
    // The handles copied from this process are not the other program's own.
    for (int file = 1; file <= console::max_file_number; ++file) console::close_file(file);
    const int error = error_of(call);
    std::_Exit(error == no_error ? 0 : error);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(RepeatsTest, AFileAnotherProgramHoldsIsRefused) {
  put_file(std::string(repeats_file_name), meeting_record);
  ASSERT_TRUE(open_repeats_file());
  const int denied = code(console::ErrorCode::permission_denied);
  EXPECT_EQ(exit_code_elsewhere([] { open_repeats_file(); }), denied);
  EXPECT_EQ(exit_code_elsewhere([] { read_repeats_file(); }), denied);
  close_repeats_file();
  EXPECT_EQ(exit_code_elsewhere([] { read_repeats_file(); }), 0);
  EXPECT_BYTES(file(std::string(repeats_file_name)), meeting_record);
}

}  // namespace
}  // namespace desk
