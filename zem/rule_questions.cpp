// The rule of a repeating appointment asked in a few short questions, each on the answer row.
#include "zem/rule_questions.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "console/dates.h"
#include "zem/answer_row.h"
#include "zem/input.h"
#include "zem/texts.h"

namespace zem {
namespace {

using Weekdays = std::array<bool, 7>;

bool is_number(const std::string& text, std::size_t most_digits) {
  return !text.empty() && text.size() <= most_digits &&
         std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) &&
         std::stoll(text) >= 1;
}

std::optional<desk::Frequency> ask_frequency() {
  const Answer answer =
      ask_on_answer_row("REPEATS: D DAILY, W WEEKLY, M MONTHLY, Y YEARLY: ",
                        [](const std::string& typed) { return is_one_of(typed, "DWMY"); });
  if (!answer) return std::nullopt;
  switch (upper_case((*answer)[0])) {
    case 'D':
      return desk::Frequency::daily;
    case 'W':
      return desk::Frequency::weekly;
    case 'M':
      return desk::Frequency::monthly;
    default:
      return desk::Frequency::yearly;
  }
}

std::optional<int> ask_interval(desk::Frequency frequency) {
  static constexpr const char* units[] = {"DAYS", "WEEKS", "MONTHS", "YEARS"};
  const std::string prompt =
      std::string("EVERY HOW MANY ") + units[static_cast<int>(frequency)] + " (ENTER = 1): ";
  const Answer answer = ask_on_answer_row(
      prompt, [](const std::string& typed) { return typed.empty() || is_number(typed, 3); });
  if (!answer) return std::nullopt;
  return answer->empty() ? 1 : std::stoi(*answer);
}

// The days an answer such as "-M-W-F-" names: seven places, each the day's letter (in either
// case) or "-", at least one day.
std::optional<Weekdays> weekdays_of(const std::string& answer) {
  if (answer.size() != 7) return std::nullopt;
  Weekdays days{};
  for (std::size_t day = 0; day < 7; ++day) {
    if (answer[day] == '-') continue;
    if (upper_case(answer[day]) != weekday_letters[day]) return std::nullopt;
    days[day] = true;
  }
  if (std::none_of(days.begin(), days.end(), [](bool on) { return on; })) return std::nullopt;
  return days;
}

std::optional<Weekdays> ask_weekdays(const console::Date& first) {
  Weekdays own{};
  own[static_cast<std::size_t>(console::weekday(first))] = true;
  const Answer answer = ask_on_answer_row(
      "ON WHICH DAYS, AS SMTWTFS WITH - FOR THE OTHERS (ENTER = " + weekdays_text(own) + "): ",
      [](const std::string& typed) { return typed.empty() || weekdays_of(typed).has_value(); });
  if (!answer) return std::nullopt;
  return answer->empty() ? own : *weekdays_of(*answer);
}

// A monthly rule's ordinal: 0 on the first date's day of the month, 1-4 on that weekday of the
// month, -1 on the last such weekday; the choices are those that the first date itself is.
std::optional<int> ask_monthly_ordinal(const console::Date& first) {
  const int week = (first.day - 1) / 7 + 1;
  const bool last = first.day + 7 > console::days_in_month(first.year, first.month);
  const std::string weekday = weekday_name(first);
  std::string prompt = "ON THE " + nth(first.day) + " (D)";
  std::string letters = "D";
  if (week <= 4) {
    prompt += ", THE " + nth(week) + " " + weekday + " (W)";
    letters += 'W';
  }
  if (last) {
    prompt += ", THE LAST " + weekday + " (L)";
    letters += 'L';
  }
  const Answer answer = ask_on_answer_row(
      prompt + ": ", [&letters](const std::string& typed) { return is_one_of(typed, letters); });
  if (!answer) return std::nullopt;
  const char chosen = upper_case((*answer)[0]);
  return chosen == 'D' ? 0 : chosen == 'W' ? week : -1;
}

// The end of the rule: Enter never, eight digits a last day (not before the first), fewer a number
// of times. False after Esc.
bool ask_end(desk::Rule& rule) {
  const console::Date first = rule.first;
  const Answer answer =
      ask_on_answer_row("ENDS: ENTER = NEVER, A LAST DAY MMDDYYYY, OR A NUMBER OF TIMES: ",
                        [&first](const std::string& typed) {
                          if (typed.empty() || is_number(typed, 7)) return true;
                          const auto last = date_of_mmddyyyy(typed);
                          return last && *last >= first;
                        });
  if (!answer) return false;
  if (answer->empty()) {
    rule.end = desk::RepeatEnd::never;
  } else if (answer->size() == 8) {
    rule.end = desk::RepeatEnd::on_date;
    rule.last = *date_of_mmddyyyy(*answer);
  } else {
    rule.end = desk::RepeatEnd::after_times;
    rule.times = std::stoll(*answer);
  }
  return true;
}

}  // namespace

std::optional<desk::Rule> ask_rule(const desk::Rule& start) {
  desk::Rule rule = start;
  const auto frequency = ask_frequency();
  if (!frequency) return std::nullopt;
  rule.frequency = *frequency;
  const auto interval = ask_interval(rule.frequency);
  if (!interval) return std::nullopt;
  rule.interval = *interval;
  rule.weekdays = {};
  rule.ordinal = 0;
  if (rule.frequency == desk::Frequency::weekly) {
    const auto days = ask_weekdays(rule.first);
    if (!days) return std::nullopt;
    rule.weekdays = *days;
  }
  if (rule.frequency == desk::Frequency::monthly) {
    const auto ordinal = ask_monthly_ordinal(rule.first);
    if (!ordinal) return std::nullopt;
    rule.ordinal = *ordinal;
    if (rule.ordinal != 0)
      rule.weekdays[static_cast<std::size_t>(console::weekday(rule.first))] = true;
  }
  if (!ask_end(rule)) return std::nullopt;
  return rule;
}

Repetition ask_repetition(const desk::Rule& start) {
  const console::Date first = start.first;
  const Answer answer =
      ask_on_answer_row("LAST DAY MMDDYYYY, ENTER = THIS DAY ONLY, R = REPEATS: ",
                        [&first](const std::string& typed) {
                          const auto last = date_of_mmddyyyy(typed);
                          return typed.empty() || is_one_of(typed, "R") || (last && *last >= first);
                        });
  if (!answer) return {true, std::nullopt};
  if (answer->empty()) return {};
  if (is_one_of(*answer, "R")) {
    const auto rule = ask_rule(start);
    return {!rule, rule};
  }
  const console::Date last = *date_of_mmddyyyy(*answer);
  if (last == first) return {};
  desk::Rule days_away = start;
  days_away.frequency = desk::Frequency::daily;
  days_away.end = desk::RepeatEnd::on_date;
  days_away.last = last;
  return {false, days_away};
}

}  // namespace zem
