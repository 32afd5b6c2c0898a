// The calendar's appointment record in the year's events file "ZEMEVTyy.FIL": the day, the start
// time or four spaces for a note of the whole day, and the text. The scratch pad creates the file
// with this record length but never reads or writes a record of it.
#pragma once

#include "console/record_layout.h"

namespace zem {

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

}  // namespace zem
