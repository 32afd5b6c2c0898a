// The scratch pad: tasks for meetings and staff assignments, kept by the initials of the person
// responsible. The program state and the entry of every function of its menu bar.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/lifecycle.h"

namespace jot {

using console::Next;

// Menu-bar positions, named after their entries.
enum MenuPosition : int {
  exit_position = 1,
  display_position = 2,
  add_position = 3,
  late_list_position = 4,
  erase_position = 5,
  print_position = 6,
  subtract_position = 7,
};

// How the task form was reached: ADD fills a free slot, DISPLAY edits a chosen record.
enum class FormMode { add, edit };

// Everything the scratch pad keeps between its functions; a restart assigns a fresh value.
struct Jot {
  std::string today;         // the clock date "MM-DD-YYYY" read at start-up
  console::Date today_date;  // the same date, for deciding which tasks are late
  float today_number = 0;    // date_number of today
  int menu_position = 1;     // the highlighted entry; 4 while a chosen task is edited
};

// Runs the scratch pad until the user leaves to the calendar.
void run();

// The menu bar on row 5: waits for a choice with Num Lock off, then runs the chosen function with
// Num Lock on and passes on how it finished. EXIT and Esc give Next::leave.
Next run_menu(Jot& jot);
// Writes spaces in the current colours over rows first to last (within 1-25), without scrolling.
void blank_work_rows(int first, int last);

// The functions of the menu bar. Each finishes with Next::menu (return_to_menu), Next::restart
// (restart_scratch_pad) or Next::leave (leave_to_calendar).
Next run_add(Jot& jot);
Next run_display(Jot& jot);
Next run_late_list(Jot& jot);
Next run_erase(Jot& jot);
Next run_print_menu(Jot& jot);
Next run_subtract(Jot& jot);

// The task form for one record: add mode writes a new task, edit mode the record just read into
// the buffer. Ends with Next::menu.
Next run_task_form(FormMode mode, std::int64_t record);
// The "SORT CODE: " prompt of DISPLAY, which PRINT's first report asks too: rows 5-23 blanked,
// the code read in its cyan box on row 5. Returns the sort_code_filter as typed.
std::string read_sort_code();
// The word that, typed at the sort-code prompt, asks for the code summary instead.
inline constexpr std::string_view codes_word = "CODES";
// The sort-code summary reached by typing CODES at the sort-code prompt. Ends with Next::restart.
Next run_code_summary(Jot& jot);
// The printout of the scratch pad for a sort code. Ends with Next::menu.
Next print_scratch_pad(const std::string& sort_code_filter);

// Screen pieces that ERASE, SUBTRACT and the done-file reports share (erase.cpp).
// Row 5 blanked with 79 spaces in the colours in force, "SORT CODE: " at column 30 and its cyan
// box; the sort code is read in the box, the cursor is then at row 6, column 1, colour 15 on 0.
std::string read_sort_code_below_frame();
// Writes 79 spaces from column 1 on each row from first to last; column 80 keeps its cell.
void blank_rows_to_column_79(int first, int last);
// Reads an answer right at the cursor. An answer that `accepted` refuses sounds the bell, is wiped
// from the screen and is read again at the same place.
std::string read_answer(const std::function<bool(const std::string&)>& accepted);
// The answer's numeric value rounded to a whole record number, and whether that is 1 to count.
std::int64_t record_number_of(std::string_view answer);
bool is_record_number(std::string_view answer, std::int64_t count);
// Lists every task record whose mark field begins with "Y" from row 6, 17 to a page with a
// "[CR] TO CONTINUE... " pause on row 24 between pages, then asks the question on row 23 and
// returns the answer.
std::string confirm_marked_tasks(int mark_field, std::string_view question);

}  // namespace jot
