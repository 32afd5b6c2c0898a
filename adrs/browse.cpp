// Browse: the people of the index, all or those of one sort code, listed on an open ring-bound
// book of two pages of 20 lines, double page by double page, with a prompt that opens a person on
// the record card by index position.
#include <cstdint>
#include <string>
#include <string_view>

#include "adrs/adrs.h"
#include "console/console.h"
#include "console/glyphs.h"
#include "console/line_entry.h"
#include "console/record_file.h"
#include "console/text.h"
#include "desk_files/address_files.h"

namespace adrs {
namespace {

constexpr int first_line_row = 2;
constexpr int last_line_row = 21;
constexpr int left_page_column = 4;
constexpr int right_page_column = 45;
// The widest line: "%" and a four-digit position, "-", ten letters, ", " and the first name.
constexpr int page_line_width = 28;

namespace glyph = console::glyph;

std::string repeated(int count, char ch) {
  return std::string(static_cast<std::size_t>(count), ch);
}

// Where the next line of the list goes.
struct Page {
  int row = first_line_row;
  int column = left_page_column;

  bool is_right() const { return column == right_page_column; }
  bool double_page_full() const { return is_right() && row > last_line_row; }
};

// One screen row of the book: the left page, the gap at column 39 and the right page.
void draw_book_row(int row, std::string_view left, char gap, int gap_foreground,
                   std::string_view right) {
  console::locate(row, 1);
  console::set_colour(15, 1);
  console::print_text(left);
  console::set_colour(gap_foreground, 0);
  console::print_text(std::string(1, gap));
  console::set_colour(15, 1);
  console::print_text(right);
}

// The two pages with their frames; the rings join them across column 39 on every pair of rows.
void draw_book_screen() {
  console::set_colour(3, 0);
  console::clear_screen();
  const std::string page_top =
      glyph::frame_line(glyph::double_top_left, glyph::double_across, 36, glyph::double_top_right);
  const std::string page_bottom = glyph::frame_line(glyph::double_bottom_left, glyph::double_across,
                                                    36, glyph::double_bottom_right);
  const std::string blank_side = glyph::double_upright + repeated(34, ' ');
  draw_book_row(1, page_top, ' ', 3, page_top);
  for (int row = 2; row <= 20; row += 2) {
    draw_book_row(row, blank_side + glyph::lower_half_block + ' ' + glyph::double_upright, ' ', 3,
                  std::string{glyph::double_upright, ' ', glyph::lower_half_block} +
                      repeated(34, ' ') + glyph::double_upright);
    draw_book_row(
        row + 1,
        blank_side + glyph::double_bottom_left + glyph::double_across + glyph::double_across,
        glyph::double_across, 15,
        std::string{glyph::double_across, glyph::double_across, glyph::double_bottom_right} +
            repeated(34, ' ') + glyph::double_upright);
  }
  draw_book_row(22, page_bottom, ' ', 3, page_bottom);
  console::set_colour(15, 1);
}

// The last name up to its first double space (the whole field when it has none).
std::string_view shown_last_name(std::string_view field) {
  return field.substr(0, field.find("  "));
}

void write_person_line(Page& page, std::int64_t position) {
  console::locate(page.row, page.column);
  console::print_formatted("###", static_cast<double>(position));
  console::print_text("-");
  console::print_text(shown_last_name(console::field(desk::address_file_number, desk::last_name)));
  console::print_text(", ");
  console::print_text(console::field(desk::address_file_number, desk::first_name),
                      console::newline);
  ++page.row;
}

void write_page_number(const Adrs& book, const Page& page) {
  console::locate(22, page.column + 14);
  console::print_number(book.page_number);
}

// Lists the matching people from `position` on until the double page is full or the positions
// up to `last` run out, numbering each page as it is finished; returns the position after the
// last one examined.
std::int64_t list_people(Adrs& book, Page& page, std::int64_t position, std::int64_t last) {
  for (; position <= last; ++position) {
    const std::int64_t record = desk::entry_at(position);
    if (record == 0) continue;
    console::read_record(desk::address_file_number, record);
    const std::string code = console::field(desk::address_file_number, desk::sort_code);
    if (!desk::matches_sort_code(code, book.sort_code_filter)) continue;
    write_person_line(page, position);
    if (page.row <= last_line_row) continue;
    ++book.page_number;
    write_page_number(book, page);
    if (page.is_right()) return position + 1;
    page = {first_line_row, right_page_column};
  }
  ++book.page_number;
  return position;
}

// Blanks the text of both pages and the right page's number, ready for the next double page.
void clear_pages() {
  for (int row = first_line_row; row <= last_line_row; ++row) {
    console::locate(row, left_page_column);
    console::print_text(repeated(page_line_width, ' '));
    console::locate(row, right_page_column);
    console::print_text(repeated(page_line_width, ' '));
  }
  console::locate(22, 57);
  console::print_text(repeated(7, glyph::double_across));
}

// The record card reads the person and draws the frame and form in mode edit; the browse's
// sort-code filter stays in force for its paging.
Next open_person(Adrs& book, std::int64_t position, std::int64_t record) {
  book.current_position = position;
  book.current_record = record;
  return show_record_card(book);
}

enum class Choice { next_double_page, menu, person };

struct Selection {
  Choice choice;
  std::int64_t position = 0;
  std::int64_t record = 0;
};

// The prompt on row 24 is answered without a line feed, so the screen never scrolls. A number
// beyond the index, naming an empty entry or below 0 sounds the bell and asks again.
Selection ask_selection(const Adrs& book, const Page& page) {
  for (;;) {
    write_page_number(book, page);
    console::locate(24, 1);
    console::print_text("[##] TO EDIT OR [CR] TO CONTINUE:  ");
    const std::string answer = console::input_field("", console::stay);
    if (answer.empty() && page.double_page_full()) return {Choice::next_double_page};
    const std::int64_t n = console::whole_number(console::number_of_text(answer));
    if (n == 0) return {Choice::menu};
    const std::int64_t record = n > 0 ? desk::entry_at(n) : 0;
    if (record != 0) return {Choice::person, n, record};
    console::beep();
  }
}

}  // namespace

Next run_browse(Adrs& book) {
  console::set_colour(2, 0);
  console::locate(15, 45);
  book.sort_code_filter = console::input_field("SORT CODE OR [CR]: ", console::newline);
  book.page_number = 0;
  draw_book_screen();
  const std::int64_t last = desk::address_count();
  std::int64_t position = 1;
  for (;;) {
    Page page;
    position = list_people(book, page, position, last);
    const Selection selected = ask_selection(book, page);
    switch (selected.choice) {
      case Choice::next_double_page:
        clear_pages();
        break;
      case Choice::menu:
        return Next::menu;
      case Choice::person:
        return open_person(book, selected.position, selected.record);
    }
  }
}

}  // namespace adrs
