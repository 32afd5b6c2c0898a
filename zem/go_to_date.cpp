// GO TO: the date prompt on the month screen's today row, which moves the cursor to a date typed.
#include <optional>
#include <string>

#include "console/console.h"
#include "console/dates.h"
#include "zem/held_year.h"
#include "zem/input.h"
#include "zem/month_rows.h"
#include "zem/screens.h"

namespace zem {
namespace {

// "MMDDYYYY" as a real date.
std::optional<Date> date_of_answer(const std::string& answer) {
  if (answer.size() != 8) return std::nullopt;
  for (char ch : answer) {
    if (ch < '0' || ch > '9') return std::nullopt;
  }
  const Date date{std::stoi(answer.substr(4)), std::stoi(answer.substr(0, 2)),
                  std::stoi(answer.substr(2, 2))};
  if (!console::is_real_date(date)) return std::nullopt;
  return date;
}

}  // namespace

Next go_to_date(Zem& zem) {
  for (;;) {
    const Answer answer = read_line_at(today_row, 25, "GO TO DATE [MMDDYYYY]: ", true);
    if (!answer || answer->empty()) return Next::menu;
    const auto date = date_of_answer(*answer);
    if (date && is_calendar_year(zem.today, date->year)) {
      put_cursor_on(zem, *date);
      return Next::menu;
    }
    console::beep();
  }
}

}  // namespace zem
