// The occurrences of the repeating appointments as the appointments of their days, for the
// reminders and the agenda on the command line.
#pragma once

#include <vector>

#include "desk_files/events.h"
#include "desk_files/repeats.h"
#include "zem/state.h"

namespace zem {

// Each occurrence from `from` to `to` (both included) of the file's rules, exceptions applied, as
// the appointment of its day (record 0: it lies in no year file), in date order.
std::vector<desk::StoredAppointment> occurrence_appointments(const desk::RepeatsFile& file,
                                                             const Date& from, const Date& to);

}  // namespace zem
