// Following a repeating event from its start, one period of its rule (a day, a week, a month, a
// year) after the other, through the days each period holds, until an occurrence that no EXDATE
// takes away, the end of its COUNT or UNTIL, or 100 years after the start.
#include "conv/ical_repeat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <tuple>
#include <vector>

#include "console/dates.h"

namespace conv {
namespace {

using Days = std::chrono::sys_days;

constexpr int years_followed = 100;

// The number of `count` digits at `at`, or -1 when they are not all digits.
int number_at(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t k = at; k < at + count; ++k) {
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) return -1;
    value = value * 10 + (text[k] - '0');
  }
  return value;
}

std::optional<console::Date> date_of(std::string_view value) {
  if (value.size() != 8) return std::nullopt;
  const console::Date date{number_at(value, 0, 4), number_at(value, 4, 2), number_at(value, 6, 2)};
  if (!console::is_real_date(date)) return std::nullopt;
  return date;
}

// "HHMMSS"; the seconds must be 00-60 (60: a leap second).
std::optional<TimeOfDay> time_of(std::string_view value) {
  if (value.size() != 6) return std::nullopt;
  const TimeOfDay time{number_at(value, 0, 2), number_at(value, 2, 2)};
  const int seconds = number_at(value, 4, 2);
  if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || seconds < 0 ||
      seconds > 60) {
    return std::nullopt;
  }
  return time;
}

Days days_of(const console::Date& date) {
  return Days{std::chrono::year{date.year} / date.month / date.day};
}

console::Date date_at(Days days) {
  const std::chrono::year_month_day date{days};
  return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day()))};
}

auto order_of(const Moment& moment) {
  return std::tie(moment.date, moment.time);
}

// UNTIL without a time ends with its whole day.
bool after(const Moment& occurrence, const Moment& until) {
  if (occurrence.date != until.date) return occurrence.date > until.date;
  return occurrence.time && until.time && *occurrence.time > *until.time;
}

// The items of a list, split at each separator.
std::vector<std::string_view> items_of(std::string_view list, char separator = ',') {
  std::vector<std::string_view> items;
  for (std::size_t end; (end = list.find(separator)) != std::string_view::npos;) {
    items.push_back(list.substr(0, end));
    list.remove_prefix(end + 1);
  }
  items.push_back(list);
  return items;
}

std::optional<int> whole_number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

using Frequency = IcalFrequency;

// The periods of each frequency in the years followed.
constexpr int periods_followed(Frequency frequency) {
  switch (frequency) {
    case Frequency::daily:
      return years_followed * 366;
    case Frequency::weekly:
      return years_followed * 53;
    case Frequency::monthly:
      return years_followed * 12;
    case Frequency::yearly:
      return years_followed;
  }
  return 0;
}

std::optional<Frequency> frequency_named(std::string_view name) {
  if (name == "DAILY") return Frequency::daily;
  if (name == "WEEKLY") return Frequency::weekly;
  if (name == "MONTHLY") return Frequency::monthly;
  if (name == "YEARLY") return Frequency::yearly;
  return std::nullopt;
}

