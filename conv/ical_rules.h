// The calendar's repeating appointments as iCalendar events, both ways: a rule with its exceptions
// becomes the VEVENT of its RRULE and one VEVENT for each changed occurrence; an event of a file
// with the VEVENTs that override its occurrences becomes a rule with its exceptions, or, when the
// calendar's rules cannot hold it, the occurrences of two years one by one. Texts are UTF-8 here,
// as DeskCalendar holds them; times are wall times without a zone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conv/ical.h"
#include "conv/ical_events.h"
#include "desk_files/repeats.h"

namespace conv {

// The RRULE value of a rule: FREQ, INTERVAL when above 1, BYDAY for the weekdays of a weekly rule
// and the one numbered weekday ("2TU", "-1FR") of a monthly rule by weekday, and COUNT or UNTIL
// (a date for a rule of whole days, the last minute of the day for a timed one).
std::string rrule_value(const desk::Rule& rule);

// The content lines, unfolded and without their CRLF, of the VEVENT of the rule (DTSTART its
// first date, DTEND an hour later or the next day, RRULE, an EXDATE for each exception, taken
// away or changed) and then one VEVENT for each changed occurrence, of the same UID, whose
// RECURRENCE-ID is the occurrence as the rule makes it and whose DTSTART and SUMMARY are its
// time and text now.
std::vector<std::string> rule_as_vevents(const RepeatingAppointment& appointment,
                                         std::string_view uid, std::string_view stamp);

// The SUMMARY of an event as the calendar takes it: line breaks and tabs made spaces, trailing
// spaces dropped; empty when it has none.
std::string summary_of(const IcalComponent& event);

// Whether the event is one that rule_of_event reads: an RRULE that the follower of ical_repeat.h
// reads, an RDATE, or (without either) whole days from DTSTART to a DTEND more than a day later.
// DTSTART must be readable.
bool is_repeating(const IcalComponent& event);

// The rule of an event for which is_repeating holds, and of the VEVENTs of its UID that override
// an occurrence (RECURRENCE-ID): an override on the day of its occurrence is a changed one, one on
// another day takes its occurrence away and is a one-off there, one whose STATUS is CANCELLED
// takes it away; an EXDATE of an occurrence that no override changes takes it away. (An override
// stands whether or not an EXDATE names its occurrence too, as the export writes both.)
// Whole days that span days are a daily rule whose last date is the day before DTEND. A rule the
// calendar's cannot hold (BYSETPOS, BYHOUR, BYMINUTE, BYYEARDAY, BYWEEKNO, RDATE, several
// BYMONTHDAY or BYDAY, a WKST that changes its days, ...) is followed instead through the years
// `clock_year` and the next, EXDATE and overrides applied. A UTC time becomes local time.
ImportedRule rule_of_event(const IcalComponent& event,
                           const std::vector<const IcalComponent*>& overrides, int clock_year,
                           const LocalTimeOf& local_time_of);

}  // namespace conv
