// The questions on the day page's answer row that make an appointment repeat: how it repeats (R),
// and, after the text of an addition, on which day it ends or whether it repeats.
#pragma once

#include <optional>

#include "desk_files/repeats.h"

namespace zem {

// Asks how the appointment of the rule's first date repeats, from that date on: the kind (D, W,
// M, Y), every how many (Enter: 1), the weekdays of a weekly rule (Enter: the day's own), by
// date or by weekday for a monthly rule, and the end (Enter: never; a last day MMDDYYYY; a number
// of times). `start` holds the first date, the time and the text. Esc at any question: none.
std::optional<desk::Rule> ask_rule(const desk::Rule& start);

// Asked after the text of an addition: Enter adds the appointment of the day alone, a last day
// MMDDYYYY after it makes a daily rule to that day (days away), R asks the rule. `cancelled`
// after Esc at any question; otherwise `rule` holds the rule, or none for the day alone.
struct Repetition {
  bool cancelled = false;
  std::optional<desk::Rule> rule;
};
Repetition ask_repetition(const desk::Rule& start);

}  // namespace zem
