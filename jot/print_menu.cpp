// PRINT: the red menu of three reports, the scratch-pad printout of one sort code with its ruled
// note lines, and the year's done-file shown on the screen or printed.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/glyphs.h"
#include "console/lifecycle.h"
#include "console/line_entry.h"
#include "console/printer.h"
#include "console/record_file.h"
#include "console/text.h"
#include "desk_files/done_file.h"
#include "desk_files/task_file.h"
#include "jot/jot.h"
#include "jot/task_list.h"

namespace jot {
namespace {

// The left border stands in column 20 and the choices begin two columns further in, leaving one
// blank between them.
constexpr int box_column = 20;
constexpr int choice_column = 22;
constexpr std::string_view continue_prompt = "[CR] TO CONTINUE... ";
const std::string form_feed = "\f";

// Report lines per page: the line count starts at 6 and a page ends when it reaches the limit.
constexpr int first_line_count = 6;
// Counting from 6, the first page holds 60 - 6 = 54 task lines. Later pages count from 1 and hold
// 59.
constexpr int scratch_pad_page_end = 60;
// By the same count the first page holds 49 lines and later ones 54.
constexpr int done_file_page_end = 55;
constexpr int done_display_page_end = 23;  // 17 lines, rows 6-22

constexpr int longest_dated_task = 65;  // a longer printed task has no date
constexpr int longest_done_task = 54;

// n must not be negative, because the cast would turn it into a huge size.
std::string repeated(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}

void draw_menu_box() {
  namespace glyph = console::glyph;
  // The title text below is written out at exactly this width, 8 blanks, 24 characters and 7
  // blanks, so a new width needs a new title string too.
  constexpr int inside = 39;
  const std::string blank_row =
      glyph::frame_line(glyph::double_upright, ' ', inside, glyph::double_upright);
  const std::string rows[] = {
      glyph::frame_line(glyph::double_top_left, glyph::double_across, inside,
                        glyph::double_top_right),
      glyph::double_upright + std::string("        PRINT SCRATCH PAD - MENU       ") +
          glyph::double_upright,
      glyph::frame_line(glyph::double_single_tee_left, glyph::single_across, inside,
                        glyph::double_single_tee_right),
      blank_row,
      blank_row,
      blank_row,
      blank_row,
      blank_row,
      blank_row,
      glyph::frame_line(glyph::double_bottom_left, glyph::double_across, inside,
                        glyph::double_bottom_right),
  };
  // The ten strings fill rows 8 to 17. Rows 11 to 16 are the blank ones, and read_choice later
  // writes its three choices and the prompt into them.
  int row = 8;
  for (const std::string& text : rows) {
    console::locate(row++, box_column);
    console::print_text(text);
  }
}

std::string read_choice() {
  console::locate(5, 1);
  // Wipes the menu bar before the colour changes, so row 5 does not turn red.
  console::print_text(repeated(' ', 79), console::newline);
  // Stays in force for the box, the choices and the typed answer, which therefore share one
  // background.
  console::set_colour(15, 4);
  draw_menu_box();
  console::locate(11, choice_column);
  console::print_text("(1)  PRINT SCRATCH PAD");
  console::locate(12, choice_column);
  console::print_text("(2)  DISPLAY DONE-FILE");
  console::locate(13, choice_column);
  console::print_text("(3)  PRINT DONE-FILE");
  console::locate(16, choice_column);
  std::string choice = console::input_field("YOUR CHOICE:  ", console::stay);
  // Colour is a lasting setting, so it is put back before the reports write their own prompts and
  // lists.
  console::set_colour(15, 0);
  return choice;
}

// Counts one report line and starts a new page with a form feed when the page is full.
void count_printed_line(int& line_count, int page_end) {
  // The line just printed is counted first. With a limit of 60 the 54th line raises the count from
  // 59 to 60 and ends the page.
  if (++line_count < page_end) return;
  console::printer_text(form_feed, console::newline);
  line_count = 1;
}

// The date follows the filter after a fixed 28 blanks, so it moves right as the filter gets
// longer.
void print_scratch_pad_heading(const std::string& filter) {
  console::printer_text("", console::newline);
  console::printer_text("SCRATCH PAD                            NOTES FOR ");
  console::printer_text(filter);
  console::printer_text(repeated(' ', 28));
  console::printer_text(console::clock_date(), console::newline);
  console::printer_text(repeated('=', 90), console::newline);
  console::printer_text("", console::newline);
}

void print_task_line(std::int64_t record) {
  const std::string task_text = task_field(desk::task);
  const std::string date_text = task_field(desk::date);
  const int task_length = console::trimmed_length(task_text);
  console::printer_formatted("###", static_cast<double>(record));
  console::printer_text("-");
  console::printer_text(console::left_text(task_text, task_length));
  if (date_text != "      " && task_length <= longest_dated_task) {
    write_date(date_text, " [", "] ", console::printer_text, console::newline);
  } else {
    console::printer_text("", console::newline);
  }
}

// Five ruled lines for handwritten notes, each followed by an empty one, and the page's end.
void print_note_lines() {
  std::string rule = "_";
  // One underscore and 44 pairs make 89 characters, the width of the blank line printed under each
  // rule.
  for (int i = 1; i < 45; ++i) rule += " _";
  console::printer_text("", console::newline);
  console::printer_text(repeated('=', 90), console::newline);
  for (int i = 0; i < 5; ++i) {
    console::printer_text(rule, console::newline);
    console::printer_text(repeated(' ', 89), console::newline);
  }
  // Sent whatever the line count is, so the next printout starts on a new page.
  console::printer_text(form_feed, console::newline);
}

std::string done_field(int index) {
  return console::field(desk::done_file_number, index);
}

bool done_record_matches(const std::string& filter) {
  return desk::matches_sort_code(done_field(desk::done_initials), filter);
}

// What is typed before Enter is thrown away. The prompt takes the colour the caller has set.
void wait_for_enter(int row, int column) {
  console::locate(row, column);
  console::input_field(continue_prompt, console::stay);
}

void write_done_line() {
  const std::string initials_text = done_field(desk::done_initials);
  const int initials_length = console::trimmed_length(initials_text);
  const int task_width = std::min(60 - initials_length, longest_done_task);
  console::print_text("[");
  console::print_text(done_field(desk::done_date));
  console::print_text("]");
  console::print_text(" - [");
  console::print_text(console::left_text(initials_text, initials_length));
  console::print_text("]-");
  console::print_text(console::left_text(done_field(desk::done_task), task_width));
  console::print_text("  ", console::newline);
}

// The done-file on the screen, 17 lines to a page, each page closed by a red pause on row 24.
Next display_done_file(const std::string& filter) {
  int line_count = first_line_count;
  const std::int64_t count = desk::done_count();
  for (std::int64_t record = 1; record <= count; ++record) {
    console::read_record(desk::done_file_number, record);
    if (!done_record_matches(filter)) continue;
    write_done_line();
    if (++line_count < done_display_page_end) continue;
    console::set_colour(15, 4);
    wait_for_enter(24, 30);
    console::set_colour(15, 0);
    blank_rows_to_column_79(first_list_row, 24);
    console::locate(first_list_row, 1);
    line_count = first_line_count;
  }
  console::set_colour(15, 4);
  wait_for_enter(24, 30);
  console::set_colour(15, 0);
  return Next::restart;
}

void print_done_line(std::int64_t record) {
  const std::string initials_text = done_field(desk::done_initials);
  const std::string task_text = done_field(desk::done_task);
  const std::string date_text = done_field(desk::done_date);
  const int task_length = std::min(console::trimmed_length(task_text), longest_done_task);
  console::printer_formatted("####", static_cast<double>(record));
  console::printer_text("-[");
  console::printer_text(console::left_text(initials_text, console::trimmed_length(initials_text)));
  console::printer_text("]-");
  console::printer_text(console::left_text(task_text, task_length));
  console::printer_text("  ");
  if (!date_text.starts_with("  ")) {
    console::printer_text("[");
    console::printer_text(date_text);
    console::printer_text("]");
  }
  console::printer_text("", console::newline);
}

// The done-file on the printer, with the number of every record read counted on row 10.
Next print_done_file(const std::string& filter) {
  console::locate(10, 4);
  console::print_text("NOW PRINTING RECORD #");
  int line_count = first_line_count;
  const std::int64_t count = desk::done_count();
  for (std::int64_t record = 1; record <= count; ++record) {
    console::read_record(desk::done_file_number, record);
    console::locate(10, 23);
    console::print_formatted("####", static_cast<double>(record));
    if (!done_record_matches(filter)) continue;
    print_done_line(record);
    count_printed_line(line_count, done_file_page_end);
  }
  console::end_printout();
  wait_for_enter(23, 1);
  return Next::restart;
}

Next run_done_file_report(const std::string& choice) {
  blank_rows_to_column_79(first_list_row, 23);
  console::locate(first_list_row, 1);
  desk::open_done_file(console::clock_date());
  const std::string filter = read_sort_code_below_frame();
  if (choice == "3") return print_done_file(filter);
  return display_done_file(filter);
}

// The first report: the sort-code prompt of DISPLAY, then the printout of that sort code.
Next run_scratch_pad_report(Jot& jot) {
  const std::string filter = read_sort_code();
  // Tested before the heading is printed, so asking for the summary sends nothing to the printer.
  if (filter == codes_word) return run_code_summary(jot);
  return print_scratch_pad(filter);
}

}  // namespace

// The whole answer is compared, so "12" or an empty answer matches no report and restarts.
Next run_print_menu(Jot& jot) {
  const std::string choice = read_choice();
  if (choice == "1") return run_scratch_pad_report(jot);
  if (choice == "2" || choice == "3") return run_done_file_report(choice);
  return Next::restart;
}

Next print_scratch_pad(const std::string& sort_code_filter) {
  print_scratch_pad_heading(sort_code_filter);
  int line_count = first_line_count;
  const std::int64_t count = desk::task_count();
  for (std::int64_t record = 1; record <= count; ++record) {
    console::read_record(desk::task_file_number, record);
    if (!is_listed_task(sort_code_filter)) continue;
    print_task_line(record);
    count_printed_line(line_count, scratch_pad_page_end);
  }
  print_note_lines();
  console::end_printout();
  return Next::menu;
}

}  // namespace jot
