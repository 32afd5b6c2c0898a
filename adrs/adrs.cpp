// The address book's start-up and top loop: the soft keys emptied, the three files opened (a
// change cut short repaired), then the main menu and whatever its functions lead to (the menu
// again, a restart, or the calendar).
#include "adrs/adrs.h"

#include "console/console.h"
#include "console/lifecycle.h"
#include "desk_files/address_files.h"

namespace adrs {
namespace {

// Opens the three files; a change that was cut short since the last start is repaired first by
// re-indexing, on its own screen, which then restarts.
Next start_up(Adrs& book) {
  for (int n = 1; n <= 10; ++n) console::set_soft_key(n, "");
  console::set_colour(2, 0);
  console::clear_screen();
  desk::open_address_file();
  desk::open_index_file();
  desk::open_comment_file();
  return desk::repair_interrupted_change() ? run_reindex(book) : Next::menu;
}

Next restart_address_book(Adrs& book) {
  console::clear_all_state();
  book = Adrs{};
  return start_up(book);
}

[[noreturn]] void leave_to_calendar() {
  console::clear_all_state();
  console::start_program("ZEM");
}

}  // namespace

void run() {
  Adrs book;
  Next next = start_up(book);
  for (;;) {
    switch (next) {
      case Next::menu:
        next = main_menu(book);
        break;
      case Next::restart:
        next = restart_address_book(book);
        break;
      case Next::leave:
        leave_to_calendar();
    }
  }
}

}  // namespace adrs