std::optional<int> weekday_named(std::string_view name) {
  constexpr std::string_view names[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  const auto found = std::find(std::begin(names), std::end(names), name);
  if (found == std::end(names)) return std::nullopt;
  return static_cast<int>(found - std::begin(names));
}

// "MO", "2TU", "-1FR".
std::optional<WeekdayRule> weekday_rule_of(std::string_view text) {
  if (text.size() < 2) return std::nullopt;
  const std::optional<int> weekday = weekday_named(text.substr(text.size() - 2));
  if (!weekday) return std::nullopt;
  text.remove_suffix(2);
  if (text.empty()) return WeekdayRule{*weekday};
  if (text.starts_with('+')) text.remove_prefix(1);
  const std::optional<int> ordinal = whole_number(text);
  if (!ordinal || *ordinal == 0 || *ordinal < -5 || *ordinal > 5) return std::nullopt;
  return WeekdayRule{*weekday, *ordinal};
}

// Each value of the list a number from `lowest` to `highest`, 0 only when `zero` allows it.
bool read_numbers(std::string_view list, int lowest, int highest, std::vector<int>& numbers,
                  bool zero = false) {
  for (std::string_view item : items_of(list)) {
    if (item.starts_with('+')) item.remove_prefix(1);
    const std::optional<int> number = whole_number(item);
    if (!number || (*number == 0 && !zero) || *number < lowest || *number > highest) return false;
    numbers.push_back(*number);
  }
  return true;
}

bool read_weekdays(std::string_view list, std::vector<WeekdayRule>& days) {
  for (std::string_view item : items_of(list)) {
    const std::optional<WeekdayRule> day = weekday_rule_of(item);
    if (!day) return false;
    days.push_back(*day);
  }
  return true;
}

bool read_part(std::string_view name, std::string_view value, RecurrenceRule& rule,
               bool& has_frequency) {
  if (name == "FREQ") {
    const std::optional<Frequency> frequency = frequency_named(value);
    if (frequency) rule.frequency = *frequency;
    return has_frequency = frequency.has_value();
  }
  if (name == "INTERVAL" || name == "COUNT") {
    const std::optional<int> number = whole_number(value);
    if (!number || *number < 1) return false;
    if (name == "INTERVAL") rule.interval = *number;
    if (name == "COUNT") rule.count = *number;
    return true;
  }
  if (name == "UNTIL") return (rule.until = moment_of(value)).has_value();
  if (name == "WKST") return (rule.week_start = weekday_named(value)).has_value();
  if (name == "BYMONTH") return read_numbers(value, 1, 12, rule.months);
  if (name == "BYMONTHDAY") return read_numbers(value, -31, 31, rule.month_days);
  if (name == "BYDAY") return read_weekdays(value, rule.days);
  if (name == "BYSETPOS") return read_numbers(value, -366, 366, rule.set_positions);
  if (name == "BYHOUR") return read_numbers(value, 0, 23, rule.hours, true);
  if (name == "BYMINUTE") return read_numbers(value, 0, 59, rule.minutes, true);
  if (name == "BYYEARDAY") return read_numbers(value, -366, 366, rule.year_days);
  if (name == "BYWEEKNO") return read_numbers(value, -53, 53, rule.week_numbers);
  return false;
}

bool matches(const WeekdayRule& rule, const console::Date& date) {
  if (console::weekday(date) != rule.weekday) return false;
  if (rule.ordinal > 0) return (date.day - 1) / 7 + 1 == rule.ordinal;
  if (rule.ordinal < 0) {
    return (console::days_in_month(date.year, date.month) - date.day) / 7 + 1 == -rule.ordinal;
  }
  return true;
}

bool takes_weekday(const RecurrenceRule& rule, const console::Date& date) {
  return std::any_of(rule.days.begin(), rule.days.end(),
                     [&](const WeekdayRule& day) { return matches(day, date); });
}

// Whether the number of the day, counted from the front (1 on) or from the end (-1 the last) of
// `total` days, is one of the list.
bool numbered(const std::vector<int>& list, int number, int total) {
  return std::any_of(list.begin(), list.end(),
                     [&](int item) { return item == number || item == number - total - 1; });
}

int weekday_of(Days day) {
  return static_cast<int>(std::chrono::weekday{day}.c_encoding());
}

// The first day of the year's week 1: the week (from `week_start`) that holds 4 January.
Days first_week_of(int year, int week_start) {
  const Days fourth = days_of({year, 1, 4});
  return fourth - std::chrono::days{(weekday_of(fourth) - week_start + 7) % 7};
}

bool in_week_numbers(const RecurrenceRule& rule, const console::Date& date) {
  const int week_start = rule.week_start.value_or(1);
  const Days first = first_week_of(date.year, week_start);
  const int weeks =
      static_cast<int>((first_week_of(date.year + 1, week_start) - first).count() / 7);
  const auto into = (days_of(date) - first).count();
  const int number = static_cast<int>(into >= 0 ? into / 7 : (into - 6) / 7) + 1;
  return number >= 1 && number <= weeks && numbered(rule.week_numbers, number, weeks);
}

bool in_year_days(const RecurrenceRule& rule, const console::Date& date) {
  const int number = static_cast<int>((days_of(date) - days_of({date.year, 1, 1})).count()) + 1;
  return numbered(rule.year_days, number, console::is_leap_year(date.year) ? 366 : 365);
}

// Whether the rule takes the day within its period. Without BYDAY, BYMONTHDAY, BYYEARDAY and
// BYWEEKNO the start tells the day: every day, its weekday each week, its day each month, its day
// and month each year.
bool takes(const RecurrenceRule& rule, const console::Date& start, const console::Date& date) {
  const auto& months = rule.months;
  if (!months.empty() && std::find(months.begin(), months.end(), date.month) == months.end()) {
    return false;
  }
  if (!rule.week_numbers.empty() && !in_week_numbers(rule, date)) return false;
  if (!rule.year_days.empty() && !in_year_days(rule, date)) return false;
  if (!rule.month_days.empty() &&
      !numbered(rule.month_days, date.day, console::days_in_month(date.year, date.month))) {
    return false;
  }
  if (!rule.days.empty()) return takes_weekday(rule, date);
  if (!rule.month_days.empty() || !rule.year_days.empty() || !rule.week_numbers.empty()) {
    return true;
  }
  switch (rule.frequency) {
    case Frequency::daily:
      return true;
    case Frequency::weekly:
      return console::weekday(date) == console::weekday(start);
    case Frequency::monthly:
      return date.day == start.day;
    case Frequency::yearly:
      return date.day == start.day && (!months.empty() || date.month == start.month);
  }
  return false;
}

// The first and the last day of the period `step` periods after the one that holds the start.
std::pair<Days, Days> period(const RecurrenceRule& rule, const console::Date& start, int step) {
  using std::chrono::days;
  switch (rule.frequency) {
    case Frequency::daily:
      return {days_of(start) + days{step}, days_of(start) + days{step}};
    case Frequency::weekly: {
      const int into_week = (console::weekday(start) - rule.week_start.value_or(1) + 7) % 7;
      const Days first = days_of(start) - days{into_week} + days{7 * step};
      return {first, first + days{6}};
    }
    case Frequency::monthly: {
      const int months = start.year * 12 + start.month - 1 + step;
      const int year = months / 12, month = months % 12 + 1;
      return {days_of({year, month, 1}),
              days_of({year, month, console::days_in_month(year, month)})};
    }
    case Frequency::yearly:
      return {days_of({start.year + step, 1, 1}), days_of({start.year + step, 12, 31})};
  }
  return {};
}

// The times of an occurrence on its day: BYHOUR and BYMINUTE, each the start's when not given.
std::vector<std::optional<TimeOfDay>> times_of(const RecurrenceRule& rule, const Moment& start) {
  if (!start.time) return {std::nullopt};
  const std::vector<int> hours = rule.hours.empty() ? std::vector{start.time->hour} : rule.hours;
  const std::vector<int> minutes =
      rule.minutes.empty() ? std::vector{start.time->minute} : rule.minutes;
  std::vector<std::optional<TimeOfDay>> times;
  for (int hour : hours) {
    for (int minute : minutes) times.push_back(TimeOfDay{hour, minute});
  }
  std::sort(times.begin(), times.end());
  return times;
}

// The occurrences of one period, in order, BYSETPOS applied; false past the year 9999.
bool period_occurrences(const RecurrenceRule& rule, const Moment& start, int step,
                        std::vector<Moment>& found) {
  found.clear();
  const auto [first, last] = period(rule, start.date, step);
  const auto times = times_of(rule, start);
  for (Days day = first; day <= last; day += std::chrono::days{1}) {
    const console::Date date = date_at(day);
    if (!console::is_real_date(date)) return false;
    if (!takes(rule, start.date, date)) continue;
    for (const auto& time : times) found.push_back({date, time, start.utc});
  }
  if (rule.set_positions.empty()) return true;
  std::vector<Moment> chosen;
  const int total = static_cast<int>(found.size());
  for (int k = 0; k < total; ++k) {
    if (numbered(rule.set_positions, k + 1, total)) chosen.push_back(found[k]);
  }
  found = std::move(chosen);
  return true;
}

// The first occurrence of the rule after the start that no EXDATE takes away, if there is one
// within the years followed.
std::optional<Moment> first_left_by_rule(const RecurrenceRule& rule, const Moment& start,
                                         const std::vector<Moment>& exdates) {
  std::optional<Moment> left;
  follow_rule(rule, start, [&](const Moment& occurrence) {
    if (order_of(occurrence) == order_of(start) || taken_away(exdates, occurrence)) return true;
    left = occurrence;
    return false;
  });
  return left;
}

// The moments of every property of that name, or the first value that cannot be read.
std::optional<std::string> read_moments(const IcalComponent& event, std::string_view name,
                                        std::vector<Moment>& moments) {
  for (const IcalProperty& property : event.properties) {
    if (property.name != name) continue;
    for (std::string_view value : items_of(property.value)) {
      const std::optional<Moment> moment = moment_of(value.substr(0, value.find('/')));
      if (!moment) return std::string(value);
      moments.push_back(*moment);
    }
  }
  return std::nullopt;
}

std::string unreadable(std::string_view name, std::string_view value) {
  return std::string(name) + " \"" + std::string(value) + "\" is not a date or a date and time";
}

}  // namespace

