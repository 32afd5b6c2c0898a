// Reading the calendar, the scratch pad's tasks and the birthdays for the iCalendar export, each
// file with its program's own layout.
#include "conv/desk_calendar.h"

#include <algorithm>
#include <filesystem>
#include <regex>

#include "console/cp437.h"
#include "console/dates.h"
#include "console/record_file.h"
#include "conv/person.h"
#include "jot/task_file.h"
#include "zem/desk_dates.h"
#include "zem/events.h"
#include "zem/state.h"
#include "zem/texts.h"

namespace conv {
namespace {

std::string utf8_of(std::string_view bytes) {
  return trim_trailing_spaces(console::cp437_to_utf8(bytes));
}

std::optional<TimeOfDay> time_of(const std::string& hhmm) {
  if (hhmm.empty()) return std::nullopt;
  return TimeOfDay{std::stoi(hhmm.substr(0, 2)), std::stoi(hhmm.substr(2, 2))};
}

// The years of the events files in the folder.
std::vector<int> event_years(int clock_year) {
  static const std::regex name("ZEMEVT([0-9]{2})\\.FIL");
  std::vector<int> years;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::smatch digits;
    const std::string file = entry.path().filename().string();
    if (std::regex_match(file, digits, name)) {
      years.push_back(console::full_year(std::stoi(digits[1]), clock_year));
    }
  }
  return years;
}

// The appointments of every events file; the refusal of the first that cannot be read stops it.
std::vector<Appointment> all_appointments(int clock_year, std::string& refusal) {
  std::vector<Appointment> appointments;
  for (int year : event_years(clock_year)) {
    zem::YearFile file = zem::read_year_file(year);
    if (!file.refusal.empty()) {
      refusal = std::move(file.refusal);
      return {};
    }
    for (const zem::StoredAppointment& stored : file.appointments) {
      const zem::Appointment& entry = stored.appointment;
      appointments.push_back({{year, entry.month, entry.day},
                              time_of(entry.time),
                              console::cp437_to_utf8(entry.text)});
    }
  }
  // Day notes of a day before its timed appointments; equal ones in record order.
  std::stable_sort(appointments.begin(), appointments.end(), [](const auto& a, const auto& b) {
    return std::tie(a.date, a.time) < std::tie(b.date, b.time);
  });
  return appointments;
}

std::vector<Task> all_tasks(int clock_year) {
  if (!jot::open_task_file_to_read()) return {};
  std::vector<Task> tasks;
  const std::int64_t count = jot::task_count();
  for (std::int64_t record = 1; record <= count; ++record) {
    constexpr int file = jot::task_file_number;
    console::read_record(file, record);
    if (console::field(file, jot::task).starts_with("   ")) continue;
    tasks.push_back({utf8_of(console::field(file, jot::initials)),
                     utf8_of(console::field(file, jot::task)),
                     console::read_mmddyy(console::field(file, jot::date), clock_year),
                     console::field(file, jot::subtract_mark).starts_with('Y')});
  }
  console::close_file(jot::task_file_number);
  return tasks;
}

// The birthdays the calendar shows.
std::vector<Birthday> all_birthdays(const console::Date& today) {
  zem::Zem calendar;
  calendar.today = today;
  zem::read_desk_dates(calendar);
  std::vector<Birthday> birthdays;
  for (const zem::Birthday& person : calendar.birthdays) {
    birthdays.push_back({console::cp437_to_utf8(zem::birthday_name(calendar, person)),
                         first_birthday(person.born, today)});
  }
  return birthdays;
}

}  // namespace

console::Date first_birthday(const console::Date& born, const console::Date& today) {
  if (born <= today) return born;
  console::Date birthday{today.year, born.month, born.day};
  while (!console::is_real_date(birthday)) --birthday.year;
  return birthday;
}

DeskRead read_desk_calendar(const console::Date& today) {
  DeskRead read;
  read.calendar.appointments = all_appointments(today.year, read.refusal);
  if (!read.refusal.empty()) return read;
  read.calendar.tasks = all_tasks(today.year);
  read.calendar.birthdays = all_birthdays(today);
  return read;
}

}  // namespace conv
