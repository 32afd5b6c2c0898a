// The book_frame, the entry_form with its twelve fields, adding a person (F2) and the comment
// entry that follows every save.
#include "adrs/entry_form.h"

#include <array>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/glyphs.h"
#include "console/line_entry.h"
#include "console/record_file.h"
#include "desk_files/additions.h"
#include "desk_files/address_files.h"

namespace adrs {
namespace {

namespace glyph = console::glyph;

// Labels start at column 13 and values at 35, which leaves 22 columns for a label. The form rows
// start at 5, so twelve fields end on row 16, just above the frame's dividing line on row 17.
constexpr int label_column = 13;
constexpr int value_column = 35;
constexpr int first_form_row = 5;

constexpr std::size_t form_rows = desk::form_order.size();

std::size_t form_width(std::size_t row) {
  return static_cast<std::size_t>(desk::address_layout.width(desk::form_order[row]));
}

// The label and the blanks that take it to the value column.
std::string form_label(std::size_t row) {
  std::string label(desk::address_layout.label(desk::form_order[row]));
  label.resize(value_column - label_column, ' ');
  return label;
}

constexpr std::array<const char*, 3> comment_prompts{"(1) ", "(2) ", "(3) "};
constexpr std::array<desk::CommentField, 3> comment_lines{
    desk::comment_line_1, desk::comment_line_2, desk::comment_line_3};
constexpr std::size_t comment_width = desk::comment_layout.width(desk::comment_line_1);

void print_at(int row, int column, std::string_view text) {
  console::locate(row, column);
  console::print_text(text);
}

// The corners and the 68 characters between them take up columns 5 to 74.
std::string double_line(char left, char right) {
  return glyph::frame_line(left, glyph::double_across, 68, right);
}

// The frame's inner title row: the uprights in 15 on 1, the 68 characters between in 15 on 0.
void frame_title(int row, std::string_view title_text) {
  console::set_colour(15, 1);
  print_at(row, 5, std::string(1, glyph::double_upright));
  console::set_colour(15, 0);
  console::print_text(title_text);
  console::set_colour(15, 1);
  console::print_text(std::string(1, glyph::double_upright));
}

// The three comment rows: "(k) " and the line in 15 on 0 between the uprights at columns 5 and 74;
// columns 70-73 keep the cleared colours.
void comment_rows(bool blank) {
  for (int k = 0; k < 3; ++k) {
    const int row = 19 + k;
    console::set_colour(15, 1);
    print_at(row, 5, std::string(1, glyph::double_upright));
    console::set_colour(15, 0);
    const std::string line = blank ? std::string(comment_width, ' ')
                                   : console::field(desk::comment_file_number, comment_lines[k]);
    console::print_text(comment_prompts[k] + line);
    console::set_colour(15, 1);
    print_at(row, 74, std::string(1, glyph::double_upright));
  }
}

void record_tab(const Adrs& book) {
  const std::int64_t count = desk::entry_count();
  print_at(
      2, 25,
      glyph::single_top_left + std::string(24, glyph::single_across) + glyph::single_top_right);
  print_at(3, 25, std::string(1, glyph::single_upright) + "  RECORD #");
  console::print_formatted("####", static_cast<double>(book.current_position));
  console::print_text("  OF ");
  console::print_formatted("####", static_cast<double>(count));
  console::print_text(std::string(" ") + glyph::single_upright);
  print_at(4, 25, glyph::double_foot + std::string(24, glyph::double_across) + glyph::double_foot);
}

void show_comment_lines(const Adrs& book) {
  console::set_colour(15, 0);
  desk::read_comments(book.current_record);
  for (int k = 0; k < 3; ++k) {
    print_at(19 + k, 6,
             comment_prompts[k] + console::field(desk::comment_file_number, comment_lines[k]));
  }
}

// One answer at the field's place, asked again while it is longer than the field.
std::string ask_field(int row, std::size_t width) {
  for (;;) {
    console::set_colour(0, 7);
    console::locate(row, value_column);
    std::string answer = console::input_line("");
    if (answer.size() <= width) return answer;
  }
}

void refuse_duplicate() {
  console::beep();
  console::set_colour(15, 1);
  print_at(6, 48, "DUPLICATE NAME IN FILE.");
  console::set_colour(0, 7);
  print_at(5, value_column, std::string(form_width(0), ' '));
  print_at(6, value_column, std::string(form_width(1), ' '));
}

// The next record number needs five digits, which an index entry cannot hold.
void refuse_full_book() {
  console::beep();
  console::set_colour(15, 1);
  print_at(5, 48, "ADDRESS BOOK IS FULL.");
  print_at(6, 48, "PRESS ANY KEY.");
  console::wait_key();
}

using Answers = std::array<std::string, form_rows>;  // in the form's order

desk::AddressValues in_record_order(const Answers& answers) {
  desk::AddressValues values;
  for (std::size_t k = 0; k < form_rows; ++k) values[desk::form_order[k]] = answers[k];
  return values;
}

// The twelve answers with the empty-answer rules; none when the entry is abandoned. Adding checks
// the names against `additions` and starts again at the first name on a duplicate.
std::optional<Answers> read_answers(const desk::Additions* additions) {
  const bool adding = additions != nullptr;
  Answers stored;
  if (!adding) {
    for (std::size_t k = 0; k < form_rows; ++k) {
      stored[k] = console::field(desk::address_file_number, desk::form_order[k]);
    }
  }
  Answers answers;
  for (std::size_t k = 0; k < form_rows;) {
    answers[k] = ask_field(first_form_row + static_cast<int>(k), form_width(k));
    if (answers[k].empty()) {
      if (adding && k == 0) return std::nullopt;
      answers[k] = adding ? std::string(form_width(k), ' ') : stored[k];
    }
    if (adding && k == 1 && additions->name_in_file(answers[0], answers[1])) {
      refuse_duplicate();
      k = 0;
      continue;
    }
    ++k;
  }
  if (answers[0] == std::string(form_width(0), ' ') ||
      answers[1] == std::string(form_width(1), ' ')) {
    return std::nullopt;
  }
  return answers;
}

}  // namespace

void book_frame(const Adrs& book) {
  const bool editing = book.mode == Mode::edit;
  console::set_colour(2, 0);
  console::clear_screen();
  if (editing) desk::read_comments(book.current_record);
  console::set_colour(15, 1);
  print_at(3, 5, double_line(glyph::double_top_left, glyph::double_top_right));
  for (int row = 4; row <= 16; ++row) {
    print_at(row, 5, glyph::double_upright + std::string(68, ' ') + glyph::double_upright);
  }
  print_at(17, 5, double_line(glyph::double_tee_left, glyph::double_tee_right));
  int bottom_row = 22;
  if (book.mode == Mode::help) {
    bottom_row = 18;
  } else if (book.mode == Mode::reset) {
    frame_title(18, "                        RESETTING INDEXES                           ");
    bottom_row = 19;
  } else {
    frame_title(18, "                             COMMENTS                               ");
    comment_rows(!editing);
  }
  console::set_colour(15, 1);
  print_at(bottom_row, 5, double_line(glyph::double_bottom_left, glyph::double_bottom_right));
  if (editing) record_tab(book);
}

void show_form(const Adrs& book) {
  const bool editing = book.mode == Mode::edit;
  for (std::size_t k = 0; k < form_rows; ++k) {
    const int row = first_form_row + static_cast<int>(k);
    console::set_colour(15, 1);
    print_at(row, label_column, form_label(k));
    console::set_colour(0, 7);
    console::print_text(std::string(form_width(k), ' '), console::newline);
    if (!editing) continue;
    if (k + 1 == form_rows) show_comment_lines(book);
    console::set_colour(0, 7);
    print_at(row, value_column, console::field(desk::address_file_number, desk::form_order[k]));
  }
  console::set_colour(15, 1);
}

bool enter_person(const Adrs& book) {
  const std::optional<Answers> answers = read_answers(nullptr);
  if (!answers) return false;
  for (std::size_t k = 0; k < form_rows; ++k) {
    console::set_field(desk::address_file_number, desk::form_order[k], (*answers)[k]);
  }
  console::write_record(desk::address_file_number, book.current_record);
  return true;
}

void enter_comments(const Adrs& book) {
  const bool adding = book.mode == Mode::add;
  console::set_colour(15, 0);
  print_at(18, 35, "COMMENTS");
  desk::CommentLines lines;
  for (int k = 0; k < 3; ++k) {
    console::locate(19 + k, 6);
    lines[k] = console::input_line(comment_prompts[k]);
    if (lines[k].empty() && !adding)
      lines[k] = console::field(desk::comment_file_number, comment_lines[k]);
  }
  desk::write_comments(book.current_record, lines);
  desk::force_people_to_disk();
  if (adding) desk::comments_written(book.current_record);
}

Next run_add(Adrs& book) {
  book.mode = Mode::add;
  book_frame(book);
  desk::Additions additions;
  book.current_record = additions.next_record();
  show_form(book);
  if (additions.book_full()) {
    refuse_full_book();
    return Next::menu;
  }
  const std::optional<Answers> answers = read_answers(&additions);
  if (!answers) return Next::menu;
  desk::begin_addition(book.current_record);
  additions.add(in_record_order(*answers));
  enter_comments(book);
  return run_reindex(book);
}

}  // namespace adrs
