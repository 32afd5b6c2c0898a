// The calendar's help screen: what each key of the month screen and the day page does, and what
// the questions about a repeating appointment ask.
#include "console/console.h"
#include "zem/drawing.h"
#include "zem/screens.h"

namespace zem {

Next show_help() {
  static constexpr const char* lines[] = {
      "THE MONTH",
      "  [<-] [->]        THE DAY BEFORE, THE DAY AFTER",
      "  [UP] [DOWN]      THE WEEK BEFORE, THE WEEK AFTER",
      "  [PGUP] [PGDN]    THE MONTH BEFORE, THE MONTH AFTER",
      "  [HOME]           TODAY",
      "  [G]              GO TO A DATE, TYPED AS MMDDYYYY",
      "  [ENTER]          THE DAY PAGE OF THE DAY UNDER THE CURSOR",
      "  [P]              PRINT THE AGENDA OF THE MONTH",
      "  [J] [A]          THE SCRATCH PAD, THE ADDRESS BOOK",
      "  [F1] [?]         THIS HELP          [ESC]  END THE CALENDAR",
      "THE DAY PAGE",
      "  [N] [INS]        ADD: TIME HHMM (ENTER FOR A DAY NOTE), THEN THE TEXT,",
      "                   THEN A LAST DAY MMDDYYYY (DAYS AWAY) OR R TO REPEAT IT",
      "  A NUMBER         EDIT THAT APPOINTMENT (ENTER KEEPS A VALUE)",
      "  [D]              DELETE AN APPOINTMENT, AFTER A Y",
      "  [R]              MAKE AN APPOINTMENT REPEAT: D/W/M/Y, HOW OFTEN, THE END",
      "  \x12 REPEATS        EDIT OR DELETE: THIS ONE, THIS AND LATER, OR ALL (T/L/A)",
      "  [PGUP] [PGDN]    SCROLL A FULL DAY BY A PAGE ([UP] [DOWN]: BY ONE)",
      "  [ESC]            BACK TO THE MONTH; AT A QUESTION, CANCELS IT",
  };
  draw_frame();
  print_centred(3, "ZEM DESK CALENDAR  -  HELP");
  int row = 5;
  for (const char* line : lines) print_at(row++, 4, line);
  print_centred(24, "PRESS ANY KEY TO RETURN");
  console::wait_key();
  return Next::menu;
}

}  // namespace zem
