// Everything the desk calendar keeps while it runs: today, the day under the cursor, the tasks and
// people read from the other programs' files, the appointments of the year on show and the
// repeating appointments.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/lifecycle.h"
#include "desk_files/events.h"
#include "desk_files/repeats.h"

namespace zem {

using console::Date;

// A text of the desk kept in Zem::desk_texts, where the texts of thousands of tasks and people lie
// one after another instead of costing an allocation each: where it starts and its length.
struct DeskText {
  std::uint32_t at = 0;
  std::uint8_t length = 0;
};

// A task of "ZEM-TODO.FIL" that is not marked as completed and has a real due date.
struct DueTask {
  Date due;
  DeskText initials;  // trailing blanks removed, as for every desk text
  DeskText text;
};

// A person of "ZEMADRS.FIL" with a real birth date.
struct Birthday {
  Date born;
  DeskText first_name;
  DeskText last_name;
};

// The reminders of today's timed appointments: how long before each one it is given, which were
// given, and today's timed appointments of the year file as last seen while today's year was held
// (the occurrences of the repeating ones come from Zem::repeats).
struct Reminders {
  int minutes = 0;          // 0: none are given
  console::Moment started;  // appointments before it get no reminder
  std::vector<desk::Appointment> given;
  std::vector<desk::Appointment> today;
};

// Everything the calendar keeps while it runs; a fresh start assigns a new value, bar the
// reminders, which stay with the run.
struct Zem {
  Date today;
  Date cursor;                      // the day under the day cursor; its month is the one shown
  std::vector<DueTask> tasks;       // in record order
  std::vector<Birthday> birthdays;  // in record order
  std::string desk_texts;           // the tasks' and the people's texts
  int events_year = 0;              // the year whose appointments are held
  bool events_file_open = false;    // that year's file exists and is open as events_file_number
  std::vector<desk::StoredAppointment> appointments;  // of events_year, in record order
  bool repeats_file_open = false;  // "ZEMRPT.FIL" exists and is open as repeats_file_number
  desk::RepeatsFile repeats;       // its rules and exceptions
  // The occurrences of the rules in one month, ordered by date: worked out whenever the month on
  // show changes, so that a day move reads no file. `occurrences_month` is year * 12 + month.
  int occurrences_month = 0;
  std::vector<desk::Occurrence> occurrences;
  Reminders reminders;
  // The program that takes the calendar's place when it leaves ("zemjot", "zemadrs"); empty when
  // the calendar just ends.
  std::string leave_to;
};

// The text kept in the desk texts.
inline std::string_view text_of(const Zem& zem, const DeskText& text) {
  return std::string_view(zem.desk_texts).substr(text.at, text.length);
}

}  // namespace zem
