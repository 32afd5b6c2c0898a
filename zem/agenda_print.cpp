// The printed agenda of the month shown: a heading with the month, then each day that has entries
// with its appointments, tasks due and birthdays, one line each, a new page every 54 lines.
#include "console/dates.h"
#include "console/lifecycle.h"
#include "console/printer.h"
#include "zem/zem.h"

namespace zem {
namespace {

constexpr int lines_per_page = 54;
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
  for (const StoredAppointment& stored : entries.appointments) {
    printer.line("    " + appointment_text(stored.appointment));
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

}  // namespace

void print_month_agenda(const Zem& zem) {
  AgendaPrinter printer;
  const int year = zem.cursor.year;
  const int month = zem.cursor.month;
  printer.line("ZEM DESK CALENDAR   AGENDA FOR " + month_title(year, month) + "   PRINTED " +
               console::clock_date());
  printer.line(std::string(90, '='));
  printer.line("");
  for (int day = 1; day <= console::days_in_month(year, month); ++day) {
    const Date date{year, month, day};
    const DayEntries entries = entries_of(zem, date);
    if (entries.size() > 0) print_day(printer, zem, entries, date);
  }
  console::printer_text(form_feed, console::newline);
  console::end_printout();
}

}  // namespace zem
