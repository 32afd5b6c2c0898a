// The calendar's events files: the appointments of one year in "ZEMEVTyy.FIL", 35-byte records
// without a header. Bytes 1-4 hold the date "MMDD" within the file's year, bytes 5-8 the start
// time "HHMM" (24-hour) or four spaces for a note for the whole day, bytes 9-35 the text (code
// page 437, blank-padded). A record whose date is four spaces is free.
//
// The file is open as events_file_number while it is used; every write reaches the file at once
// and is forced to the disk before the call returns. Only whole records count: a torn tail shorter
// than a record (an interrupted write) is not read and is overwritten by the next record after the
// last, and nothing is ever written past that record.
//
// A year's file holds at most max_event_records records: a longer file is refused whole, before
// any of it is read, so the calendar never holds more than that many appointments in memory.
//
// An addition of many appointments at once (zemconv's import) is one change under the intent file
// "ZEMEVT.JNL", which lists every record it writes; whoever opens an events file next (the
// calendar, zemconv) finishes a change that was cut short before it opens the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/record_layout.h"

namespace desk {

inline constexpr int events_file_number = 1;
// The scratch pad holds the year's file open beside its own files under this number.
inline constexpr int held_events_file_number = 2;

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
inline constexpr int event_record_length = event_layout.length();
inline constexpr int event_text_length = event_layout.width(event_text);

// The most records a year's file holds: an appointment for every five minutes of every day and
// night of a leap year (288 a day on 366 days), 105,408 records or 3,689,280 bytes. No desk fills
// a year to this (the day page shows 16 a day), and the calendar starts on a full file in about
// 30 ms with 17 MB at its peak.
inline constexpr std::int64_t max_event_records = 366 * 288;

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
// The same of a date text: "ZEMEVT", its last two characters (the year's last two digits), ".FIL";
// the clock date "03-05-1991" and the two digits "91" alone name "ZEMEVT91.FIL".
std::string events_file_name(std::string_view date_text);
// The two digits of the year (0-99) that an events file's name holds; none for any other name.
std::optional<int> year_digits_of_events_file(std::string_view file_name);

// "HHMM" with HH 00-23 and MM 00-59.
bool is_real_time(std::string_view time);

// The 35 bytes of an appointment: the text is cut to 27 bytes and padded with spaces.
std::string event_record(const Appointment& appointment);
// The appointment a record holds in a file of the year; empty for a free record and for one that
// does not hold a real date of that year, a real time or four spaces as its time (a damaged
// record, shown nowhere and never overwritten).
std::optional<Appointment> read_event_record(std::string_view record, int year);

// Opens the year's file as events_file_number when it exists; false, creating nothing, when it
// does not. A file another program holds: "Permission denied". A file of more than
// max_event_records records: "Path/File access error", the file named for the error ending and
// left as it is. An addition cut short is finished first (see above).
bool open_events_file(int year);
// Opens the year's file, creating it empty when it is missing; errors as for open_events_file.
void create_events_file(int year);
void close_events_file();
// Opens the file of the clock date's year as held_events_file_number with one field that spans the
// record, creating it empty when it is missing: the scratch pad holds it this way while it runs
// and never reads or writes a record of it.
void hold_events_file(std::string_view clock_date);

// Every appointment of the open file, in record order.
std::vector<StoredAppointment> read_appointments(int year);
// Stores the appointment in the first free record, else in the record after the last whole one;
// returns its record number. A file that holds max_event_records records and none free: "Disk
// full", with nothing written.
std::int64_t add_appointment(const Appointment& appointment);
// Overwrites a record of the open file with the appointment.
void replace_appointment(std::int64_t record, const Appointment& appointment);
// Blanks a record of the open file in place, making it free.
void delete_appointment(std::int64_t record);

// Day notes first, then by start time; equal ones in record order.
void sort_by_time(std::vector<StoredAppointment>& appointments);

// What a year's file holds, read in one pass without keeping it open; a missing file holds
// nothing. A file of more than max_event_records records is not read: `refusal` says why, and
// everything else is empty.
struct YearFile {
  std::vector<StoredAppointment> appointments;  // in record order
  std::vector<std::int64_t> free_records;       // in record order
  std::int64_t whole_records = 0;
  std::string refusal;
};
YearFile read_year_file(int year);

// The record the addition number `nth` (0-based) of several to the file takes: the free records
// in order, then the records after the last whole one; 0 once that passes max_event_records.
std::int64_t record_for_addition(const YearFile& file, std::size_t nth);

// An appointment with the year and the record it is to be stored in.
struct PlacedAppointment {
  int year = 0;
  std::int64_t record = 0;
  Appointment appointment;
};
// Stores the appointments, placed by record_for_addition on what read_year_file read, each in its
// year's file (created when missing), as one change: the intent file lists them all and is on the
// disk before the first record is written; each year's file is written in one pass and forced onto
// the disk once; the intent file goes when every file is. A placed record that holds the
// appointment already is left alone, one that holds part of it (a write cut short) or is free is
// written; one that another program took meanwhile is kept, and the appointment then takes the
// first free record, else the record after the last, unless the file holds it already. So however
// often the change is cut short and finished again, each appointment is stored once. Errors as for
// create_events_file and add_appointment.
void add_placed_appointments(std::vector<PlacedAppointment> placed);

}  // namespace desk
