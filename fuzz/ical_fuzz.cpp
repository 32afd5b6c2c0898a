// Fuzz target: the input as an iCalendar file to import. Reading gives either events or the reason
// the file cannot be read, each event a date or the reason it has none; what the import would add
// fits an events record; and the events written out again fold at 75 octets and read back
// unchanged. Any fault aborts, so that the fuzzer keeps the input.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "conv/ical.h"
#include "conv/ical_events.h"
#include "conv/ical_import.h"
#include "desk_files/events.h"

namespace {

[[noreturn]] void fault(const std::string& what) {
  std::fprintf(stderr, "fault: %s\n", what.c_str());
  std::abort();
}

conv::DateTime local_as_utc(const conv::DateTime& utc) {
  return utc;
}

void check_read(const conv::IcalEvents& read) {
  if (!read.error.empty() && (!read.events.empty() || read.todos != 0)) {
    fault("events beside the error " + read.error);
  }
  for (const conv::ImportedEvent& event : read.events) {
    if (event.date.has_value() == !event.problem.empty()) fault("a date and a problem, or neither");
  }
}

void check_additions(const conv::ImportPlan& plan) {
  for (const desk::PlacedAppointment& addition : plan.additions) {
    const desk::Appointment& appointment = addition.appointment;
    if (appointment.text.size() > desk::event_text_length) fault("a text past 27 characters");
    if (!appointment.time.empty() && !desk::is_real_time(appointment.time)) fault("not a time");
    const auto stored = desk::read_event_record(desk::event_record(appointment), addition.year);
    if (!stored || !(*stored == appointment)) fault("the record does not read back");
  }
}

// The dated events as appointments, written out and read again.
void check_written(const conv::IcalEvents& read) {
  conv::DeskCalendar desk;
  for (const conv::ImportedEvent& event : read.events) {
    if (event.date) desk.appointments.push_back({*event.date, event.time, event.summary});
  }
  const std::string ical = conv::calendar_as_ical(desk, "19910305T120000Z");
  for (std::size_t start = 0, end; (end = ical.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    if (end - start > 75) fault("a line of " + std::to_string(end - start) + " octets");
  }
  const conv::IcalEvents again = conv::events_from_ical(ical, local_as_utc, 1991);
  if (!again.error.empty()) fault("the export does not read: " + again.error);
  if (again.events.size() != desk.appointments.size()) fault("events lost on the way out");
  for (std::size_t k = 0; k < desk.appointments.size(); ++k) {
    const conv::Appointment& written = desk.appointments[k];
    const conv::ImportedEvent& event = again.events[k];
    if (event.date != written.date || event.time != written.time || event.summary != written.text) {
      fault("event " + std::to_string(k) + " changed on the way out and in");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const conv::IcalEvents read = conv::events_from_ical(text, local_as_utc, 1991);
  check_read(read);
  check_additions(conv::plan_import(
      read.events, 1991, [](int) { return desk::YearFile{}; }, [] { return desk::RepeatsFile{}; }));
  check_written(read);
  return 0;
}
