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

std::string long_date(const Date& day) {
  static constexpr const char* names[] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                          "THURSDAY", "FRIDAY", "SATURDAY"};
  char text[32];
  std::snprintf(text, sizeof text, "%s %02d-%02d-%04d", names[console::weekday(day)], day.month,
                day.day, day.year);
  return text;
}

std::string month_title(int year, int month) {
  static constexpr const char* names[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                          "MAY",       "JUNE",     "JULY",     "AUGUST",
                                          "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
  return std::string(names[month - 1]) + " " + std::to_string(year);
}

}  // namespace zem
