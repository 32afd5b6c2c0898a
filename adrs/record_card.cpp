// The record card: one person on the book_frame with the key line on row 24, and its keys to
// leave, edit, delete, page through the index under the sort-code filter, and edit the comments.
#include <string>

#include "adrs/adrs.h"
#include "adrs/entry_form.h"
#include "console/console.h"
#include "console/line_entry.h"
#include "console/record_file.h"
#include "desk_files/address_files.h"

namespace adrs {
namespace {

enum class Step { shown, not_shown, off_the_index };

void draw_key_line() {
  console::set_colour(15, 4);
  console::locate(24, 1);
  console::print_text(
      "[CR=EXIT]      [F1=EDIT]      [DEL=DELETE]     [PGUP=PREVIOUS]      [PGDN=NEXT]");
  console::set_colour(3, 0);
}

// Moves to the next (+1) or previous (-1) position whose person matches the filter. An
// empty_entry stops the move without showing anything; the buffer then keeps the person before.
Step step(Adrs& book, int direction, std::int64_t count) {
  for (;;) {
    book.current_position += direction;
    if (book.current_position < 1 || book.current_position > count) return Step::off_the_index;
    const std::int64_t record = desk::entry_at(book.current_position);
    if (record != 0) {
      console::read_record(desk::address_file_number, record);
      book.current_record = record;
      book.mode = Mode::edit;
    }
    const bool matches = desk::matches_sort_code(
        console::field(desk::address_file_number, desk::sort_code), book.sort_code_filter);
    if (!matches) continue;
    if (record == 0) return Step::not_shown;
    console::set_colour(15, 1);
    console::locate(3, 36);
    console::print_formatted("####", static_cast<double>(book.current_position));
    show_form(book);
    return Step::shown;
  }
}

// The index position that names the person on the card: the card's own position, except after
// paging onto an empty entry, which leaves the person read before it on the card. 0 when no
// entry names the person.
std::int64_t position_of_person(const Adrs& book) {
  if (desk::entry_at(book.current_position) == book.current_record) return book.current_position;
  for (std::int64_t position = book.current_position - 1; position >= 1; --position) {
    if (desk::entry_at(position) == book.current_record) return position;
  }
  for (std::int64_t position = book.current_position + 1; position <= desk::index_length();
       ++position) {
    if (desk::entry_at(position) == book.current_record) return position;
  }
  return 0;
}

// "CONFIRM DELETE: [Y/N] " in the card's colour; Y or y deletes the person on the card and the
// index entry that names them.
void confirm_delete(const Adrs& book) {
  console::locate(21, 28);
  console::print_text("CONFIRM DELETE: [Y/N] ");
  const std::string answer = console::input_field("", console::newline);
  if (answer == "Y" || answer == "y")
    desk::delete_person(position_of_person(book), book.current_record);
}

// What one key did to the card: nothing, the card drawn anew (after an edit or a page turn onto a
// person), or the card left for the main menu.
enum class CardKey { unchanged, redrawn, left };

CardKey answer_card_key(Adrs& book, const std::string& key, std::int64_t count) {
  const unsigned char scan = console::key::scan_code(key);
  if (key[0] == console::key::enter || key[0] == console::key::esc) return CardKey::left;
  if (scan == console::key::scan_code(console::key::f1)) {
    book.mode = Mode::edit;
    if (!enter_person(book)) return CardKey::left;
    enter_comments(book);
    return CardKey::redrawn;
  }
  if (scan == console::key::scan_code(console::key::del)) {
    confirm_delete(book);
    return CardKey::left;
  }
  if (scan == console::key::scan_code(console::key::page_down) ||
      scan == console::key::scan_code(console::key::page_up)) {
    const int direction = scan == console::key::scan_code(console::key::page_down) ? 1 : -1;
    const Step result = step(book, direction, count);
    if (result == Step::off_the_index) return CardKey::left;
    return result == Step::shown ? CardKey::redrawn : CardKey::unchanged;
  }
  if (key == "C") {
    book.mode = Mode::edit;
    enter_comments(book);
    return CardKey::redrawn;
  }
  return CardKey::unchanged;
}

Next run_card_keys(Adrs& book) {
  for (;;) {
    draw_key_line();
    const std::int64_t count = desk::entry_count();
    // Keys that leave the card as it stands are passed over until one redraws or leaves it.
    CardKey answer = CardKey::unchanged;
    while (answer == CardKey::unchanged) answer = answer_card_key(book, console::wait_key(), count);
    if (answer == CardKey::left) return Next::menu;
  }
}

}  // namespace

Next show_record_card(Adrs& book) {
  book.mode = Mode::edit;
  console::read_record(desk::address_file_number, book.current_record);
  book_frame(book);
  show_form(book);
  return run_card_keys(book);
}

}  // namespace adrs
