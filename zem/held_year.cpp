// The calendar's years and the events file of the year on show, which the changes of the day page
// are written through to.
#include "zem/held_year.h"

#include <algorithm>

#include "zem/held_repeats.h"

namespace zem {

bool is_calendar_year(const Date& today, int year) {
  return year >= std::max(1, today.year - 50) && year <= std::min(9999, today.year + 49);
}

void hold_year(Zem& zem, int year) {
  if (zem.events_file_open) desk::close_events_file();
  zem.events_year = year;
  zem.events_file_open = desk::open_events_file(year);
  zem.appointments =
      zem.events_file_open ? desk::read_appointments(year) : std::vector<desk::StoredAppointment>{};
}

void put_cursor_on(Zem& zem, const Date& day) {
  if (day.year != zem.events_year) hold_year(zem, day.year);
  zem.cursor = day;
  follow_shown_month(zem);
}

void add_to_held_year(Zem& zem, const desk::Appointment& appointment) {
  if (!zem.events_file_open) {
    desk::create_events_file(zem.events_year);
    zem.events_file_open = true;
  }
  const std::int64_t record = desk::add_appointment(appointment);
  zem.appointments.push_back({record, appointment});
}

void replace_in_held_year(Zem& zem, std::int64_t record, const desk::Appointment& appointment) {
  desk::replace_appointment(record, appointment);
  for (desk::StoredAppointment& stored : zem.appointments) {
    if (stored.record == record) stored.appointment = appointment;
  }
}

void delete_from_held_year(Zem& zem, std::int64_t record) {
  desk::delete_appointment(record);
  std::erase_if(zem.appointments, [record](const desk::StoredAppointment& stored) {
    return stored.record == record;
  });
}

}  // namespace zem
