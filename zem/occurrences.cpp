// Occurrences of the repeating appointments turned into the appointments of their days.
#include "zem/occurrences.h"

namespace zem {

std::vector<desk::StoredAppointment> occurrence_appointments(const desk::RepeatsFile& file,
                                                             const Date& from, const Date& to) {
  std::vector<desk::StoredAppointment> appointments;
  for (const desk::Occurrence& occurrence : desk::occurrences_between(file, from, to)) {
    const desk::Rule& rule = occurrence.rule->rule;
    appointments.push_back({0, {occurrence.date.month, occurrence.date.day, rule.time, rule.text}});
  }
  return appointments;
}

}  // namespace zem
