// Moving completed tasks into the year's done-file as one change: an intent file names the tasks
// and the done records they become before the first of them moves, so that a transfer cut short
// is finished when the scratch pad starts again and every task ends up in exactly one file.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace jot {

// The scratch pad's intent file, beside the task file.
inline constexpr char transfer_intent_name[] = "ZEM-TODO.JNL";

// Moves the tasks of the records, in the order given, to the end of the done-file of the year (the
// two digits it was opened with, open as file 1) and blanks their records: the intent file first,
// naming each task's record with its initials, text and date, then the done_records of all the
// tasks, forced onto the disk together, then their blank records, forced together before the
// intent file goes: a handful of waits for the disk however many tasks move. An empty list changes
// nothing.
void transfer_tasks(const std::vector<std::int64_t>& records, std::string_view done_year);
// Run at start-up with the task file open and file 1 free: when an intent file tells of a transfer
// that was cut short, blanks each of its tasks whose done_record is on the disk (the task, marked
// or not, still holding the initials, text and date the intent file recorded, and the done_record
// holding its initials and text) and removes the intent file. A task whose done_record never
// arrived stays as it is, for the next SUBTRACT. An intent file of the previous version names the
// records alone: there the done_record decides alone. An intent file that does not read as one is
// removed and nothing else changes.
void finish_interrupted_transfer();

}  // namespace jot
