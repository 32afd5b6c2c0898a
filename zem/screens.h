// The screens and functions of the desk calendar. Each finishes with Next::menu (back to the month
// screen, everything kept), Next::restart (a fresh start: every file closed, the state reset, the
// desk read again) or Next::leave (the calendar ends; when Zem::leave_to names a program, the day
// under the cursor is handed over and that program takes the calendar's place).
#pragma once

#include <string_view>

#include "console/lifecycle.h"
#include "zem/state.h"

namespace zem {

using console::Next;

// The month screen, the calendar's menu: the grid of the cursor's month with the marks of the
// kinds of entry each day holds, the agenda of the cursor's day beside it, the legend, today's
// date and the keys. Left and Right move the cursor by a day, Up and Down by a week, PgUp and PgDn
// by a month (to the month's last day when it is shorter), Home to today; a day outside the
// calendar's years sounds the bell and the cursor stays. Other keys are ignored. Enter, P, F1 or
// ?, G, J and A end it with how the day page, the printed agenda, help, GO TO and the hand-off to
// the scratch pad or the address book end; Esc ends it with Next::leave and no program to leave to.
Next run_month(Zem& zem);

// The day page: every entry of the cursor's day numbered from 1, its appointments in time order
// (day notes first), then its tasks and birthdays, sixteen at a time. N or Ins adds an appointment
// (a time HHMM or Enter for a day note, then a text), a digit starts the number of one to edit
// (Enter keeps a value), D deletes one after a Y; Up and Down scroll by one, PgUp and PgDn by a
// page. Esc at a question cancels it. Tasks and birthdays are changed only in their own programs.
// Esc ends the page with Next::menu.
Next run_day_page(Zem& zem);

// GO TO (G): asks on the today row for a date MMDDYYYY until a real one of the calendar's years is
// typed, the bell for any other, and puts the cursor on it. Enter alone or Esc keeps the cursor.
// Ends with Next::menu.
Next go_to_date(Zem& zem);

// The agenda of the month shown (P), on the printer channel as one printout: each day that has
// entries with them, one line each. The month screen's lower rows tell that it prints and then
// where it went until any key, which ends it with Next::menu.
Next print_month_agenda(const Zem& zem);

// The help screen (F1 or ?): the keys of the month screen and the day page. Any key ends it with
// Next::menu.
Next show_help();

// The hand-off to the scratch pad (J, "zemjot") or the address book (A, "zemadrs"): the program of
// that file name beside the calendar's own is to take its place. Shows nothing and ends with
// Next::leave; a program that is missing then ends the calendar with "File not found".
Next hand_off(Zem& zem, std::string_view program);

}  // namespace zem
