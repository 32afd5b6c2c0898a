// Search (F1): a last name and a sort code typed over the main menu; the first person in index
// order at or after the name with that sort code is shown on the record card.
#include <string>

#include "adrs/adrs.h"
#include "console/console.h"
#include "console/line_entry.h"
#include "desk_files/address_files.h"

namespace adrs {
namespace {

// A labelled answer on the main menu: the label at column 45, the answer typed from column 57.
std::string ask_over_menu(int row, std::string_view label) {
  console::locate(row, 45);
  console::set_colour(15, 1);
  console::print_text(label, console::newline);
  console::set_colour(2, 0);
  console::locate(row, 57);
  console::set_colour(15, 1);
  std::string answer = console::input_field("", console::newline);
  console::set_colour(2, 0);
  return answer;
}

}  // namespace

Next run_search(Adrs& book) {
  const std::string name = ask_over_menu(15, "LAST NAME:            ");
  book.sort_code_filter = ask_over_menu(16, "SORT CODE:            ");
  book.mode = Mode::edit;
  const desk::Match match = desk::find_first_match(name, book.sort_code_filter);
  if (match.position != 0) {
    book.current_position = match.position;
    book.current_record = match.record;
    return show_record_card(book);
  }
  console::locate(17, 45);
  console::beep();
  console::print_text("NO MATCHES FOUND ");
  console::input_field("", console::newline);
  return Next::restart;
}

}  // namespace adrs
