// The printed agenda of the month shown: a heading with the month, then each day that has entries
// with its appointments (an occurrence of a repeating one marked so), tasks due and birthdays,
// one line each, a new page every 54 lines. The
// month screen tells on its lower rows that the agenda is printing and, when the printer has taken
// it, where it went.
#include "console/console.h"
#include "console/dates.h"
#include "console/lifecycle.h"
#include "console/printer.h"
#include "zem/desk_dates.h"
#include "zem/drawing.h"
#include "zem/month_rows.h"
#include "zem/screens.h"
#include "zem/state.h"
#include "zem/texts.h"

namespace zem {
namespace {

constexpr int lines_per_page = 54;
constexpr int notice_row = today_row;
constexpr int last_notice_row = cursor_keys_row;
constexpr std::size_t notice_width = 78;
const std::string form_feed = "\f";

class AgendaPrinter {
 public:
  void line(std::string_view text) {
    console::printer_text(text, console::newline);
    if (++lines_ < lines_per_page) return;
    console::printer_text(form_feed, console::newline);
    lines_ = 1;  // the line end after the form feed is the new page's first line
  }

 private:
  int lines_ = 0;
};

void print_day(AgendaPrinter& printer, const Zem& zem, const DayEntries& entries, const Date& day) {
  printer.line(long_date(day));
  // On paper an occurrence says that it repeats in words: the screen's mark is a control code
  // that a printer would take as a command.
  for (const DayAppointment& appointment : entries.appointments) {
    printer.line("    " + appointment_text(appointment.appointment) +
                 (appointment.rule != nullptr ? "  (REPEATS)" : ""));
  }
  for (const DueTask* task : entries.tasks) {
    printer.line(std::string(is_late(zem, *task) ? "    LATE  " : "    TASK  ") +
                 task_text(zem, *task));
  }
  for (const Birthday* birthday : entries.birthdays) {
    printer.line("    BIRTHDAY  " + birthday_text(zem, *birthday, day.year));
  }
  printer.line("");
}

// Blanks the rows of today's date and the keys and shows the text on the first of them.
void show_notice(std::string_view text) {
  console::set_colour(15, 1);
  for (int row = notice_row; row <= last_notice_row; ++row) {
    print_at(row, 2, std::string(notice_width, ' '));
  }
  print_centred(notice_row, text);
}

// "AGENDA FOR MARCH 1991 PRINTED TO " and the printer's name; a name too long for the row keeps
// its end, where a file's own name is.
std::string printed_notice(const std::string& month) {
  const std::string text = "AGENDA FOR " + month + " PRINTED TO ";
  const std::string name = console::printer_name();
  const std::size_t room = notice_width - text.size();
  if (name.size() <= room) return text + name;
  return text + "..." + name.substr(name.size() - (room - 3));
}

}  // namespace

Next print_month_agenda(const Zem& zem) {
  AgendaPrinter printer;
  const int year = zem.cursor.year;
  const int month = zem.cursor.month;
  const std::string title = month_title(year, month);
  show_notice("PRINTING THE AGENDA FOR " + title);
  console::present();
  printer.line("ZEM DESK CALENDAR   AGENDA FOR " + title + "   PRINTED " + console::clock_date());
  printer.line(std::string(90, '='));
  printer.line("");
  for (int day = 1; day <= console::days_in_month(year, month); ++day) {
    const Date date{year, month, day};
    const DayEntries entries = entries_of(zem, date);
    if (entries.size() > 0) print_day(printer, zem, entries, date);
  }
  console::printer_text(form_feed, console::newline);
  console::end_printout();
  show_notice(printed_notice(title));
  print_centred(notice_row + 1, "PRESS ANY KEY TO RETURN");
  console::wait_key();
  return Next::menu;
}

}  // namespace zem
