// The day the calendar shows, handed to the calendar that comes back after the scratch pad or the
// address book: in the environment, which both programs pass on when they start the calendar.
#include "zem/day_hand_over.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/dates.h"
#include "zem/held_year.h"

namespace zem {
namespace {

constexpr const char* day_variable = "ZEM_DAY";

// "YYYY-MM-DD" of a real date; none for any other text.
std::optional<Date> date_of_setting(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) return std::nullopt;
  }
  const auto number = [text](std::size_t from, std::size_t length) {
    return std::stoi(std::string(text.substr(from, length)));
  };
  const Date date{number(0, 4), number(5, 2), number(8, 2)};
  if (!console::is_real_date(date)) return std::nullopt;
  return date;
}

}  // namespace

void hand_over_day(const Date& day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
  ::setenv(day_variable, text, 1);
}

std::optional<Date> take_handed_over_day(const Date& today) {
  const char* setting = std::getenv(day_variable);
  const std::optional<Date> day = setting != nullptr ? date_of_setting(setting) : std::nullopt;
  ::unsetenv(day_variable);
  if (!day || !is_calendar_year(today, day->year)) return std::nullopt;
  return day;
}

}  // namespace zem
