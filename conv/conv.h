// zemconv: the address book, the scratch pad and the calendar of the current directory in and out
// of exchange files (vCard 3.0, CSV and iCalendar).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "console/lifecycle.h"

namespace conv {

inline constexpr int exit_success = 0;
inline constexpr int exit_refused = 1;  // an import left something out; a search found nothing
inline constexpr int exit_failure = 2;  // usage, a file that cannot be parsed, a failing data file

// Runs the command with its arguments (the program name not included): exports go to `out`, the
// usage text for --help and the count of an import too; refusals, notes and errors go to `err`.
// `today` names the year of the default done-file. Returns the exit status.
int run_conv(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const console::Date& today);

}  // namespace conv
