// The calendar's dates in the current directory as the iCalendar conversions meet them: read for
// the export from the events files, the scratch pad's tasks and the address book's birth dates,
// and the imported appointments added to the events files.
#pragma once

#include <vector>

#include "console/lifecycle.h"
#include "conv/ical_events.h"
#include "conv/ical_import.h"
#include "zem/events.h"

namespace conv {

// Every appointment of every events file "ZEMEVTyy.FIL" of the folder (yy taken by the two-digit
// year rule of `today`), in date and time order with the day notes of a day first; every task of
// "ZEM-TODO.FIL" but the free slots, in record order; and the birthdays the calendar shows, one
// for each person of "ZEMADRS.FIL" with a name and a real birth date. A missing file gives nothing
// and is not created.
DeskCalendar read_desk_calendar(const console::Date& today);

// When the birthdays of a person born on `born` begin: the birth date itself, or, when the
// two-digit year makes it lie after `today`, the birthday in the latest year up to today's that
// has the day (a 29 February in a leap year).
console::Date first_birthday(const console::Date& born, const console::Date& today);

// The appointments of the year's events file; nothing when it is missing.
std::vector<zem::Appointment> appointments_of_year(int year);
// Adds each appointment to the events file of its year, created when missing; each write is on
// the disk before the next.
void add_appointments(const std::vector<YearAppointment>& additions);

}  // namespace conv
