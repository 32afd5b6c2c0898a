// The calendar's repeating appointments: one file for all years, "ZEMRPT.FIL", 70-byte records
// without a header, beside the year files (which keep their layout). A record holds a rule or one
// exception to a rule:
//   bytes  1      kind: "R" a rule, "X" an occurrence taken away, "C" an occurrence changed (it
//                 stands as a one-off appointment of its day in the year file), " " a free record
//   bytes  2-9    date "YYYYMMDD": a rule's first date; an exception's occurrence
//   bytes 10-13   time "HHMM" (24-hour) or four spaces for the whole day: a rule's time; for "C"
//                 the time the changed occurrence has now; spaces for "X"
//   bytes 14-40   text, code page 437, blank-padded: a rule's text; for "C" the changed text;
//                 spaces for "X"
//   byte  41      frequency "D", "W", "M" or "Y" (rules only: bytes 41-62 are spaces in an
//                 exception)
//   bytes 42-44   interval "001"-"999": every so many days, weeks, months or years
//   bytes 45-51   weekdays, Sunday to Saturday: the day's letter ("SMTWTFS") when it is one, "-"
//                 when not; for a weekly rule the days of the week, for a monthly rule by weekday
//                 its one day; "-------" otherwise (a weekly or monthly rule naming no day falls
//                 on the first date's weekday)
//   bytes 52-53   ordinal of a monthly rule by weekday: " 1"-" 4", or "-1" for the last of the
//                 month; two spaces for a monthly rule on the first date's day of the month, and
//                 for every other rule (a yearly rule falls on the first date's month and day)
//   byte  54      end: " " never, "U" on a date, "K" after a number of times
//   bytes 55-62   the last date "YYYYMMDD" for "U", the number of times "00000001"-"99999999"
//                 for "K", spaces for never
//   bytes 63-68   an exception's rule: the record number (1-based, six digits) of its rule;
//                 spaces in a rule
//   bytes 69-70   spaces (room for later fields; not read)
// A day that a rule names but that does not exist (the 31st of a short month, 29 February of a
// common year) is skipped, not moved. Years are four digits everywhere in this file.
//
// The file is open as repeats_file_number while the calendar runs, under the same lock, forced
// writes and free-record rule as the events files: a record whose kind is a space is free, is
// reused first, and nothing is written past the record after the last whole one. A damaged record
// (a kind, date, time or rule that cannot be read) is shown nowhere and never overwritten.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/lifecycle.h"
#include "console/record_layout.h"

