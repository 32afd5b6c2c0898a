// Deciding what an iCalendar import adds to the calendar: each event checked as the calendar's
// day page would take it, cut to the record's 27 characters, and compared with what the year's
// events file already holds, so that importing a file twice adds nothing the second time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "conv/book.h"
#include "conv/ical_events.h"
#include "zem/events.h"

namespace conv {

// An appointment for the events file of its year.
struct YearAppointment {
  int year = 0;
  zem::Appointment appointment;
};

struct ImportPlan {
  std::vector<Outcome> outcomes;           // one per event, in the order of the events
  std::vector<YearAppointment> additions;  // what to add, in the order of the events
};

// The appointments the events file of a year already holds.
using StoredAppointments = std::function<std::vector<zem::Appointment>(int year)>;

// An event is refused when it has no readable start, when it is a birthday that the export wrote
// from the address book, when its year lies outside the years the calendar's two-digit file names
// stand for (50 before to 49 after `clock_year`), when its summary holds a character code page 437
// lacks, or when the calendar (or an earlier event of the import) already has the same date, time
// and text. A longer summary is cut, and a repeating event gives its first occurrence; both are
// noted. `stored` is asked once for each year an event falls in.
ImportPlan plan_import(const std::vector<ImportedEvent>& events, int clock_year,
                       const StoredAppointments& stored);

}  // namespace conv