bool taken_away(const std::vector<Moment>& exdates, const Moment& occurrence) {
  return std::any_of(exdates.begin(), exdates.end(), [&](const Moment& exdate) {
    return exdate.date == occurrence.date &&
           (!exdate.time || !occurrence.time || *exdate.time == *occurrence.time);
  });
}

std::optional<RecurrenceRule> recurrence_rule_of(std::string_view value) {
  std::string text(value);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  RecurrenceRule rule;
  bool has_frequency = false;
  for (std::string_view part : items_of(text, ';')) {
    const std::size_t equals = part.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    if (!read_part(part.substr(0, equals), part.substr(equals + 1), rule, has_frequency)) {
      return std::nullopt;
    }
  }
  if (!has_frequency) return std::nullopt;
  const bool counts_within_month = rule.frequency == Frequency::monthly ||
                                   (rule.frequency == Frequency::yearly && !rule.months.empty());
  const bool has_ordinal = std::any_of(rule.days.begin(), rule.days.end(),
                                       [](const WeekdayRule& day) { return day.ordinal != 0; });
  if ((has_ordinal && !counts_within_month) ||
      (rule.frequency == Frequency::weekly && !rule.month_days.empty())) {
    return std::nullopt;
  }
  return rule;
}

void follow_rule(const RecurrenceRule& rule, const Moment& start,
                 const std::function<bool(const Moment&)>& take) {
  if (!take(start)) return;
  int count = 1;  // the start
  std::vector<Moment> found;
  for (int number = 0; std::int64_t{number} * rule.interval <= periods_followed(rule.frequency);
       ++number) {
    if (!period_occurrences(rule, start, number * rule.interval, found)) return;
    for (const Moment& occurrence : found) {
      if (order_of(occurrence) <= order_of(start)) continue;
      if (rule.until && after(occurrence, *rule.until)) return;
      if (rule.count && ++count > *rule.count) return;
      if (!take(occurrence)) return;
    }
  }
}

