// The desk's dates as an iCalendar file, and the events of an iCalendar file as appointments.
// Appointments are local wall times without a time zone, as the calendar keeps them. Texts are
// UTF-8 without the files' padding.
#pragma once

#include <compare>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/lifecycle.h"
#include "desk_files/repeats.h"

namespace conv {

struct TimeOfDay {
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
  friend auto operator<=>(const TimeOfDay&, const TimeOfDay&) = default;
};

struct Appointment {
  console::Date date;
  std::optional<TimeOfDay> time;  // none for a note for the whole day
  std::string text;
};

struct Task {
  std::string initials;
  std::string text;
  std::optional<console::Date> due;  // none when the task's date is not a real date
  bool completed = false;
};

struct Birthday {
  std::string name;
  console::Date born;
};

// A rule of the calendar with the exceptions of it (their `rule` is not read).
struct RepeatingAppointment {
  desk::Rule rule;
  std::vector<desk::Exception> exceptions;
};

struct DeskCalendar {
  std::vector<Appointment> appointments;  // a changed occurrence's one-off not among them
  std::vector<Task> tasks;
  std::vector<Birthday> birthdays;
  std::vector<RepeatingAppointment> repeating;
};

// One VCALENDAR 2.0: a VEVENT per appointment (a timed one lasts an hour, a day note the whole
// day), a VEVENT with its RRULE per repeating appointment and one for each of its changed
// occurrences (rule_as_vevents), a VTODO per task (DUE when it has a date, STATUS:COMPLETED or
// NEEDS-ACTION), and a yearly VEVENT per birthday from the day of birth on. `stamp` is the DTSTAMP
// of every component, a UTC date-time "YYYYMMDDTHHMMSSZ". Each UID is made from the entry's
// contents, so it stays the same for an unchanged entry from one export to the next; equal entries
// are told apart by their order.
std::string calendar_as_ical(const DeskCalendar& desk, std::string_view stamp);

// The UTC date and time, now, as DTSTAMP takes it.
std::string utc_stamp_now();

struct DateTime {
  console::Date date;
  TimeOfDay time;
};
// Turns a UTC date and time into the local one (the system's time zone, or a fixed one in tests).
using LocalTimeOf = std::function<DateTime(const DateTime& utc)>;
// The system's time zone.
DateTime system_local_time(const DateTime& utc);

// What an import makes of a repeating event.
struct ImportedRule {
  // The rule, with its text and its exceptions' texts in UTF-8; none when the calendar's rules
  // cannot hold the event.
  std::optional<RepeatingAppointment> appointment;
  // With a rule: the occurrences that an override moved to another day (the occurrence itself is
  // taken away). Without one: every occurrence of the clock's year and the next.
  std::vector<Appointment> one_offs;
  std::string not_held;  // what the rules cannot hold ("BYSETPOS", "RDATE"); empty with a rule
};

// A VEVENT as the calendar can take it.
struct ImportedEvent {
  int line = 0;                       // the line of its BEGIN
  std::string summary;                // line breaks and tabs made spaces, trailing spaces dropped
  std::optional<console::Date> date;  // of its first occurrence (first_occurrence)
  std::optional<TimeOfDay> time;      // none for an event of whole days
  bool recurring = false;             // it has an RRULE or RDATE
  std::optional<ImportedRule> rule;   // of a repeating event that has no problem (rule_of_event)
  bool birthday_of_book = false;  // a birthday that calendar_as_ical wrote from the address book
  std::string problem;            // why the event has no date; empty when it has one
};

// The events of every VCALENDAR in the file, or the reason it cannot be read (events empty then).
// A DTSTART in UTC is turned into local time; one with a TZID is taken as the wall time it names;
// seconds are dropped. A VEVENT with a RECURRENCE-ID whose UID names a repeating event of the
// same VCALENDAR is read with that event, not as an event of its own; `clock_year` is the first of
// the two years that an event no rule holds is followed through. `todos` counts the VTODOs, which
// are not read.
struct IcalEvents {
  std::vector<ImportedEvent> events;
  int todos = 0;
  std::string error;
};
IcalEvents events_from_ical(std::string_view text, const LocalTimeOf& local_time_of,
                            int clock_year);

}  // namespace conv
