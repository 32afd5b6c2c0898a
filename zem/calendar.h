// The desk calendar: appointments, the scratch pad's tasks falling due and the address book's
// birthdays on one month, from which the scratch pad and the address book are started and to which
// both hand back.
#pragma once

namespace zem {

// Shows the month of today with the day cursor on today until the user leaves with Esc (run
// returns) or starts the scratch pad (J) or the address book (A) in this program's place.
void run();

}  // namespace zem
