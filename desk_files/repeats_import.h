// An import of repeating appointments (zemconv's import of iCalendar files) as one change: the
// rules and exceptions it adds to "ZEMRPT.FIL" and the appointments it adds to the year files are
// listed in the intent file "ZEMRPT.JNL", which is on the disk before the first record is written
// and goes once every record is. Whoever opens the repeating appointments' file next finishes a
// change that was cut short (finish_repeats_import), so each rule is stored once however often
// that happens.
#pragma once

#include <cstdint>
#include <vector>

#include "desk_files/events.h"
#include "desk_files/repeats.h"

namespace desk {

struct PlacedRule {
  std::int64_t record = 0;
  Rule rule;
};
// An exception whose `rule` is the record of its rule, placed by this change or stored before.
struct PlacedException {
  std::int64_t record = 0;
  Exception exception;
};

struct RepeatsImport {
  std::vector<PlacedRule> rules;
  std::vector<PlacedException> exceptions;
  std::vector<PlacedAppointment> appointments;  // placed as add_placed_appointments takes them
};

// The record the addition number `nth` (0-based) of several to the file takes: its free records in
// order, then the records after the last whole one; 0 once that passes max_repeat_records.
std::int64_t repeat_record_for_addition(const RepeatsFile& file, std::size_t nth);

// Stores the change, placed on what read_repeats_file and read_year_file read. Without rules or
// exceptions it is add_placed_appointments alone. A placed record that holds its bytes already is
// left alone; one that is free, past the end or holds neither a rule nor an exception (a write cut
// short) is written; one that another program took meanwhile is kept, and the rule or exception
// then takes the record of an equal one, else the first free record, else the record after the
// last, its exceptions following it. The appointments are stored first (add_placed_appointments),
// then the repeating appointments' file, forced to the disk once. Errors as for
// add_placed_appointments and open_record_file; a file that cannot take the records: "Disk full".
void add_repeats_import(const RepeatsImport& change);

// Finishes a change that was cut short, if there is one. Called before the repeating
// appointments' file is opened or read. An intent file this program did not write as it stands
// ends the program ("Path/File access error"), the files left as they are.
void finish_repeats_import();

}  // namespace desk
