// The main menu: the cover box with its spiral binding, the four key boxes with their shadows, and
// the key loop that hands control to search, add, browse, print, re-index and help.
#include <string>

#include "adrs/adrs.h"
#include "console/console.h"
#include "console/glyphs.h"

namespace adrs {
namespace {

namespace glyph = console::glyph;
// Draws the main menu and turns a key into a call of the function behind it. Drawing goes from
// back to front: the cover box first, then the labels on it and the key boxes to its left, since
// later text overwrites earlier cells. The key loop then waits without redrawing until a key has a
// meaning. The Next value of the function called is handed straight back to the caller.
constexpr char binding = glyph::double_tee_right;  // beside the C of each row the spiral binding

void print_at(int row, int column, std::string_view text) {
  console::locate(row, column);
  console::print_text(text);
}

void draw_cover_box() {
  console::set_colour(15, 1);
  print_at(
      2, 38,
      glyph::frame_line(glyph::double_top_left, glyph::double_across, 36, glyph::double_top_right));
  // Each row is written from column 1: 36 blanks, the C in column 37, the binding in 38, 36 blanks
  // and the right edge in 75. The blanks would wipe out the key boxes if those were drawn first.
  for (int row = 3; row <= 22; ++row) {
    console::set_colour(2, 0);
    print_at(row, 1, std::string(36, ' '));
    console::set_colour(15, 1);
    console::print_text(std::string("C") + binding + std::string(36, ' ') + glyph::double_upright);
  }
  print_at(23, 38,
           glyph::frame_line(glyph::double_bottom_left, glyph::double_across, 36,
                             glyph::double_bottom_right));
}

// A box row: the margin in cyan on black, then the box text in white on red.
void key_box_row(int row, int margin, const std::string& text) {
  console::set_colour(3, 0);
  print_at(row, 1, std::string(margin, ' '));
  console::set_colour(15, 4);
  console::print_text(text);
}

// The label must be nine characters wide, because the blank added after it fills the ten columns
// between the uprights. The shadow starts one row below the top and ends in a row shifted one
// column to the right.
void draw_key_box(int k, int top, std::string_view label) {
  key_box_row(
      top, 4,
      glyph::frame_line(glyph::double_top_left, glyph::double_across, 10, glyph::double_top_right));
  key_box_row(top + 1, 4, std::string(1, glyph::double_upright) + "   F");
  // The number prints with a blank on either side, so "   F", " 1 " and three blanks make up the
  // ten inner columns.
  console::print_number(k);
  console::print_text(std::string("   ") + glyph::double_upright + glyph::dark_shade);
  key_box_row(
      top + 2, 4,
      glyph::double_upright + std::string(label) + " " + glyph::double_upright + glyph::dark_shade);
  key_box_row(top + 3, 4,
              glyph::frame_line(glyph::double_bottom_left, glyph::double_across, 10,
                                glyph::double_bottom_right) +
                  glyph::dark_shade);
  key_box_row(top + 4, 5, std::string(12, glyph::dark_shade));
}

void draw_main_menu(Adrs& book) {
  console::set_colour(2, 0);
  console::clear_screen();
  // Every drawing of the menu sets the page number back to 0; run_print sets its own start of 1.
  book.page_number = 0;
  draw_cover_box();
  console::set_colour(0, 15);
  print_at(22, 48, " [F10] FOR HELP ");
  console::set_colour(15, 0);
  print_at(24, 42, "[CR] TO RETURN TO THE CALENDAR");
  console::set_colour(0, 15);
  print_at(8, 49, " ADDRESS BOOK ");
  draw_key_box(1, 2, "  SEARCH ");
  draw_key_box(2, 8, "   ADD   ");
  draw_key_box(3, 14, "  BROWSE ");
  draw_key_box(4, 20, "  PRINT  ");
  console::set_colour(2, 0);
}

}  // namespace

Next main_menu(Adrs& book) {
  draw_main_menu(book);
  for (;;) {
    const std::string key = console::wait_key();
    switch (console::key::scan_code(key)) {
      case console::key::scan_code(console::key::f2):
        // The mode is set before the call here, whereas run_help sets its own.
        book.mode = Mode::add;
        return run_add(book);
      case console::key::scan_code(console::key::f3):
        return run_browse(book);
      case console::key::scan_code(console::key::f1):
        return run_search(book);
      case console::key::scan_code(console::key::f8):
        return run_reindex(book);
      case console::key::scan_code(console::key::f4):
        return run_print(book);
      case console::key::scan_code(console::key::f10):
        return run_help(book);
      default:
        // Enter has no case above, so it is tested by its first character. Other keys fall through
        // to the next wait and leave the screen as it is.
        if (key[0] == console::key::enter) return Next::leave;
    }
  }
}

}  // namespace adrs