std::optional<TimeOfDay> time_of_field(std::string_view hhmm) {
  if (hhmm.size() != 4) return std::nullopt;
  return TimeOfDay{number_at(hhmm, 0, 2), number_at(hhmm, 2, 2)};
}

std::string time_field(const std::optional<TimeOfDay>& time) {
  if (!time) return "";
  char text[8];
  std::snprintf(text, sizeof text, "%02d%02d", time->hour % 100, time->minute % 100);
  return text;
}

std::string date_value(const console::Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
  return text;
}

std::string date_time_value(const console::Date& date, const TimeOfDay& time) {
  char text[16];
  std::snprintf(text, sizeof text, "T%02d%02d00", time.hour, time.minute);
  return date_value(date) + text;
}

std::string value_an_hour_later(const console::Date& date, const std::optional<TimeOfDay>& time) {
  if (!time) return date_value(next_day(date));
  if (time->hour < 23) return date_time_value(date, {time->hour + 1, time->minute});
  return date_time_value(next_day(date), {0, time->minute});
}

console::Date next_day(console::Date date) {
  if (++date.day > console::days_in_month(date.year, date.month)) {
    date.day = 1;
    if (++date.month > 12) date.month = 1, ++date.year;
  }
  return date;
}

std::optional<Moment> moment_of(std::string_view value) {
  Moment moment;
  moment.utc = value.ends_with('Z') || value.ends_with('z');
  if (moment.utc) value.remove_suffix(1);
  const std::optional<console::Date> date = date_of(value.substr(0, 8));
  if (!date) return std::nullopt;
  moment.date = *date;
  if (value.size() == 8) {
    if (moment.utc) return std::nullopt;
    return moment;
  }
  if (value[8] != 'T' && value[8] != 't') return std::nullopt;
  moment.time = time_of(value.substr(9));
  if (!moment.time) return std::nullopt;
  return moment;
}

FirstOccurrence first_occurrence(const IcalComponent& event, const Moment& start) {
  std::vector<Moment> exdates, rdates;
  if (const auto value = read_moments(event, "EXDATE", exdates)) {
    return {std::nullopt, unreadable("EXDATE", *value)};
  }
  if (const auto value = read_moments(event, "RDATE", rdates)) {
    return {std::nullopt, unreadable("RDATE", *value)};
  }
  std::vector<Moment> left;
  const IcalProperty* rrule = event.property("RRULE");
  if (!taken_away(exdates, start)) {
    left.push_back(start);
  } else if (rrule) {
    const std::optional<RecurrenceRule> rule = recurrence_rule_of(rrule->value);
    if (!rule) {
      return {std::nullopt, "its start is excluded (EXDATE) and its RRULE \"" + rrule->value +
                                "\" is not one zemconv follows"};
    }
    if (const std::optional<Moment> next = first_left_by_rule(*rule, start, exdates)) {
      left.push_back(*next);
    }
  }
  for (const Moment& rdate : rdates) {
    // An occurrence has the form of the start: a time when it has one, a date alone when not.
    Moment occurrence = rdate;
    if (!start.time || !rdate.time) occurrence.time = start.time, occurrence.utc = start.utc;
    if (!taken_away(exdates, occurrence)) left.push_back(occurrence);
  }
  if (left.empty()) return {std::nullopt, "every occurrence is excluded (EXDATE)"};
  return {
      *std::min_element(left.begin(), left.end(),
                        [](const Moment& a, const Moment& b) { return order_of(a) < order_of(b); }),
      ""};
}

}  // namespace conv
