// The address book's start-up and top loop: the soft keys emptied, the three files opened, then
// the main menu and whatever its functions lead to (the menu again, a restart, or the calendar).
#include "adrs/adrs.h"

#include "adrs/files.h"
#include "console/console.h"
#include "console/lifecycle.h"

namespace adrs {
namespace {

void start_up() {
  for (int n = 1; n <= 10; ++n) console::set_soft_key(n, "");
  console::set_colour(2, 0);
  console::clear_screen();
  open_address_file();
  open_index_file();
  open_comment_file();
}

void restart_address_book(Adrs& book) {
  console::clear_all_state();
  book = Adrs{};
  start_up();
}

[[noreturn]] void leave_to_calendar() {
  console::clear_all_state();
  console::start_program("ZEM");
}

}  // namespace

void run() {
  Adrs book;
  start_up();
  Next next = Next::menu;
  for (;;) {
    switch (next) {
      case Next::menu:
        next = main_menu(book);
        break;
      case Next::restart:
        restart_address_book(book);
        next = Next::menu;
        break;
      case Next::leave:
        leave_to_calendar();
    }
  }
}

}  // namespace adrs
