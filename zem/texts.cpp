// The texts of the calendar's entries and dates.
#include "zem/texts.h"

#include <cstdio>

#include "console/dates.h"
#include "desk_files/birthdays.h"

namespace zem {

std::string appointment_text(const desk::Appointment& appointment) {
  const std::string time = appointment.time.empty()
                               ? std::string("NOTE ")
                               : appointment.time.substr(0, 2) + ":" + appointment.time.substr(2);
  return time + " " + appointment.text;
}

std::string appointment_text(const DayAppointment& appointment) {
  const std::string text = appointment_text(appointment.appointment);
  return appointment.rule == nullptr ? text : std::string(1, repeats_mark) + " " + text;
}

std::string task_text(const Zem& zem, const DueTask& task) {
  std::string text(text_of(zem, task.initials));
  if (!text.empty()) text += ": ";
  return text.append(text_of(zem, task.text));
}

std::string birthday_name(const Zem& zem, const Birthday& birthday) {
  return desk::birthday_name(text_of(zem, birthday.first_name), text_of(zem, birthday.last_name));
}

std::string birthday_text(const Zem& zem, const Birthday& birthday, int year) {
  const std::string name = birthday_name(zem, birthday);
  const int age = year - birthday.born.year;
  return age > 0 ? name + ", " + std::to_string(age) : name;
}

std::vector<AgendaLine> agenda_lines(const Zem& zem, const DayEntries& entries) {
  std::vector<AgendaLine> lines;
  for (const DayAppointment& appointment : entries.appointments) {
    lines.push_back({Kind::appointment, appointment_text(appointment)});
  }
  for (const DueTask* task : entries.tasks) {
    const Kind kind = is_late(zem, *task) ? Kind::late : Kind::task;
    lines.push_back({kind, std::string(1, mark_of(kind)) + " " + task_text(zem, *task)});
  }
  for (const Birthday* birthday : entries.birthdays) {
    lines.push_back({Kind::birthday, std::string(1, mark_of(Kind::birthday)) + " " +
                                         birthday_text(zem, *birthday, zem.cursor.year)});
  }
  return lines;
}

std::string rule_text(const desk::Rule& rule) {
  static constexpr const char* units[] = {"DAY", "WEEK", "MONTH", "YEAR"};
  const std::string unit = units[static_cast<int>(rule.frequency)];
  std::string text = rule.interval == 1
                         ? "EVERY " + unit
                         : "EVERY " + std::to_string(rule.interval) + " " + unit + "S";
  char date[16];
  switch (rule.frequency) {
    case desk::Frequency::daily:
      break;
    case desk::Frequency::weekly:
      text += " ON " + weekdays_text(rule.weekdays);
      break;
    case desk::Frequency::monthly:
      text +=
          " ON THE " + (rule.ordinal == 0    ? nth(rule.first.day)
                        : rule.ordinal == -1 ? "LAST " + weekday_name(rule.first)
                                             : nth(rule.ordinal) + " " + weekday_name(rule.first));
      break;
    case desk::Frequency::yearly:
      std::snprintf(date, sizeof date, " ON %02d-%02d", rule.first.month, rule.first.day);
      text += date;
      break;
  }
  if (rule.end == desk::RepeatEnd::on_date) {
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", rule.last.month, rule.last.day,
                  rule.last.year);
    text += std::string(", UNTIL ") + date;
  }
  if (rule.end == desk::RepeatEnd::after_times)
    text += ", " + std::to_string(rule.times) + " TIMES";
  return text;
}

std::string weekdays_text(const std::array<bool, 7>& days) {
  std::string text(7, '-');
  for (std::size_t day = 0; day < 7; ++day) {
    if (days[day]) text[day] = weekday_letters[day];
  }
  return text;
}

std::string nth(int number) {
  const int tens = number % 100 / 10;
  const int last = number % 10;
  if (tens == 1 || last == 0 || last > 3) return std::to_string(number) + "TH";
  return std::to_string(number) + (last == 1 ? "ST" : last == 2 ? "ND" : "RD");
}

std::string weekday_name(const Date& day) {
  static constexpr const char* names[] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                          "THURSDAY", "FRIDAY", "SATURDAY"};
  return names[console::weekday(day)];
}

std::string long_date(const Date& day) {
  char text[16];
  std::snprintf(text, sizeof text, " %02d-%02d-%04d", day.month, day.day, day.year);
  return weekday_name(day) + text;
}

std::string month_title(int year, int month) {
  static constexpr const char* names[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                          "MAY",       "JUNE",     "JULY",     "AUGUST",
                                          "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
  return std::string(names[month - 1]) + " " + std::to_string(year);
}

}  // namespace zem
