// The reminder of today's timed appointments while the calendar waits for a key: a set number of
// minutes before each, the bell sounds once and the appointment stands on row 22 (the month
// screen's today row, the day page's answer row) until the next key.
#pragma once

#include <chrono>
#include <string>

#include "zem/state.h"

namespace zem {

inline constexpr int default_remind_minutes = 10;

// The minutes of a ZEM_REMIND setting: a whole number 0-1440 (0: no reminders); anything else,
// and no setting, gives default_remind_minutes.
int remind_minutes(const char* setting);

// The reminders of a run started at the moment, with the minutes of ZEM_REMIND. Appointments
// not after the start, and those passed when they are added, are not reminded; one whose reminder
// time has come but that is still ahead is reminded at the first key wait.
Reminders start_reminders(console::Moment started);

// Today's timed appointments, read from today's year file before any year is held when the cursor
// starts in another year (else the held year's appointments give them at each key wait). The file
// is not kept open. The occurrences of the repeating ones come from the rules held.
void read_todays_appointments(Zem& zem);

// As console::wait_key, but each reminder that falls due before the key is given as it does: the
// bell and its line. The wait sleeps until the next reminder at most, and the line stays until the
// key, which the caller's redraw then takes away.
std::string wait_key_with_reminders(Zem& zem);

}  // namespace zem
