// The repeating appointments' file: its records both ways, the reads and durable writes on the
// layer's record file, and the dates of the rules, worked out by period arithmetic rather than day
// by day.
#include "desk_files/repeats.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <utility>

#include "console/dates.h"
#include "console/error.h"
#include "console/record_file.h"
#include "desk_files/events.h"
#include "desk_files/record_walk.h"

namespace desk {
namespace {

constexpr char rule_kind = 'R';
constexpr char taken_away_kind = 'X';
constexpr char changed_kind = 'C';
constexpr char free_kind = ' ';
constexpr std::string_view frequency_letters = "DWMY";
constexpr std::string_view weekday_letters = "SMTWTFS";
constexpr std::string_view no_weekdays = "-------";
constexpr std::string_view whole_day = "    ";

const std::string free_record(repeat_record_length, ' ');

std::string digits_text(std::int64_t value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// The value of a field of digits alone; none for any other field.
std::optional<std::int64_t> digits_value(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text.front() == '-' || failure != std::errc() ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::string date_text(const Date& date) {
  return digits_text(date.year, 4) + digits_text(date.month, 2) + digits_text(date.day, 2);
}

std::optional<Date> date_of_text(std::string_view text) {
  const auto year = digits_value(text.substr(0, 4));
  const auto month = digits_value(text.substr(4, 2));
  const auto day = digits_value(text.substr(6, 2));
  if (!year || !month || !day) return std::nullopt;
  const Date date{static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day)};
  if (!console::is_real_date(date)) return std::nullopt;
  return date;
}

std::string trimmed(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return std::string(end == text.npos ? std::string_view() : text.substr(0, end + 1));
}

void put(std::string& record, RepeatField field, std::string_view text) {
  const auto width = static_cast<std::size_t>(repeat_layout.width(field));
  std::string value(text.substr(0, width));
  value.resize(width, ' ');
  record.replace(static_cast<std::size_t>(repeat_layout.offset(field)), width, value);
}

template <RepeatField field>
std::string_view field_of(std::string_view record) {
  return field_in<repeat_layout, field>(record);
}

// The time field: "HHMM", or none for a field that is neither a real time nor four spaces.
std::optional<std::string> time_of_field(std::string_view field) {
  if (field == whole_day) return std::string();
  if (!is_real_time(field)) return std::nullopt;
  return std::string(field);
}

// The one weekday a monthly rule by weekday falls on: the first it names, else the first date's.
int monthly_weekday(const Rule& rule) {
  const auto named = std::find(rule.weekdays.begin(), rule.weekdays.end(), true);
  if (named == rule.weekdays.end()) return console::weekday(rule.first);
  return static_cast<int>(named - rule.weekdays.begin());
}

std::string weekdays_text(const std::array<bool, 7>& weekdays) {
  std::string text(no_weekdays);
  for (std::size_t day = 0; day < 7; ++day) {
    if (weekdays[day]) text[day] = weekday_letters[day];
  }
  return text;
}

std::optional<std::array<bool, 7>> weekdays_of_field(std::string_view field) {
  std::array<bool, 7> weekdays{};
  for (std::size_t day = 0; day < 7; ++day) {
    if (field[day] == weekday_letters[day]) {
      weekdays[day] = true;
    } else if (field[day] != '-') {
      return std::nullopt;
    }
  }
  return weekdays;
}

// An ordinal of a monthly rule by weekday: 1-4, or -1 for the last.
bool is_ordinal(int ordinal) {
  return ordinal == -1 || (ordinal >= 1 && ordinal <= 4);
}

std::string ordinal_text(int ordinal) {
  if (!is_ordinal(ordinal)) return "  ";
  return ordinal < 0 ? "-1" : " " + std::to_string(ordinal);
}

std::optional<int> ordinal_of_field(std::string_view field) {
  if (field == "  ") return 0;
  if (field == "-1") return -1;
  if (field[0] == ' ' && field[1] >= '1' && field[1] <= '4') return field[1] - '0';
  return std::nullopt;
}

void put_recurrence(std::string& record, const Rule& rule) {
  put(record, repeat_frequency,
      frequency_letters.substr(static_cast<std::size_t>(rule.frequency), 1));
  put(record, repeat_interval, digits_text(rule.interval, 3));
  std::array<bool, 7> weekdays{};
  int ordinal = 0;
  if (rule.frequency == Frequency::weekly) {
    weekdays = rule.weekdays;
  } else if (rule.frequency == Frequency::monthly && is_ordinal(rule.ordinal)) {
    ordinal = rule.ordinal;
    if (std::find(rule.weekdays.begin(), rule.weekdays.end(), true) != rule.weekdays.end()) {
      weekdays[static_cast<std::size_t>(monthly_weekday(rule))] = true;
    }
  }
  put(record, repeat_weekdays, weekdays_text(weekdays));
  put(record, repeat_ordinal, ordinal_text(ordinal));
}

void put_end(std::string& record, const Rule& rule) {
  switch (rule.end) {
    case RepeatEnd::never:
      break;
    case RepeatEnd::on_date:
      put(record, repeat_end, "U");
      put(record, repeat_last, date_text(rule.last));
      break;
    case RepeatEnd::after_times:
      put(record, repeat_end, "K");
      put(record, repeat_last, digits_text(rule.times, 8));
      break;
  }
}

// The frequency, interval, weekdays and ordinal of a rule's record, when they go together.
bool read_recurrence(std::string_view record, Rule& rule) {
  const std::size_t frequency = frequency_letters.find(field_of<repeat_frequency>(record));
  const auto interval = digits_value(field_of<repeat_interval>(record));
  const auto weekdays = weekdays_of_field(field_of<repeat_weekdays>(record));
  const auto ordinal = ordinal_of_field(field_of<repeat_ordinal>(record));
  if (frequency == frequency_letters.npos || !interval || *interval < 1 || !weekdays || !ordinal) {
    return false;
  }
  rule.frequency = static_cast<Frequency>(frequency);
  rule.interval = static_cast<int>(*interval);
  rule.weekdays = *weekdays;
  rule.ordinal = *ordinal;
  const auto named = std::count(weekdays->begin(), weekdays->end(), true);
  switch (rule.frequency) {
    case Frequency::weekly:
      return rule.ordinal == 0;
    case Frequency::monthly:
      return rule.ordinal == 0 ? named == 0 : named <= 1;
    default:
      return rule.ordinal == 0 && named == 0;
  }
}

bool read_end(std::string_view record, Rule& rule) {
  const std::string_view end = field_of<repeat_end>(record);
  const std::string_view last = field_of<repeat_last>(record);
  if (end == " ") return last == "        ";
  if (end == "U") {
    const auto date = date_of_text(last);
    if (!date) return false;
    rule.end = RepeatEnd::on_date;
    rule.last = *date;
    return true;
  }
  const auto times = digits_value(last);
  if (end != "K" || !times || *times < 1) return false;
  rule.end = RepeatEnd::after_times;
  rule.times = *times;
  return true;
}

std::optional<Rule> rule_of_record(std::string_view record) {
  Rule rule;
  const auto first = date_of_text(field_of<repeat_date>(record));
  const auto time = time_of_field(field_of<repeat_time>(record));
  if (!first || !time || field_of<repeat_rule>(record) != "      " ||
      !read_recurrence(record, rule) || !read_end(record, rule)) {
    return std::nullopt;
  }
  rule.first = *first;
  rule.time = *time;
  rule.text = trimmed(field_of<repeat_text>(record));
  return rule;
}

std::optional<Exception> exception_of_record(std::string_view record) {
  Exception exception;
  exception.changed = field_of<repeat_kind>(record)[0] == changed_kind;
  const auto date = date_of_text(field_of<repeat_date>(record));
  const auto rule = digits_value(field_of<repeat_rule>(record));
  if (!date || !rule || *rule < 1 || *rule > max_repeat_records) return std::nullopt;
  exception.date = *date;
  exception.rule = *rule;
  if (exception.changed) {
    const auto time = time_of_field(field_of<repeat_time>(record));
    if (!time) return std::nullopt;
    exception.time = *time;
    exception.text = trimmed(field_of<repeat_text>(record));
  }
  return exception;
}

void write_durably(std::int64_t record, std::string_view bytes) {
  console::write_records(repeats_file_number, record, bytes);
  console::flush_to_disk(repeats_file_number);
}

std::int64_t whole_records() {
  return console::record_count(repeats_file_number);
}

bool is_free(std::string_view record) {
  return record[0] == free_kind;
}

// Why the open file cannot be read; empty when it can.
std::string bound_refusal() {
  const std::int64_t records = whole_records();
  if (records <= max_repeat_records) return "";
  return std::string(repeats_file_name) + " holds " + std::to_string(records) +
         " records, more than the " + std::to_string(max_repeat_records) +
         " the repeating appointments' file can hold";
}

void refuse_past_bound() {
  const std::string refusal = bound_refusal();
  if (refusal.empty()) return;
  close_repeats_file();
  console::explain_ending("The file " + refusal + "; it was left as it is.");
  console::raise(console::ErrorCode::path_file_access_error);
}

// What the open file holds, in record order.
RepeatsFile read_open_file() {
  RepeatsFile file;
  file.whole_records = whole_records();
  walk_records(repeats_file_number, repeat_record_length, file.whole_records,
               [&](std::int64_t record, std::string_view bytes) {
                 if (is_free(bytes)) file.free_records.push_back(record);
                 RepeatRecord read = read_repeat_record(bytes);
                 if (read.rule) file.rules.push_back({record, std::move(*read.rule)});
                 if (read.exception) {
                   file.exceptions.push_back({record, std::move(*read.exception)});
                 }
               });
  return file;
}

std::int64_t first_free_record() {
  const std::int64_t count = whole_records();
  std::int64_t first_free = count + 1;
  walk_records(repeats_file_number, repeat_record_length, count,
               [&](std::int64_t record, std::string_view bytes) {
                 if (is_free(bytes)) first_free = std::min(first_free, record);
               });
  return first_free;
}

// Stores the record in the first free record, else after the last whole one.
std::int64_t add_record(std::string_view bytes) {
  const std::int64_t record = first_free_record();
  if (record > max_repeat_records) {
    console::explain_ending("The repeating appointments' file holds at most " +
                            std::to_string(max_repeat_records) + " records; it is full.");
    console::raise(console::ErrorCode::disk_full);
  }
  write_durably(record, bytes);
  return record;
}

// The dates of a rule are worked out as day numbers, grouped in periods: period p is the day, the
// week (Sunday to Saturday), the month or the year p intervals after the first date's, and holds
// the days the rule names in it. Period 0 holds the first date and the named days after it.

constexpr Date last_calendar_date{9999, 12, 31};
const std::int64_t last_calendar_day = day_number(last_calendar_date);
constexpr int months_in_cycle = 400 * 12;  // the Gregorian calendar repeats every 400 years

int interval_of(const Rule& rule) {
  return std::clamp(rule.interval, 1, 999);
}

std::int64_t month_index(const Date& date) {
  return std::int64_t{date.year} * 12 + date.month - 1;
}

std::int64_t week_start(std::int64_t day) {
  return day - console::weekday(date_of_day_number(day));
}

// The day of the month of the ordinal (1-4, or -1 for the last) weekday in that month.
int weekday_in_month(int year, int month, int weekday, int ordinal) {
  if (ordinal < 0) {
    const int last = console::days_in_month(year, month);
    return last - (console::weekday({year, month, last}) - weekday + 7) % 7;
  }
  return 1 + (weekday - console::weekday({year, month, 1}) + 7) % 7 + 7 * (ordinal - 1);
}

// The days of one period, ascending.
struct PeriodDays {
  std::array<std::int64_t, 8> days{};
  int count = 0;
  void add(std::int64_t day) {
    if (day <= last_calendar_day) days[static_cast<std::size_t>(count++)] = day;
  }
};

// Whether the period lies wholly after the last day of the calendar.
bool after_calendar(const Rule& rule, std::int64_t period) {
  const std::int64_t step = interval_of(rule) * period;
  switch (rule.frequency) {
    case Frequency::daily:
      return day_number(rule.first) + step > last_calendar_day;
    case Frequency::weekly:
      return week_start(day_number(rule.first)) + 7 * step > last_calendar_day;
    case Frequency::monthly:
      return month_index(rule.first) + step > month_index(last_calendar_date);
    case Frequency::yearly:
      return rule.first.year + step > last_calendar_date.year;
  }
  return true;
}

// The days of the week of a weekly rule: those it names, else the first date's.
std::array<bool, 7> weekly_days(const Rule& rule) {
  std::array<bool, 7> weekdays = rule.weekdays;
  if (std::find(weekdays.begin(), weekdays.end(), true) == weekdays.end()) {
    weekdays[static_cast<std::size_t>(console::weekday(rule.first))] = true;
  }
  return weekdays;
}

// The days the rule names in the period, before the first date is taken into account.
PeriodDays named_days(const Rule& rule, std::int64_t period) {
  PeriodDays named;
  if (after_calendar(rule, period)) return named;
  const std::int64_t step = interval_of(rule) * period;
  const Date& first = rule.first;
  switch (rule.frequency) {
    case Frequency::daily:
      named.add(day_number(first) + step);
      break;
    case Frequency::weekly: {
      const std::int64_t start = week_start(day_number(first)) + 7 * step;
      const std::array<bool, 7> weekdays = weekly_days(rule);
      for (std::size_t day = 0; day < 7; ++day) {
        if (weekdays[day]) named.add(start + static_cast<std::int64_t>(day));
      }
      break;
    }
    case Frequency::monthly: {
      const std::int64_t month = month_index(first) + step;
      const int year = static_cast<int>(month / 12);
      const int month_of_year = static_cast<int>(month % 12) + 1;
      if (rule.ordinal != 0) {
        named.add(day_number(
            {year, month_of_year,
             weekday_in_month(year, month_of_year, monthly_weekday(rule), rule.ordinal)}));
      } else if (first.day <= console::days_in_month(year, month_of_year)) {
        named.add(day_number({year, month_of_year, first.day}));
      }
      break;
    }
    case Frequency::yearly: {
      const Date date{first.year + static_cast<int>(step), first.month, first.day};
      if (console::is_real_date(date)) named.add(day_number(date));
      break;
    }
  }
  return named;
}

PeriodDays occurrences_in_period(const Rule& rule, std::int64_t period) {
  const PeriodDays named = named_days(rule, period);
  if (period != 0) return named;
  const std::int64_t first = day_number(rule.first);
  PeriodDays kept;
  kept.add(first);
  for (int i = 0; i < named.count; ++i) {
    if (named.days[static_cast<std::size_t>(i)] > first)
      kept.add(named.days[static_cast<std::size_t>(i)]);
  }
  return kept;
}

// The period that holds the day, on or after the first date.
std::int64_t period_of(const Rule& rule, std::int64_t day) {
  const std::int64_t first = day_number(rule.first);
  const int interval = interval_of(rule);
  switch (rule.frequency) {
    case Frequency::daily:
      return (day - first) / interval;
    case Frequency::weekly:
      return (day - week_start(first)) / (7 * interval);
    case Frequency::monthly:
      return (month_index(date_of_day_number(day)) - month_index(rule.first)) / interval;
    case Frequency::yearly:
      return (date_of_day_number(day).year - rule.first.year) / interval;
  }
  return 0;
}

// Whether some periods of the rule hold no occurrence: a day of the month past the 28th, or
// 29 February.
bool skips_days(const Rule& rule) {
  if (rule.frequency == Frequency::monthly) return rule.ordinal == 0 && rule.first.day > 28;
  return rule.frequency == Frequency::yearly && rule.first.month == 2 && rule.first.day == 29;
}

// The periods after which the occurrences per period repeat: one where every period holds the
// same number; else as many as take the months round a year (the 30th and 31st, which the same
// months lack every year) or round the 400 years of the calendar (the 29th, 29 February).
std::int64_t periods_per_cycle(const Rule& rule) {
  if (!skips_days(rule)) return 1;
  int cycle = 400;
  if (rule.frequency == Frequency::monthly) cycle = rule.first.day == 29 ? months_in_cycle : 12;
  return cycle / std::gcd(interval_of(rule), cycle);
}

// The occurrences in a period after the first, counted on the 400-year cycle so that periods
// past the end of the calendar count as the calendar would have them.
int count_in_period(const Rule& rule, std::int64_t period) {
  if (!skips_days(rule)) {
    if (rule.frequency != Frequency::weekly) return 1;
    const std::array<bool, 7> weekdays = weekly_days(rule);
    return static_cast<int>(std::count(weekdays.begin(), weekdays.end(), true));
  }
  const std::int64_t step = interval_of(rule) * period;
  if (rule.frequency == Frequency::yearly) {
    return console::is_leap_year(2000 + static_cast<int>((rule.first.year + step) % 400)) ? 1 : 0;
  }
  const std::int64_t month = (month_index(rule.first) + step) % months_in_cycle;
  return console::days_in_month(2000 + static_cast<int>(month / 12),
                                static_cast<int>(month % 12) + 1) >= rule.first.day
             ? 1
             : 0;
}

// The day of the rule's nth occurrence (1-based); none when it falls after the calendar's end.
std::optional<std::int64_t> nth_occurrence(const Rule& rule, std::int64_t nth) {
  const PeriodDays start = occurrences_in_period(rule, 0);
  if (nth <= start.count) return start.days[static_cast<std::size_t>(nth - 1)];
  // Period by period through the first cycle, then past as many whole cycles as the count
  // leaves room for, then period by period again.
  std::int64_t left = nth - start.count;
  const std::int64_t cycle = periods_per_cycle(rule);
  std::int64_t in_first_cycle = 0;
  for (std::int64_t period = 1;; ++period) {
    if (period == cycle + 1 && in_first_cycle > 0) {
      const std::int64_t whole_cycles = (left - 1) / in_first_cycle;
      left -= whole_cycles * in_first_cycle;
      period += whole_cycles * cycle;
    }
    if (after_calendar(rule, period)) return std::nullopt;
    const int count = count_in_period(rule, period);
    if (left <= count) {
      const PeriodDays days = occurrences_in_period(rule, period);
      if (left > days.count) return std::nullopt;
      return days.days[static_cast<std::size_t>(left - 1)];
    }
    left -= count;
    if (period <= cycle) in_first_cycle += count;
  }
}

// The last day an occurrence may fall on; none when the rule runs to the calendar's end.
std::optional<std::int64_t> last_day(const Rule& rule) {
  switch (rule.end) {
    case RepeatEnd::never:
      return std::nullopt;
    case RepeatEnd::on_date:
      return std::max(day_number(rule.last), day_number(rule.first));
    case RepeatEnd::after_times:
      return nth_occurrence(rule, std::max<std::int64_t>(1, rule.times));
  }
  return std::nullopt;
}

}  // namespace

std::string rule_record(const Rule& rule) {
  std::string record = free_record;
  put(record, repeat_kind, std::string(1, rule_kind));
  put(record, repeat_date, date_text(rule.first));
  put(record, repeat_time, rule.time.empty() ? whole_day : std::string_view(rule.time));
  put(record, repeat_text, rule.text);
  put_recurrence(record, rule);
  put_end(record, rule);
  return record;
}

std::string exception_record(const Exception& exception) {
  std::string record = free_record;
  put(record, repeat_kind, std::string(1, exception.changed ? changed_kind : taken_away_kind));
  put(record, repeat_date, date_text(exception.date));
  if (exception.changed) {
    put(record, repeat_time, exception.time.empty() ? whole_day : std::string_view(exception.time));
    put(record, repeat_text, exception.text);
  }
  put(record, repeat_rule, digits_text(exception.rule, 6));
  return record;
}

RepeatRecord read_repeat_record(std::string_view record) {
  if (record.size() != static_cast<std::size_t>(repeat_record_length)) return {};
  const char kind = record[0];
  if (kind == rule_kind) return {rule_of_record(record), std::nullopt};
  if (kind == taken_away_kind || kind == changed_kind) {
    return {std::nullopt, exception_of_record(record)};
  }
  return {};
}

bool open_repeats_file() {
  if (!console::open_existing_record_file(repeats_file_name, repeats_file_number,
                                          repeat_record_length, false)) {
    return false;
  }
  refuse_past_bound();
  return true;
}

void create_repeats_file() {
  console::open_record_file(repeats_file_name, repeats_file_number, repeat_record_length);
  refuse_past_bound();
}

void close_repeats_file() {
  console::close_file(repeats_file_number);
}

RepeatsFile read_open_repeats() {
  return read_open_file();
}

RepeatsFile read_repeats_file() {
  RepeatsFile file;
  if (!console::open_existing_record_file(repeats_file_name, repeats_file_number,
                                          repeat_record_length, true)) {
    return file;
  }
  file.refusal = bound_refusal();
  if (file.refusal.empty()) file = read_open_file();
  close_repeats_file();
  return file;
}

std::int64_t add_rule(const Rule& rule) {
  return add_record(rule_record(rule));
}

void replace_rule(std::int64_t record, const Rule& rule) {
  write_durably(record, rule_record(rule));
}

void delete_rule(std::int64_t record, const RepeatsFile& file) {
  bool blanked = false;
  for (const StoredException& stored : file.exceptions) {
    if (stored.exception.rule != record) continue;
    console::write_records(repeats_file_number, stored.record, free_record);
    blanked = true;
  }
  // The exceptions are on the disk before the rule goes, so that none is left behind to apply to
  // a later rule that takes the rule's record.
  if (blanked) console::flush_to_disk(repeats_file_number);
  write_durably(record, free_record);
}

std::int64_t add_exception(const Exception& exception) {
  return add_record(exception_record(exception));
}

void delete_exception(std::int64_t record) {
  write_durably(record, free_record);
}

std::vector<Date> rule_dates(const Rule& rule, const Date& from, const Date& to) {
  const std::int64_t low = std::max(day_number(from), day_number(rule.first));
  std::int64_t high = day_number(to);
  if (const auto last = last_day(rule)) high = std::min(high, *last);
  std::vector<Date> dates;
  if (low > high) return dates;
  const std::int64_t last_period = period_of(rule, high);
  for (std::int64_t period = period_of(rule, low); period <= last_period; ++period) {
    const PeriodDays days = occurrences_in_period(rule, period);
    for (int i = 0; i < days.count; ++i) {
      const std::int64_t day = days.days[static_cast<std::size_t>(i)];
      if (day >= low && day <= high) dates.push_back(date_of_day_number(day));
    }
  }
  return dates;
}

std::vector<Occurrence> occurrences_between(const RepeatsFile& file, const Date& from,
                                            const Date& to) {
  std::vector<std::pair<std::int64_t, std::int64_t>> excepted;  // rule record, day
  for (const StoredException& stored : file.exceptions) {
    const Exception& exception = stored.exception;
    if (exception.date >= from && exception.date <= to) {
      excepted.emplace_back(exception.rule, day_number(exception.date));
    }
  }
  std::sort(excepted.begin(), excepted.end());
  std::vector<Occurrence> occurrences;
  for (const StoredRule& stored : file.rules) {
    for (const Date& date : rule_dates(stored.rule, from, to)) {
      if (!std::binary_search(excepted.begin(), excepted.end(),
                              std::pair{stored.record, day_number(date)})) {
        occurrences.push_back({&stored, date});
      }
    }
  }
  std::stable_sort(occurrences.begin(), occurrences.end(),
                   [](const Occurrence& a, const Occurrence& b) { return a.date < b.date; });
  return occurrences;
}

std::optional<Rule> rule_ended_before(const Rule& rule, const Date& day) {
  if (day <= rule.first) return std::nullopt;
  const std::int64_t cut = day_number(day) - 1;
  if (const auto last = last_day(rule); last && *last <= cut) return rule;
  Rule ended = rule;
  ended.end = RepeatEnd::on_date;
  ended.last = date_of_day_number(cut);
  ended.times = 0;
  return ended;
}

// Days counted from 1 March of year 0 in eras of 400 years, so that the leap day ends a year.
std::int64_t day_number(const Date& date) {
  const std::int64_t year = date.month <= 2 ? date.year - 1 : date.year;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t month_from_march = (date.month + 9) % 12;
  const std::int64_t day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era;
}

Date date_of_day_number(std::int64_t number) {
  const std::int64_t era = (number >= 0 ? number : number - 146096) / 146097;
  const std::int64_t day_of_era = number - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  const int month =
      static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year), month, day};
}

}  // namespace desk
