// Calendar dates and the suite's one rule for two-digit years: the dates the programs store as
// MMDDYY (a task's due date, a person's birth date) are read here and nowhere else.
#pragma once

#include <optional>
#include <string_view>

#include "console/lifecycle.h"

namespace console {

bool is_leap_year(int year);
// Days of the month (1-12) in the Gregorian calendar.
int days_in_month(int year, int month);
// 0 for Sunday to 6 for Saturday, in the Gregorian calendar.
int weekday(const Date& date);
// A year 1-9999, a month 1-12 and a day of that month.
bool is_real_date(const Date& date);

// The year ending in the two digits (0-99) that lies within 50 years before or 49 years after the
// clock's year: in 2026, 76-99 are 1976-1999 and 00-75 are 2000-2075.
int full_year(int two_digits, int clock_year);

// Reads a stored date field as the scratch pad's form reads a typed date: month from characters
// 1-2, day from 3-4 and the two-digit year from 5-6, each by its numeric value (so "3 1591" is
// 03-15-1991), the year by full_year. Empty when a part is not a whole number 0-99 or the result
// is not a real date; so is a field shorter than six characters.
std::optional<Date> read_mmddyy(std::string_view field, int clock_year);

}  // namespace console
