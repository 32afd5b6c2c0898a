// The dates and times of iCalendar values as a file writes them, and the first occurrence of a
// repeating event: the earliest of its start, its RDATEs and the dates of its RRULE that no EXDATE
// takes away.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "conv/ical.h"
#include "conv/ical_events.h"

namespace conv {

// A DATE ("20260302") or a DATE-TIME ("20260302T090000", "Z" after it for UTC; the seconds, 00-60,
// are dropped). A time zone named by a TZID is not applied: the time is the wall time it names.
struct Moment {
  console::Date date;
  std::optional<TimeOfDay> time;  // none for a DATE
  bool utc = false;
};
// The moment of a value, or none when it is neither form or not a real date and time.
std::optional<Moment> moment_of(std::string_view value);

struct FirstOccurrence {
  std::optional<Moment> moment;  // in the form of the start: its time, if it has one, and zone
  std::string problem;           // why there is none; empty when there is
};

// The first occurrence of the VEVENT whose DTSTART is `start`. The start always counts as the
// first date of its RRULE (for COUNT too). An EXDATE with a time takes away the occurrence of that
// date and time, one without a time every occurrence of that date; a list of values and several
// EXDATEs and RDATEs are read, as is an RDATE of a PERIOD (its start). The RRULE is followed for a
// FREQ of DAILY, WEEKLY, MONTHLY or YEARLY with INTERVAL, COUNT, UNTIL, WKST, BYMONTH, BYMONTHDAY
// and BYDAY (a number before the day for MONTHLY, and for YEARLY with BYMONTH, counts within the
// month); a rule beyond that only matters, as a problem, when EXDATE takes the start away. UNTIL
// and EXDATE are compared with the occurrences as written, whatever their time zones. An
// EXDATE or RDATE that cannot be read is a problem, and so is an event all of whose occurrences
// (up to 100 years after the start) are taken away.
FirstOccurrence first_occurrence(const IcalComponent& event, const Moment& start);

}  // namespace conv
