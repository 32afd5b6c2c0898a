// The calendar's dates in the current directory as the iCalendar export meets them: the events
// files, the scratch pad's tasks and the address book's birth dates.
#pragma once

#include <string>

#include "console/lifecycle.h"
#include "conv/ical_events.h"

namespace conv {

// Every appointment of every events file "ZEMEVTyy.FIL" of the folder (yy taken by the two-digit
// year rule of `today`), in date and time order with the day notes of a day first, but for the
// one-off of each changed occurrence; every rule of "ZEMRPT.FIL" with its exceptions, in record
// order (an import cut short finished first); every task of
// "ZEM-TODO.FIL" but the free slots, in record order; and the birthdays the calendar shows, one
// for each person of "ZEMADRS.FIL" with a name and a real birth date. A missing file gives nothing
// and is not created. An events file longer than a year's file can be, and a repeating
// appointments' file past its bound, give the refusal and an
// empty calendar.
struct DeskRead {
  DeskCalendar calendar;
  std::string refusal;
};
DeskRead read_desk_calendar(const console::Date& today);

// When the birthdays of a person born on `born` begin: the birth date itself, or, when the
// two-digit year makes it lie after `today`, the birthday in the latest year up to today's that
// has the day (a 29 February in a leap year).
console::Date first_birthday(const console::Date& born, const console::Date& today);

}  // namespace conv
