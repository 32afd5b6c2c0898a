// The two-digit year rule and the reading of stored MMDDYY fields.
#include "console/dates.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(FullYear, LiesWithinFiftyYearsBeforeAndFortyNineAfterTheClock) {
  struct Case {
    int two_digits;
    int clock_year;
    int expected;
  } cases[] = {
      {76, 2026, 1976}, {99, 2026, 1999}, {0, 2026, 2000},  {75, 2026, 2075},
      {26, 2026, 2026}, {91, 1991, 1991}, {40, 1991, 2040}, {41, 1991, 1941},
      {0, 1991, 2000},  {50, 2000, 1950}, {49, 2000, 2049}, {10, 30, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(full_year(c.two_digits, c.clock_year), c.expected)
        << c.two_digits << " in " << c.clock_year;
  }
}

TEST(ReadMmddyy, ReadsEachPartByItsNumericValue) {
  struct Case {
    const char* field;
    std::optional<Date> expected;
    int clock_year = 2026;
  } cases[] = {
      {"031591", Date{1991, 3, 15}},  {"3 1591", Date{1991, 3, 15}}, {" 31591", Date{1991, 3, 15}},
      {"122575", Date{2075, 12, 25}}, {"010176", Date{1976, 1, 1}},  {"022924", Date{2024, 2, 29}},
      {"023024", std::nullopt},       {"133191", std::nullopt},      {"003191", std::nullopt},
      {"120091", std::nullopt},       {"      ", std::nullopt},      {"AB1591", std::nullopt},
      {"-11591", std::nullopt},        // a negative month
      {"022925", std::nullopt},        // not a leap year
      {"022900", std::nullopt, 1920},  // 1900: a century year is no leap year
      {"022900", Date{2000, 2, 29}},   // unless it divides by 400
      {"0315-1", std::nullopt},        // a negative year
      {"03159", std::nullopt},         // too short
      {"022823", Date{2023, 2, 28}},   // the last day every month has
      {"043191", std::nullopt},        // a day past the end of a month of 30
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_mmddyy(c.field, c.clock_year), c.expected)
        << '"' << c.field << "\" in " << c.clock_year;
  }
}

TEST(Weekday, CountsFromSunday) {
  EXPECT_EQ(weekday({1991, 3, 5}), 2);    // a Tuesday
  EXPECT_EQ(weekday({2026, 12, 25}), 5);  // a Friday
  EXPECT_EQ(weekday({2000, 2, 29}), 2);
  EXPECT_EQ(weekday({1, 1, 1}), 1);
}

}  // namespace
}  // namespace console
