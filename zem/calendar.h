// The desk calendar: appointments, the scratch pad's tasks falling due and the address book's
// birthdays on one month, from which the scratch pad and the address book are started and to which
// both hand back.
#pragma once

#include <optional>
#include <string>

namespace zem {

// Changes to the folder of the desk's files before anything else: the one argument when there is
// one, else ZEM_DESK when it is set and not empty; else the current folder is the desk. A folder
// changed to is then kept in ZEM_DESK as an absolute path, so the calendar that the scratch pad or
// the address book start again (without an argument) comes back to it. Returns why it cannot
// (more than one argument, a folder that cannot be entered), or none.
std::optional<std::string> change_to_desk(int argc, const char* const* argv);

// Shows the month of today with the day cursor on today until the user leaves with Esc (run
// returns) or starts the scratch pad (J) or the address book (A) in this program's place.
void run();

}  // namespace zem