namespace desk {

using console::Date;

inline constexpr int repeats_file_number = 2;
inline constexpr std::string_view repeats_file_name = "ZEMRPT.FIL";

enum RepeatField : int {
  repeat_kind,
  repeat_date,
  repeat_time,
  repeat_text,
  repeat_frequency,
  repeat_interval,
  repeat_weekdays,
  repeat_ordinal,
  repeat_end,
  repeat_last,
  repeat_rule,
  repeat_spare,
};

inline constexpr console::RecordLayout<12> repeat_layout{{{
    {"kind", 1},
    {"date", 8},
    {"time", 4},
    {"text", 27},
    {"frequency", 1},
    {"interval", 3},
    {"weekdays", 7},
    {"ordinal", 2},
    {"end", 1},
    {"last", 8},
    {"rule", 6},
    {"spare", 2},
}}};
static_assert(repeat_layout.field_count == repeat_spare + 1);
inline constexpr int repeat_record_length = repeat_layout.length();

// The most records the file holds; a longer file is refused whole, unread, as a year file is.
inline constexpr std::int64_t max_repeat_records = 100'000;

enum class Frequency { daily, weekly, monthly, yearly };
enum class RepeatEnd { never, on_date, after_times };

struct Rule {
  Date first;        // the first occurrence
  std::string time;  // "HHMM", or empty for the whole day
  std::string text;  // at most 27 bytes of code page 437, trailing blanks removed
  Frequency frequency = Frequency::daily;
  int interval = 1;                // 1-999
  std::array<bool, 7> weekdays{};  // Sunday first: weekly rules, and monthly by weekday (one)
  int ordinal = 0;                 // monthly by weekday: 1-4, or -1 for the last; 0 otherwise
  RepeatEnd end = RepeatEnd::never;
  Date last;               // RepeatEnd::on_date: the last day an occurrence may fall on
  std::int64_t times = 0;  // RepeatEnd::after_times: 1-99,999,999, the first date one
  friend bool operator==(const Rule&, const Rule&) = default;
};

struct StoredRule {
  std::int64_t record = 0;
  Rule rule;
};

// One occurrence of a rule that does not stand as the rule makes it: taken away, or changed into
// the one-off appointment `time`/`text` of the same day in the year file.
struct Exception {
  std::int64_t rule = 0;  // the record of the rule
  Date date;              // the occurrence's date
  bool changed = false;
  std::string time;  // changed: the one-off appointment's time ("HHMM" or empty)
  std::string text;  // changed: its text
  friend bool operator==(const Exception&, const Exception&) = default;
};

struct StoredException {
  std::int64_t record = 0;
  Exception exception;
};

// The 70 bytes of a rule and of an exception, and what a record holds (none when free or damaged).
std::string rule_record(const Rule& rule);
std::string exception_record(const Exception& exception);
struct RepeatRecord {
  std::optional<Rule> rule;
  std::optional<Exception> exception;
};
RepeatRecord read_repeat_record(std::string_view record);

// What the file holds, read in one pass. A missing file holds nothing. A file of more than
// max_repeat_records records is not read: `refusal` says why, the rest is empty.
struct RepeatsFile {
  std::vector<StoredRule> rules;            // in record order
  std::vector<StoredException> exceptions;  // in record order
  std::vector<std::int64_t> free_records;   // in record order
  std::int64_t whole_records = 0;
  std::string refusal;
};

// Opens the file as repeats_file_number when it exists (false, creating nothing, when it does
// not), or creating it; a file another program holds: "Permission denied"; a file past the bound:
// "Path/File access error", the file named for the error ending.
bool open_repeats_file();
void create_repeats_file();
void close_repeats_file();
// Everything the open file holds.
RepeatsFile read_open_repeats();
// The file read without keeping it open, under a shared lock, so that other readers may read it
// at the same time (zemconv's export, the agenda on the command line); a file the calendar holds:
// "Permission denied".
RepeatsFile read_repeats_file();

// Additions take the first free record, else the record after the last; a full file: "Disk full".
// Every write is forced to the disk before the call returns.
std::int64_t add_rule(const Rule& rule);
void replace_rule(std::int64_t record, const Rule& rule);
// Blanks the rule and every exception of it (the exceptions first, then the rule).
void delete_rule(std::int64_t record, const RepeatsFile& file);
std::int64_t add_exception(const Exception& exception);
void delete_exception(std::int64_t record);

// The dates from `from` to `to` (both included) on which the rule falls, in order, before any
// exception. The rule's first date is always its first occurrence, and counts as the first of
// "after_times".
std::vector<Date> rule_dates(const Rule& rule, const Date& from, const Date& to);

// An occurrence of a stored rule on a day, after the exceptions.
struct Occurrence {
  const StoredRule* rule = nullptr;
  Date date;
};
// Every occurrence from `from` to `to` (both included) of every rule of the file, exceptions
// applied (an occurrence with an exception of either kind is left out), ordered by date, then as
// the rules lie in the file.
std::vector<Occurrence> occurrences_between(const RepeatsFile& file, const Date& from,
                                            const Date& to);

// The rule cut so that its last occurrence falls before `day` ("this and all later" of an
// occurrence on `day`): its end becomes on_date the day before. None when no occurrence is left
// (the day is the rule's first date): the rule is then to be deleted. A rule whose occurrences
// all fall before the day already is returned as it is.
std::optional<Rule> rule_ended_before(const Rule& rule, const Date& day);

// Day arithmetic: the number of a day (consecutive for consecutive days; 0 is 1 March of the
// year 0) and back.
std::int64_t day_number(const Date& date);
Date date_of_day_number(std::int64_t number);

}  // namespace desk
