// The dates and times of iCalendar values as a file writes them, and the first occurrence of a
// repeating event: the earliest of its start, its RDATEs and the dates of its RRULE that no EXDATE
// takes away.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The values as zemconv writes them: "20260302", "20260302T093000" (a floating time), and the
// value of the same date and time an hour later, or the next day for a date alone.
std::string date_value(const console::Date& date);
std::string date_time_value(const console::Date& date, const TimeOfDay& time);
std::string value_an_hour_later(const console::Date& date, const std::optional<TimeOfDay>& time);
console::Date next_day(console::Date date);

// The calendar's time field "HHMM" as a time of day, none for an empty one (a day note), and back.
std::optional<TimeOfDay> time_of_field(std::string_view hhmm);
std::string time_field(const std::optional<TimeOfDay>& time);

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

// Whether an EXDATE of the list takes the occurrence away: one of its date and time, or one
// without a time every occurrence of its date (and an occurrence without a time each of its date).
bool taken_away(const std::vector<Moment>& exdates, const Moment& occurrence);

enum class IcalFrequency { daily, weekly, monthly, yearly };

struct WeekdayRule {
  int weekday;      // 0 for Sunday to 6 for Saturday
  int ordinal = 0;  // the 2nd (2) or the last (-1) of the month; 0 for every one
  friend bool operator==(const WeekdayRule&, const WeekdayRule&) = default;
};

// The parts of an RRULE value. Lists keep the file's order; negative numbers count from the end.
struct RecurrenceRule {
  IcalFrequency frequency = IcalFrequency::daily;
  int interval = 1;
  std::optional<int> count;
  std::optional<Moment> until;
  std::optional<int> week_start;   // WKST as written; Monday when none
  std::vector<WeekdayRule> days;   // BYDAY
  std::vector<int> month_days;     // BYMONTHDAY
  std::vector<int> months;         // BYMONTH
  std::vector<int> set_positions;  // BYSETPOS
  std::vector<int> hours;          // BYHOUR
  std::vector<int> minutes;        // BYMINUTE
  std::vector<int> year_days;      // BYYEARDAY
  std::vector<int> week_numbers;   // BYWEEKNO
};
// The rule of an RRULE value when each part is one zemconv follows (FREQ DAILY, WEEKLY, MONTHLY or
// YEARLY; INTERVAL, COUNT, UNTIL, WKST and the BY parts above) in a combination it follows (a
// number before a day only for MONTHLY, or YEARLY with BYMONTH); none otherwise.
std::optional<RecurrenceRule> recurrence_rule_of(std::string_view value);

// Calls `take` with each occurrence of the rule from the start on, in order, the start first
// whatever the rule says, until `take` returns false, COUNT or UNTIL ends the rule, or 100 years
// have passed. Occurrences have the form of the start; EXDATE and RDATE are not applied.
void follow_rule(const RecurrenceRule& rule, const Moment& start,
                 const std::function<bool(const Moment&)>& take);

}  // namespace conv
