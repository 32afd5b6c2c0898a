// The desk calendar: the month of the clock date in the suite's frame, from which the scratch pad
// and the address book are started and to which both hand back.
#pragma once

namespace zem {

// Shows the month of today and pages through the months until the user leaves with Esc (run
// returns) or starts the scratch pad (J) or the address book (A) in this program's place.
void run();

}  // namespace zem
