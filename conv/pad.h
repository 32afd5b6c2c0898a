// The scratch pad's files of the current directory as CSV with a header row, for export. Both take
// the lock of every file of the scratch pad first (this_year: the clock year's two digits, which
// name its events file): a running scratch pad gives "Permission denied".
#pragma once

#include <string>
#include <string_view>

namespace conv {

// "record,initials,task,date,delete_mark,subtract_mark,due_number,due_date": one row per task of
// "ZEM-TODO.FIL" in record order, leaving out the free slots (a task beginning with three spaces,
// which the next addition overwrites). due_date is the date as YYYY-MM-DD (its year by the suite's
// two-digit year rule from the clock's year), empty when the date is not a real one. Only the
// header when the file is missing.
std::string tasks_as_csv(std::string_view this_year, int clock_year);
// "record,initials,task,done_date": every done_record of the year's done-file ("ZEMDONyy.FIL" for
// the two digits yy). Only the header when the file is missing.
std::string done_as_csv(std::string_view year_digits, std::string_view this_year);

}  // namespace conv
