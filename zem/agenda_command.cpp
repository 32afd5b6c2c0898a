// The agenda on the command line: the arguments, the files read for reading alone, and the lines
// of each day in UTF-8.
#include "zem/agenda_command.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "console/dates.h"
#include "console/error.h"
#include "console/record_file.h"
#include "desk_files/events.h"
#include "desk_files/record_walk.h"
#include "desk_files/repeats.h"
#include "zem/calendar.h"
#include "zem/desk_dates.h"
#include "zem/state.h"
#include "zem/texts.h"

namespace zem {
namespace {

constexpr int usage_status = 2;

struct AgendaArguments {
  int days = 1;
  std::vector<const char*> desk;  // the program's name and the folder, as change_to_desk takes them
};

bool looks_like_number(std::string_view argument) {
  return !argument.empty() &&
         ((argument[0] >= '0' && argument[0] <= '9') || argument[0] == '-' || argument[0] == '+');
}

// 1-366 written in digits alone; none for anything else.
std::optional<int> days_of(std::string_view text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  int days = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    days = days * 10 + (ch - '0');
  }
  if (days < 1 || days > most_agenda_days) return std::nullopt;
  return days;
}

std::optional<AgendaArguments> read_arguments(int argc, const char* const* argv) {
  AgendaArguments arguments;
  arguments.desk.push_back(argv[0]);
  int next = 2;
  if (next < argc && looks_like_number(argv[next])) {
    const std::optional<int> days = days_of(argv[next++]);
    if (!days) return std::nullopt;
    arguments.days = *days;
  }
  if (next < argc) arguments.desk.push_back(argv[next++]);
  if (next < argc) return std::nullopt;
  return arguments;
}

// The appointments of a year's events file, the file opened for reading alone and closed again.
std::vector<desk::StoredAppointment> read_year_to_show(int year) {
  std::vector<desk::StoredAppointment> appointments;
  if (!console::open_existing_record_file(desk::events_file_name(year), desk::events_file_number,
                                          desk::event_record_length, true)) {
    return appointments;
  }
  const std::int64_t count = console::record_count(desk::events_file_number);
  if (count > desk::max_event_records) {
    console::close_file(desk::events_file_number);
    throw std::runtime_error(desk::events_file_name(year) + " holds " + std::to_string(count) +
                             " records, more than a year's events file can hold");
  }
  desk::walk_records(desk::events_file_number, desk::event_record_length, count,
                     [&](std::int64_t record, std::string_view bytes) {
                       if (auto appointment = desk::read_event_record(bytes, year)) {
                         appointments.push_back({record, std::move(*appointment)});
                       }
                     });
  console::close_file(desk::events_file_number);
  return appointments;
}

Date day_after(const Date& day, int days) {
  return desk::date_of_day_number(desk::day_number(day) + days);
}

// "Tue 05 Mar 1991".
std::string day_header(const Date& day) {
  static constexpr const char* weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[32];
  std::snprintf(text, sizeof text, "%s %02d %s %04d", weekdays[console::weekday(day)], day.day,
                months[day.month - 1], day.year);
  return text;
}

std::string appointment_line(const desk::Appointment& appointment) {
  const std::string when = appointment.time.empty()
                               ? std::string("all day")
                               : appointment.time.substr(0, 2) + ":" + appointment.time.substr(2);
  return "  " + when + "  " + console::cp437_to_utf8(appointment.text);
}

void print_day(const Zem& zem, const DayEntries& entries, const Date& day, std::ostream& out) {
  out << day_header(day) << '\n';
  for (const desk::StoredAppointment& stored : entries.appointments) {
    out << appointment_line(stored.appointment) << '\n';
  }
  for (const DueTask* task : entries.tasks) {
    out << "  due  " << console::cp437_to_utf8(task_text(zem, *task)) << '\n';
  }
  for (const Birthday* birthday : entries.birthdays) {
    out << "  birthday  " << console::cp437_to_utf8(birthday_text(zem, *birthday, day.year))
        << '\n';
  }
}

void close_quietly() {
  try {
    console::close_all();
  } catch (const console::Error&) {
  }
}

}  // namespace

int print_agenda(const Date& today, int days, std::ostream& out) {
  Zem zem;
  zem.today = today;
  read_desk_dates(zem);
  zem.repeats = desk::read_repeats_file();
  if (!zem.repeats.refusal.empty()) throw std::runtime_error(zem.repeats.refusal);
  bool printed = false;
  Date day = today;
  for (int n = 0; n < days; ++n, day = day_after(day, 1)) {
    if (day.year != zem.events_year) {
      zem.appointments = read_year_to_show(day.year);
      zem.events_year = day.year;
    }
    const DayEntries entries = entries_of(zem, day);
    if (entries.size() == 0) continue;
    print_day(zem, entries, day, out);
    printed = true;
  }
  return printed ? 0 : 1;
}

std::optional<int> answer_agenda(int argc, const char* const* argv, const Date& today,
                                 std::ostream& out, std::ostream& err) {
  if (argc < 2 || std::string_view(argv[1]) != "--agenda") return std::nullopt;
  const std::optional<AgendaArguments> arguments = read_arguments(argc, argv);
  if (!arguments) {
    err << "Usage: zem --agenda [DAYS] [FOLDER], DAYS a whole number 1-" << most_agenda_days
        << " (1 when not given)\n";
    return usage_status;
  }
  if (const auto failure =
          change_to_desk(static_cast<int>(arguments->desk.size()), arguments->desk.data())) {
    err << "zem: " << *failure << ".\n";
    return usage_status;
  }
  try {
    return print_agenda(today, arguments->days, out);
  } catch (const std::runtime_error& refusal) {
    err << "zem: " << refusal.what() << ".\n";
    return usage_status;
  } catch (const console::Error& error) {
    close_quietly();
    err << "zem: " << error.message();
    if (error.code() == console::ErrorCode::permission_denied) {
      err << ": the files are in use; leave the scratch pad, the address book or the calendar"
             " that changes them in this folder and try again";
    }
    err << '\n';
    return usage_status;
  }
}

}  // namespace zem
