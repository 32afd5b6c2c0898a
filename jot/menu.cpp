// The menu bar on row 5: its highlight moved by the arrow keys, the letters, Enter and Esc, and the
// dispatch to the function of the chosen position.
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/keys.h"
#include "console/text.h"
#include "jot/jot.h"

namespace jot {
namespace {

constexpr int menu_row = 5;
constexpr int entry_width = 11;
constexpr int first_position = exit_position;
constexpr int last_position = subtract_position;
const std::string menu_bar_text =
    "   EXIT      DISPLAY      ADD     LATE LIST    ERASE      PRINT     SUBTRACT    ";
// The letter of each position from DISPLAY (2) on; EXIT has none.
constexpr std::string_view menu_letters = "DALEPS";

int highlight_column(int position) {
  return entry_width * position - 10;
}

void highlight(int position) {
  const int column = highlight_column(position);
  console::locate(menu_row, column);
  console::set_colour(0, 7);
  console::print_text(console::mid_text(menu_bar_text, column, entry_width));
  console::set_colour(2, 0);
}

// Rewrites the entry in the bar's colours; `width` covers what a move to either side needs.
void remove_highlight(int position, int width) {
  const int column = highlight_column(position);
  console::locate(menu_row, column);
  console::set_colour(2, 0);
  console::print_text(console::mid_text(menu_bar_text, column, width), console::newline);
}

void draw_bar(Jot& jot) {
  console::locate(menu_row, 1);
  console::set_colour(2, 0);
  console::print_text(menu_bar_text);
  highlight(first_position);
  console::set_key_trap(console::key::f1, true);
  jot.menu_position = first_position;
}

Next dispatch(Jot& jot) {
  console::num_lock_on();
  switch (jot.menu_position) {
    case display_position:
      return run_display(jot);
    case add_position:
      return run_add(jot);
    case late_list_position:
      return run_late_list(jot);
    case erase_position:
      return run_erase(jot);
    case print_position:
      return run_print_menu(jot);
    case subtract_position:
      return run_subtract(jot);
    default:
      return Next::leave;
  }
}

// The position a letter key chooses, or 0 for any other key.
int position_of_letter(const std::string& key) {
  if (key.size() != 1) return 0;
  const std::size_t at = menu_letters.find(key[0]);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + display_position;
}

}  // namespace

Next run_menu(Jot& jot) {
  console::num_lock_off();
  draw_bar(jot);
  for (;;) {
    const std::string key = console::wait_key();
    if (const int chosen = position_of_letter(key)) {
      jot.menu_position = chosen;
      return dispatch(jot);
    }
    if (key.size() == 1 && key[0] == console::key::enter) return dispatch(jot);
    if (key.size() == 1 && key[0] == console::key::esc) {
      console::num_lock_on();
      return Next::leave;
    }
    const unsigned char scan = console::key::scan_code(key);
    if (scan == console::key::scan_code(console::key::right)) {
      remove_highlight(jot.menu_position, entry_width + 2);
      if (++jot.menu_position > last_position) {
        draw_bar(jot);
      } else {
        highlight(jot.menu_position);
      }
    } else if (scan == console::key::scan_code(console::key::left)) {
      remove_highlight(jot.menu_position, entry_width);
      if (--jot.menu_position < first_position) jot.menu_position = last_position;
      highlight(jot.menu_position);
    }
  }
}

}  // namespace jot
