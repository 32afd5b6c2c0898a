// The calendar's events files: the appointments of one year in "ZEMEVTyy.FIL", 35-byte records
// without a header. Bytes 1-4 hold the date "MMDD" within the file's year, bytes 5-8 the start
// time "HHMM" (24-hour) or four spaces for a note for the whole day, bytes 9-35 the text (code
// page 437, blank-padded). A record whose date is four spaces is free.
//
// The file is open as events_file_number while it is used; every write reaches the file at once
// and is forced to the disk before the call returns. Only whole records count: a torn tail shorter
// than a record (an interrupted write) is not read and is overwritten by the next record after the
// last, and nothing is ever written past that record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/record_layout.h"

namespace zem {

inline constexpr int events_file_number = 1;

enum EventField : int {
  event_date,  // "MMDD" within the file's year; four spaces = a free record
  event_time,  // "HHMM", 24-hour; four spaces = a note for the whole day
  event_text,  // code page 437, blank-padded
};

inline constexpr console::RecordLayout<3> event_layout{{{
    {"date", 4},
    {"time", 4},
    {"text", 27},
}}};
static_assert(event_layout.field_count == event_text + 1);
static_assert(event_layout.length() == 35, "every events file has 35-byte records");
inline constexpr int event_record_length = event_layout.length();
inline constexpr int event_text_length = event_layout.width(event_text);

struct Appointment {
  int month = 1;
  int day = 1;
  std::string time;  // "HHMM", or empty for a note for the whole day
  std::string text;  // at most 27 bytes of code page 437, trailing blanks removed
  friend bool operator==(const Appointment&, const Appointment&) = default;
};

// An appointment with the record that holds it (1-based).
struct StoredAppointment {
  std::int64_t record = 0;
  Appointment appointment;
};

// "ZEMEVT", the last two digits of the year, ".FIL": "ZEMEVT91.FIL" for 1991 and for 2091.
std::string events_file_name(int year);

// "HHMM" with HH 00-23 and MM 00-59.
bool is_real_time(std::string_view time);

// The 35 bytes of an appointment: the text is cut to 27 bytes and padded with spaces.
std::string event_record(const Appointment& appointment);
// The appointment a record holds in a file of the year; empty for a free record and for one that
// does not hold a real date of that year, a real time or four spaces as its time (a damaged
// record, shown nowhere and never overwritten).
std::optional<Appointment> read_event_record(std::string_view record, int year);

// Opens the year's file as events_file_number when it exists; false, creating nothing, when it
// does not. A file another program holds: "Permission denied".
bool open_events_file(int year);
// Opens the year's file, creating it empty when it is missing.
void create_events_file(int year);
void close_events_file();

// Every appointment of the open file, in record order.
std::vector<StoredAppointment> read_appointments(int year);
// Stores the appointment in the first free record, else in the record after the last whole one;
// returns its record number.
std::int64_t add_appointment(const Appointment& appointment);
// Overwrites a record of the open file with the appointment.
void replace_appointment(std::int64_t record, const Appointment& appointment);
// Blanks a record of the open file in place, making it free.
void delete_appointment(std::int64_t record);

// Day notes first, then by start time; equal ones in record order.
void sort_by_time(std::vector<StoredAppointment>& appointments);

// Every appointment of the year's file, read without keeping it open: empty when it is missing.
std::vector<StoredAppointment> read_year(int year);
// Adds one appointment to the year's file (created when missing) and closes it again.
std::int64_t add_to_year(int year, const Appointment& appointment);

}  // namespace zem
