// The years the calendar shows and the one year whose appointments it holds, the cursor's: its
// events file open while it is on show, and the changes of its appointments written through to
// that file.
#pragma once

#include <cstdint>

#include "desk_files/events.h"
#include "zem/state.h"

namespace zem {

// The hundred years the calendar shows and changes: those that the two-digit year rule names
// from today's year (in 2026, 1976-2075), within the years 1-9999. An events file is named by the
// last two digits of its year, so outside them a year would show another year's file.
bool is_calendar_year(const Date& today, int year);

// Makes the year the one whose appointments are held: the events file of the year held before is
// closed; the year's file is opened when it exists (and stays open, so that a second calendar or
// the scratch pad on it is refused with "Permission denied") and read. Nothing is created.
void hold_year(Zem& zem, int year);
// Puts the day cursor on a day of the calendar's years, holding that day's year and the
// occurrences of its month.
void put_cursor_on(Zem& zem, const Date& day);
// Stores an appointment of the held year (its file created when missing) and keeps it in the list.
void add_to_held_year(Zem& zem, const desk::Appointment& appointment);
void replace_in_held_year(Zem& zem, std::int64_t record, const desk::Appointment& appointment);
void delete_from_held_year(Zem& zem, std::int64_t record);

}  // namespace zem
