// The pieces of the scratch pad's task lists that DISPLAY, ERASE, SUBTRACT and PRINT share: the
// two sort-code prompts, which tasks a list shows, the start of a list line, the due date as the
// lists write it, answers read in place, and the confirmation of marked tasks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace jot {

// The list area below the menu row: lines from row 6, 17 to a page (rows 6-22), the page prompt
// on row 24.
inline constexpr int first_list_row = 6;
inline constexpr int page_full_row = 23;
inline constexpr int page_prompt_row = 24;

// The "SORT CODE: " prompt of DISPLAY, which PRINT's first report asks too: rows 5-23 blanked,
// the code read in its cyan box on row 5. Returns the sort_code_filter as typed.
std::string read_sort_code();
// The word that, typed at that prompt, asks for the code summary instead.
inline constexpr std::string_view codes_word = "CODES";
// The prompt of ERASE, SUBTRACT and the done-file reports: row 5 blanked with 79 spaces in the
// colours in force, "SORT CODE: " at column 30 and its cyan box; the sort code is read in the
// box, the cursor is then at row 6, column 1, colour 15 on 0.
std::string read_sort_code_below_frame();

// A field of the task record in the buffer.
std::string task_field(int index);
// The task in the buffer belongs in a list of the filter: its initials begin with the filter and
// its task does not begin with five spaces.
bool is_listed_task(std::string_view filter);
// The mark field of the task in the buffer begins with "Y".
bool is_marked(int mark_field);

// "###-(initials)" for the record in the buffer, the initials without their trailing spaces.
void write_number_and_initials(std::int64_t record);

using ItemWriter = void (*)(std::string_view text, console::Ending ending);
// A stored MMDDYY as MM-DD-YY between `open` and `close`, each piece its own item as the fit rule
// sees it, written to the screen (print_text) or the printer (printer_text); `close` ends with
// `ending`.
void write_date(std::string_view date_text, std::string_view open, std::string_view close,
                ItemWriter write, console::Ending ending);

// Writes 79 spaces from column 1 on each row from first to last; column 80 keeps its cell.
void blank_rows_to_column_79(int first, int last);
// Reads an answer right at the cursor. An answer that `accepted` refuses sounds the bell, is wiped
// from the screen and is read again at the same place.
std::string read_answer(const std::function<bool(const std::string&)>& accepted);
// The answer's numeric value rounded to a whole record number, and whether that is 1 to count.
std::int64_t record_number_of(std::string_view answer);
bool is_record_number(std::string_view answer, std::int64_t count);
// Rows 6-24 blanked, the cursor at row 6, column 1.
void clear_list_rows();
// Lists every task record whose mark field begins with "Y" from row 6, 17 to a page with a
// "[CR] TO CONTINUE... " pause on row 24 between pages, then asks the question on row 23 and
// returns the answer.
std::string confirm_marked_tasks(int mark_field, std::string_view question);

}  // namespace jot
