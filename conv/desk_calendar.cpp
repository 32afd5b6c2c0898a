// Reading the calendar, the scratch pad's tasks and the birthdays for the iCalendar export, each
// file with its layout in desk_files/.
#include "conv/desk_calendar.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "console/cp437.h"
#include "console/dates.h"
#include "console/record_file.h"
#include "conv/ical_repeat.h"
#include "conv/person.h"
#include "desk_files/birthdays.h"
#include "desk_files/events.h"
#include "desk_files/repeats.h"
#include "desk_files/repeats_import.h"
#include "desk_files/task_file.h"

namespace conv {
namespace {

std::string utf8_of(std::string_view bytes) {
  return trim_trailing_spaces(console::cp437_to_utf8(bytes));
}

// The years of the events files in the folder.
std::vector<int> event_years(int clock_year) {
  std::vector<int> years;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (const auto digits = desk::year_digits_of_events_file(entry.path().filename().string())) {
      years.push_back(console::full_year(*digits, clock_year));
    }
  }
  return years;
}

// The appointments of every events file; the refusal of the first that cannot be read stops it.
std::vector<Appointment> all_appointments(int clock_year, std::string& refusal) {
  std::vector<Appointment> appointments;
  for (int year : event_years(clock_year)) {
    desk::YearFile file = desk::read_year_file(year);
    if (!file.refusal.empty()) {
      refusal = std::move(file.refusal);
      return {};
    }
    for (const desk::StoredAppointment& stored : file.appointments) {
      const desk::Appointment& entry = stored.appointment;
      appointments.push_back({{year, entry.month, entry.day},
                              time_of_field(entry.time),
                              console::cp437_to_utf8(entry.text)});
    }
  }
  // Day notes of a day before its timed appointments; equal ones in record order.
  std::stable_sort(appointments.begin(), appointments.end(), [](const auto& a, const auto& b) {
    return std::tie(a.date, a.time) < std::tie(b.date, b.time);
  });
  return appointments;
}

// The rules with their exceptions, texts in UTF-8.
std::vector<RepeatingAppointment> all_repeating(const desk::RepeatsFile& file) {
  std::vector<RepeatingAppointment> repeating;
  std::map<std::int64_t, std::size_t> rule_at;
  for (const desk::StoredRule& stored : file.rules) {
    rule_at[stored.record] = repeating.size();
    repeating.push_back({stored.rule, {}});
    repeating.back().rule.text = console::cp437_to_utf8(stored.rule.text);
  }
  for (const desk::StoredException& stored : file.exceptions) {
    const auto found = rule_at.find(stored.exception.rule);
    if (found == rule_at.end()) continue;
    desk::Exception exception = stored.exception;
    exception.text = console::cp437_to_utf8(exception.text);
    repeating[found->second].exceptions.push_back(std::move(exception));
  }
  return repeating;
}

// Takes out of the appointments the one-off of each changed occurrence, which the export writes
// as the change of its rule.
void leave_out_changed(std::vector<Appointment>& appointments,
                       const std::vector<RepeatingAppointment>& repeating) {
  for (const RepeatingAppointment& entry : repeating) {
    for (const desk::Exception& exception : entry.exceptions) {
      if (!exception.changed) continue;
      const auto one_off =
          std::find_if(appointments.begin(), appointments.end(), [&](const auto& a) {
            return a.date == exception.date && a.time == time_of_field(exception.time) &&
                   a.text == exception.text;
          });
      if (one_off != appointments.end()) appointments.erase(one_off);
    }
  }
}

std::vector<Task> all_tasks(int clock_year) {
  if (!desk::open_task_file_to_read()) return {};
  std::vector<Task> tasks;
  const std::int64_t count = desk::task_count();
  for (std::int64_t record = 1; record <= count; ++record) {
    constexpr int file = desk::task_file_number;
    console::read_record(file, record);
    if (desk::is_free_slot(console::field_view(file, desk::task))) continue;
    tasks.push_back({utf8_of(console::field(file, desk::initials)),
                     utf8_of(console::field(file, desk::task)),
                     console::read_mmddyy(console::field(file, desk::date), clock_year),
                     desk::is_marked(console::field_view(file, desk::subtract_mark))});
  }
  console::close_file(desk::task_file_number);
  return tasks;
}

// The birthdays the calendar shows.
std::vector<Birthday> all_birthdays(const console::Date& today) {
  std::vector<Birthday> birthdays;
  desk::walk_birthdays(
      today.year, [&](const console::Date& born, std::string_view first, std::string_view last) {
        birthdays.push_back({console::cp437_to_utf8(desk::birthday_name(first, last)),
                             first_birthday(born, today)});
      });
  return birthdays;
}

}  // namespace

console::Date first_birthday(const console::Date& born, const console::Date& today) {
  if (born <= today) return born;
  // With today in 2026, a birth date of 2028-02-29 tries 2026 and 2025 and settles on 2024-02-29.
  // The loop ends only on a real date, so `born` must be a day that some year has. The result may
  // still lie later in today's year.
  console::Date birthday{today.year, born.month, born.day};
  while (!console::is_real_date(birthday)) --birthday.year;
  return birthday;
}

DeskRead read_desk_calendar(const console::Date& today) {
  DeskRead read;
  desk::finish_repeats_import();
  read.calendar.appointments = all_appointments(today.year, read.refusal);
  if (!read.refusal.empty()) return read;
  const desk::RepeatsFile repeats = desk::read_repeats_file();
  if (!repeats.refusal.empty()) {
    read.refusal = repeats.refusal;
    read.calendar.appointments.clear();
    return read;
  }
  read.calendar.repeating = all_repeating(repeats);
  leave_out_changed(read.calendar.appointments, read.calendar.repeating);
  read.calendar.tasks = all_tasks(today.year);
  read.calendar.birthdays = all_birthdays(today);
  return read;
}

}  // namespace conv
