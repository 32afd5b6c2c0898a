// GO TO: the date prompt on the month screen's today row, which moves the cursor to a date typed.
#include "console/console.h"
#include "zem/held_year.h"
#include "zem/input.h"
#include "zem/month_rows.h"
#include "zem/screens.h"

namespace zem {

Next go_to_date(Zem& zem) {
  for (;;) {
    const Answer answer = read_line_at(today_row, 25, "GO TO DATE [MMDDYYYY]: ", true);
    if (!answer || answer->empty()) return Next::menu;
    const auto date = date_of_mmddyyyy(*answer);
    if (date && is_calendar_year(zem.today, date->year)) {
      put_cursor_on(zem, *date);
      return Next::menu;
    }
    console::beep();
  }
}

}  // namespace zem
