// The dates the calendar shows: the tasks falling due and the birthdays read from the other two
// programs' files, and a day's or a month's entries of all three kinds.
#include "zem/desk_dates.h"

#include <algorithm>
#include <cstdio>

#include "console/dates.h"
#include "console/record_file.h"
#include "desk_files/birthdays.h"
#include "desk_files/record_walk.h"
#include "desk_files/task_file.h"
#include "zem/held_repeats.h"

namespace zem {
namespace {

// The length of the text without its trailing blanks. Desk texts are mostly blanks at the end, so
// they are skipped eight at a time.
std::size_t trimmed_length(std::string_view bytes) {
  constexpr std::string_view eight_blanks = "        ";
  std::size_t length = bytes.size();
  while (length >= 8 && bytes.substr(length - 8, 8) == eight_blanks) length -= 8;
  while (length > 0 && bytes[length - 1] == ' ') --length;
  return length;
}

// Keeps a field's text without its trailing blanks among the desk texts.
DeskText keep(Zem& zem, std::string_view bytes) {
  const std::size_t length = trimmed_length(bytes);
  const DeskText kept{static_cast<std::uint32_t>(zem.desk_texts.size()),
                      static_cast<std::uint8_t>(length)};
  zem.desk_texts.append(bytes.substr(0, length));
  return kept;
}

void read_tasks(Zem& zem) {
  if (!desk::open_task_file_to_read()) return;
  const std::int64_t count = desk::task_count();
  zem.tasks.reserve(static_cast<std::size_t>(count));
  desk::walk_records(
      desk::task_file_number, desk::task_record_length, count,
      [&zem](std::int64_t, std::string_view record) {
        using desk::task_layout;
        if (desk::is_marked(desk::field_in<desk::task_layout, desk::subtract_mark>(record))) return;
        const auto due = console::read_mmddyy(desk::field_in<desk::task_layout, desk::date>(record),
                                              zem.today.year);
        if (!due) return;
        const DeskText initials =
            keep(zem, desk::field_in<desk::task_layout, desk::initials>(record));
        zem.tasks.push_back(
            {*due, initials, keep(zem, desk::field_in<desk::task_layout, desk::task>(record))});
      });
  console::close_file(desk::task_file_number);
}

void read_birthdays(Zem& zem) {
  desk::walk_birthdays(zem.today.year,
                       [&zem](const Date& born, std::string_view first, std::string_view last) {
                         const DeskText first_kept = keep(zem, first);
                         zem.birthdays.push_back({born, first_kept, keep(zem, last)});
                       });
}

}  // namespace

void read_desk_dates(Zem& zem) {
  zem.tasks.clear();
  zem.birthdays.clear();
  zem.desk_texts.clear();
  read_tasks(zem);
  read_birthdays(zem);
}

Date birthday_in(const Birthday& birthday, int year) {
  // The birth date is a real date, so only 29 February can miss in another year.
  const bool leap_day = birthday.born.month == 2 && birthday.born.day == 29;
  return {year, birthday.born.month,
          leap_day && !console::is_leap_year(year) ? 28 : birthday.born.day};
}

bool is_late(const Zem& zem, const DueTask& task) {
  return task.due <= zem.today;
}

namespace {

// The one-off appointments of a day of the held year, in time order, then its occurrences, the
// two merged by time with the one-offs first among equals.
std::vector<DayAppointment> appointments_of(const Zem& zem, const Date& day) {
  std::vector<desk::StoredAppointment> one_offs;
  if (day.year == zem.events_year) {
    for (const desk::StoredAppointment& stored : zem.appointments) {
      const desk::Appointment& a = stored.appointment;
      if (a.month == day.month && a.day == day.day) one_offs.push_back(stored);
    }
    desk::sort_by_time(one_offs);
  }
  std::vector<DayAppointment> appointments;
  for (const desk::StoredAppointment& stored : one_offs) appointments.push_back({stored, nullptr});
  for (const desk::Occurrence& occurrence : occurrences_on(zem, day)) {
    const desk::Rule& rule = occurrence.rule->rule;
    appointments.push_back({{0, {day.month, day.day, rule.time, rule.text}}, occurrence.rule});
  }
  std::stable_sort(appointments.begin(), appointments.end(),
                   [](const DayAppointment& one, const DayAppointment& other) {
                     const std::string& a = one.appointment.time;
                     const std::string& b = other.appointment.time;
                     return a.empty() != b.empty() ? a.empty() : a < b;
                   });
  return appointments;
}

}  // namespace

DayEntries entries_of(const Zem& zem, const Date& day) {
  DayEntries entries;
  entries.appointments = appointments_of(zem, day);
  for (const DueTask& task : zem.tasks) {
    if (task.due == day) entries.tasks.push_back(&task);
  }
  for (const Birthday& birthday : zem.birthdays) {
    if (birthday_in(birthday, day.year) == day) entries.birthdays.push_back(&birthday);
  }
  return entries;
}

std::array<DayMarks, 32> month_marks(const Zem& zem) {
  std::array<DayMarks, 32> marks{};
  const Date& shown = zem.cursor;
  if (shown.year == zem.events_year) {
    for (const desk::StoredAppointment& stored : zem.appointments) {
      if (stored.appointment.month == shown.month) marks[stored.appointment.day].appointment = true;
    }
  }
  for (const desk::Occurrence& occurrence : occurrences_in_month(zem, shown.year, shown.month)) {
    marks[occurrence.date.day].appointment = true;
  }
  for (const DueTask& task : zem.tasks) {
    if (task.due.year != shown.year || task.due.month != shown.month) continue;
    marks[task.due.day].task = true;
    if (is_late(zem, task)) marks[task.due.day].late = true;
  }
  for (const Birthday& birthday : zem.birthdays) {
    const Date day = birthday_in(birthday, shown.year);
    if (day.month == shown.month) marks[day.day].birthday = true;
  }
  return marks;
}

}  // namespace zem
