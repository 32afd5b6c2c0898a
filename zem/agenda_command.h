// `zem --agenda [DAYS] [FOLDER]`: the entries of today and the days after it as plain UTF-8 lines
// on standard output, for a login script or a status bar, touching no file.
#pragma once

#include <optional>
#include <ostream>

#include "console/lifecycle.h"

namespace zem {

inline constexpr int most_agenda_days = 366;

// With "--agenda" as the first argument: changes to the desk's folder as the calendar does (the
// FOLDER argument, else ZEM_DESK, else the current folder), prints the agenda of `today` and the
// DAYS-1 days after it (DAYS 1-366, 1 when not given) on out and returns the exit status: 0, 1
// when there is nothing to show, 2 after a usage error, a folder that cannot be entered or a file
// that cannot be read (said on err). An argument after "--agenda" that starts with a digit or a
// sign is DAYS. None when the first argument is another one.
std::optional<int> answer_agenda(int argc, const char* const* argv, const console::Date& today,
                                 std::ostream& out, std::ostream& err);

// The agenda of the desk in the current folder: for each day from `today` on, for `days` days,
// that has entries, a header line ("Tue 05 Mar 1991") and one line for each entry: its
// appointments and occurrences in time order, notes for the whole day first ("  12:30  LUNCH",
// "  all day  BANK HOLIDAY"), the tasks due that are not completed ("  due  JS  ORDER PAPER") and
// the birthdays ("  birthday  JOHN SMITH, 31"). Every file is opened for reading alone under a
// shared lock and closed again; a missing one holds nothing. Returns 0, or 1 when nothing was
// printed; the errors of the files (a file another program holds: "Permission denied") are thrown
// as console::Error.
int print_agenda(const console::Date& today, int days, std::ostream& out);

}  // namespace zem
