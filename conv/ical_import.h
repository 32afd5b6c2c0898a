// Deciding what an iCalendar import adds to the calendar and where: each event checked as the
// calendar's day page would take it, cut to the record's 27 characters, and compared with what the
// year's events file and the repeating appointments' file already hold, so that importing a file
// twice adds nothing the second time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "conv/book.h"
#include "conv/ical_events.h"
#include "desk_files/events.h"
#include "desk_files/repeats.h"
#include "desk_files/repeats_import.h"

namespace conv {

struct ImportPlan {
  std::vector<Outcome> outcomes;                   // one per event, in the order of the events
  std::vector<desk::PlacedAppointment> additions;  // what to add where, in the order of the events
  std::vector<desk::PlacedRule> rules;             // the rules to add, in the order of the events
  std::vector<desk::PlacedException> exceptions;   // each after its rule
  std::string refusal;  // why a file cannot be read; then nothing is to be added
};

// What the events file of a year holds (desk::read_year_file).
using StoredYear = std::function<desk::YearFile(int year)>;
// What the repeating appointments' file holds (desk::read_repeats_file).
using StoredRepeats = std::function<desk::RepeatsFile()>;

// An event is refused when it has no readable start, when it is a birthday that the export wrote
// from the address book, when its year lies outside the years the calendar's two-digit file names
// stand for (50 before to 49 after `clock_year`), when the calendar (or an earlier event of the
// import) already has the same date, time and text, or when its year's file is full; never for its
// text. The summary takes its code page 437 form (with_cp437_characters), a longer one is cut; a
// character made "?" and a cut are noted. A repeating event with a rule becomes a rule with its
// exceptions, each changed occurrence's one-off added to its year's file; it is refused when the
// calendar has the same rule. One whose rule the calendar cannot hold gives its occurrences of the
// clock's year and the next, with one note that names what could not be held, and one whose RRULE
// is not followed at all gives its first occurrence, noted. `stored` is asked once for each year
// an event falls in, `stored_repeats` once when there is a rule; the additions take the records
// desk::record_for_addition and desk::repeat_record_for_addition give. A file that is refused
// refuses the whole import.
ImportPlan plan_import(const std::vector<ImportedEvent>& events, int clock_year,
                       const StoredYear& stored, const StoredRepeats& stored_repeats);

}  // namespace conv
