// Calendar arithmetic and the two-digit year rule shared by the scratch pad, the calendar and
// zemconv.
#include "console/dates.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "console/text.h"

namespace console {
namespace {

bool is_digit(char ch) {
  return ch >= '0' && ch <= '9';
}

// The numeric value of a two-character part, when it is a whole number. Two digits, by far the
// most common part, are read directly; they give the same value as the general reading.
std::optional<int> part_value(std::string_view field, std::size_t start) {
  if (is_digit(field[start]) && is_digit(field[start + 1])) {
    return (field[start] - '0') * 10 + (field[start + 1] - '0');
  }
  const double value = number_of_text(field.substr(start, 2));
  if (value != std::floor(value) || value < 0 || value > 99) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
  constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

int weekday(const Date& date) {
  constexpr std::array<int, 12> offset{0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  const int year = date.month < 3 ? date.year - 1 : date.year;
  return (year + year / 4 - year / 100 + year / 400 +
          offset[static_cast<std::size_t>(date.month - 1)] + date.day) %
         7;
}

bool is_real_date(const Date& date) {
  return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 &&
         date.day >= 1 && date.day <= days_in_month(date.year, date.month);
}

int full_year(int two_digits, int clock_year) {
  const int earliest = clock_year - 50;
  const int offset = ((two_digits - earliest) % 100 + 100) % 100;
  return earliest + offset;
}

namespace {

// Six digits with a month and a day that every year has: the common field, a real date with no
// further check.
std::optional<Date> read_six_digits(std::string_view field, int clock_year) {
  if (!std::all_of(field.begin(), field.begin() + 6, is_digit)) return std::nullopt;
  const auto two_digits = [field](std::size_t at) {
    return (field[at] - '0') * 10 + (field[at + 1] - '0');
  };
  const int month = two_digits(0);
  const int day = two_digits(2);
  if (month < 1 || month > 12 || day < 1 || day > 28) return std::nullopt;
  return Date{full_year(two_digits(4), clock_year), month, day};
}

}  // namespace

std::optional<Date> read_mmddyy(std::string_view field, int clock_year) {
  if (field.size() < 6) return std::nullopt;
  if (const std::optional<Date> common = read_six_digits(field, clock_year)) return common;
  const std::optional<int> month = part_value(field, 0);
  const std::optional<int> day = part_value(field, 2);
  const std::optional<int> year = part_value(field, 4);
  if (!month || !day || !year) return std::nullopt;
  const Date date{full_year(*year, clock_year), *month, *day};
  if (!is_real_date(date)) return std::nullopt;
  return date;
}

}  // namespace console
