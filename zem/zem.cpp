// The calendar's spine: its start, and the top loop that runs the month screen and finishes every
// screen by returning to the month, starting afresh or leaving.
#include <string_view>
#include <utility>

#include "console/lifecycle.h"
#include "desk_files/repeats_import.h"
#include "zem/calendar.h"
#include "zem/day_hand_over.h"
#include "zem/desk_dates.h"
#include "zem/held_repeats.h"
#include "zem/held_year.h"
#include "zem/reminder.h"
#include "zem/screens.h"
#include "zem/state.h"

namespace zem {
namespace {

// Every file closed and the state reset, the reminders given kept; an import of repeating
// appointments that was cut short finished; today from the clock, the cursor on the day handed
// over or on today, the tasks and people read, the cursor's year and the repeating appointments
// held.
Next restart_calendar(Zem& zem) {
  console::clear_all_state();
  desk::finish_repeats_import();
  Reminders reminders = std::move(zem.reminders);
  zem = Zem{};
  zem.reminders = std::move(reminders);
  console::set_printer_width("LPT1:", 100);
  zem.today = console::clock_day();
  zem.cursor = take_handed_over_day(zem.today).value_or(zem.today);
  read_desk_dates(zem);
  read_todays_appointments(zem);
  hold_year(zem, zem.cursor.year);
  hold_repeats(zem);
  return Next::menu;
}

// The calendar ends here, or the program it leaves to takes its place with the day under the
// cursor.
void leave_calendar(const Zem& zem) {
  if (zem.leave_to.empty()) return;
  hand_over_day(zem.cursor);
  console::start_program_beside(zem.leave_to);
}

}  // namespace

Next hand_off(Zem& zem, std::string_view program) {
  zem.leave_to = program;
  return Next::leave;
}

void run() {
  Zem zem;
  zem.reminders = start_reminders(console::clock_now());
  Next next = restart_calendar(zem);
  for (;;) {
    switch (next) {
      case Next::menu:
        next = run_month(zem);
        break;
      case Next::restart:
        next = restart_calendar(zem);
        break;
      case Next::leave:
        leave_calendar(zem);
        return;
    }
  }
}

}  // namespace zem
