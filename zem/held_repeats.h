// The repeating appointments the calendar holds: "ZEMRPT.FIL" open while it runs, what it holds,
// the occurrences of the month on show, and the changes of the day page written through to it.
#pragma once

#include <vector>

#include "desk_files/events.h"
#include "desk_files/repeats.h"
#include "zem/state.h"

namespace zem {

// Opens the file when it exists (it stays open and locked while the calendar runs; nothing is
// created) and reads it, then works out the occurrences of the cursor's month.
void hold_repeats(Zem& zem);
// Works out the occurrences of the cursor's month when they are of another month. Reads no file.
void follow_shown_month(Zem& zem);
// The occurrences of a day: those worked out for the month on show, or, for a day of another
// month, worked out on the spot from what the file held when it was read.
std::vector<desk::Occurrence> occurrences_on(const Zem& zem, const Date& day);
std::vector<desk::Occurrence> occurrences_in_month(const Zem& zem, int year, int month);

// Which occurrences of a rule a change or a deletion is about.
enum class Reach { this_one, this_and_later, all };

// Each change is forced to the disk (the file created by the first rule), after which the file is
// read again and the occurrences of the month worked out afresh: any Occurrence or StoredRule
// pointer taken before no longer holds.

// Makes the appointment of a record of the held year a rule: the rule is stored first, then the
// one-off is removed, so that a change cut short leaves both rather than neither.
void make_repeating(Zem& zem, std::int64_t record, const desk::Rule& rule);
void add_rule_to_desk(Zem& zem, const desk::Rule& rule);
// The rule of a record repeats another way; its exceptions stay.
void replace_rule_of_desk(Zem& zem, std::int64_t record, const desk::Rule& rule);
// The occurrence on `day` (of the held year) of the rule changed to the appointment's time and
// text: this one stands as a one-off of the year file with a "C" exception; this and later are a
// new rule from the day on, the old one ended before it; all change the rule itself.
void change_occurrence(Zem& zem, const desk::StoredRule& rule, const Date& day, Reach reach,
                       const desk::Appointment& changed);
// The occurrence on `day` taken away ("X"), the rule ended before the day, or the rule and its
// exceptions blanked.
void delete_occurrence(Zem& zem, const desk::StoredRule& rule, const Date& day, Reach reach);

}  // namespace zem
