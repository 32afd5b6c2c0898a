// The day the calendar shows goes with the hand-off to the scratch pad or the address book, which
// pass their environment on to the calendar they start again: ZEM_DAY=YYYY-MM-DD.
#pragma once

#include <optional>

#include "zem/state.h"

namespace zem {

void hand_over_day(const Date& day);
// The day handed over, which the environment then holds no more: none when it is missing, not a
// real date written YYYY-MM-DD, or not of the calendar's years (the calendar starts on today).
std::optional<Date> take_handed_over_day(const Date& today);

}  // namespace zem
