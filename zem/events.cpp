// The events file of a year: its name, the record layout, and the reads and durable writes of its
// appointments on the layer's record file.
#include "zem/events.h"

#include <algorithm>

#include "console/dates.h"
#include "console/record_file.h"
#include "zem/record_walk.h"

namespace zem {
namespace {

// The whole record is blank, not just the date, so a deletion leaves no old time or text behind.
const std::string free_record(event_record_length, ' ');

// An empty text passes, so callers make sure of the length first.
bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Needs two characters already known to be digits; other bytes would give a meaningless number.
int two_digits(std::string_view text) {
  return (text[0] - '0') * 10 + (text[1] - '0');
}

// Only the last two digits remain, with a leading zero: 5 gives "05".
std::string two_digit_text(int value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// Only blanks at the end go; leading ones belong to the text. A text of blanks alone becomes
// empty.
std::string trimmed(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return std::string(end == text.npos ? std::string_view() : text.substr(0, end + 1));
}

void write_durably(std::int64_t record, std::string_view bytes) {
  console::write_records(events_file_number, record, bytes);
  console::flush_to_disk(events_file_number);
}

std::int64_t whole_records() {
  return console::record_count(events_file_number);
}

// Looks at the four date bytes alone, so a damaged record does not pass for a free one. With three
// records in use the answer is 4, which places the new record over any torn tail.
std::int64_t first_free_record() {
  const std::int64_t count = whole_records();
  for (std::int64_t record = 1; record <= count; ++record) {
    console::read_record(events_file_number, record);
    if (console::record_buffer(events_file_number).starts_with("    ")) return record;
  }
  return count + 1;
}

}  // namespace

std::string events_file_name(int year) {
  return "ZEMEVT" + two_digit_text(year % 100) + ".FIL";
}

// The size and digit tests must come first, since two_digits relies on both. "2359" passes; "2400"
// and "1260" do not.
bool is_real_time(std::string_view time) {
  return time.size() == 4 && all_digits(time) && two_digits(time) < 24 &&
         two_digits(time.substr(2)) < 60;
}

std::string event_record(const Appointment& appointment) {
  std::string record = two_digit_text(appointment.month) + two_digit_text(appointment.day);
  // The text follows straight after the time, so the time must be empty or exactly four characters
  // to keep the text at byte 9.
  record += appointment.time.empty() ? "    " : appointment.time.substr(0, 4);
  record += appointment.text.substr(0, event_text_length);
  // "0305    BANK HOLIDAY" is 20 bytes long, so 15 blanks fill it up to 35.
  record.resize(event_record_length, ' ');
  return record;
}

std::optional<Appointment> read_event_record(std::string_view record, int year) {
  if (record.size() != event_record_length) return std::nullopt;
  const std::string_view date = field_in<event_layout, event_date>(record);
  const std::string_view time = field_in<event_layout, event_time>(record);
  // A free record ends here too, because blanks are not digits. The digits must be checked before
  // two_digits reads them.
  if (!all_digits(date) || (time != "    " && !is_real_time(time))) return std::nullopt;
  Appointment appointment{two_digits(date), two_digits(date.substr(2)), "", ""};
  // The year decides about 29 February: the same record is good in 1992 and refused in 1991.
  if (!console::is_real_date({year, appointment.month, appointment.day})) return std::nullopt;
  if (time != "    ") appointment.time = std::string(time);
  appointment.text = trimmed(field_in<event_layout, event_text>(record));
  return appointment;
}

bool open_events_file(int year) {
  return console::open_existing_record_file(events_file_name(year), events_file_number,
                                            event_record_length, false);
}

void create_events_file(int year) {
  console::open_record_file(events_file_name(year), events_file_number, event_record_length);
}

void close_events_file() {
  console::close_file(events_file_number);
}

std::vector<StoredAppointment> read_appointments(int year) {
  std::vector<StoredAppointment> appointments;
  walk_records(events_file_number, event_record_length, whole_records(),
               [&](std::int64_t record, std::string_view bytes) {
                 // The bytes are a view into the walk's buffer, so the appointment takes its own
                 // copies of time and text before the next block replaces them.
                 if (auto appointment = read_event_record(bytes, year)) {
                   appointments.push_back({record, std::move(*appointment)});
                 }
               });
  return appointments;
}

// The year's file must already be open, as for the replacing and deleting calls.
std::int64_t add_appointment(const Appointment& appointment) {
  const std::int64_t record = first_free_record();
  write_durably(record, event_record(appointment));
  return record;
}

void replace_appointment(std::int64_t record, const Appointment& appointment) {
  write_durably(record, event_record(appointment));
}

void delete_appointment(std::int64_t record) {
  write_durably(record, free_record);
}

void sort_by_time(std::vector<StoredAppointment>& appointments) {
  std::stable_sort(appointments.begin(), appointments.end(),
                   [](const StoredAppointment& a, const StoredAppointment& b) {
                     const Appointment& x = a.appointment;
                     const Appointment& y = b.appointment;
                     if (x.month != y.month || x.day != y.day) {
                       // Month and day become one number: 5 March is 305 and 1 April is 401.
                       return x.month * 100 + x.day < y.month * 100 + y.day;
                     }
                     // Four digits of fixed width sort as text in the order of the clock. The
                     // stable sort keeps equal times in the order they came.
                     return x.time < y.time;  // the empty time of a day note sorts first
                   });
}

// Uses and then closes events_file_number, so it is not for a caller that is holding a year's file
// open.
std::vector<StoredAppointment> read_year(int year) {
  if (!open_events_file(year)) return {};
  std::vector<StoredAppointment> appointments = read_appointments(year);
  close_events_file();
  return appointments;
}

std::int64_t add_to_year(int year, const Appointment& appointment) {
  create_events_file(year);
  const std::int64_t record = add_appointment(appointment);
  close_events_file();
  return record;
}

}  // namespace zem
