// The address book: people in alphabetical order through an index file, shown on a record card,
// a two-page book view and a printed listing. The program state and the entry of every function.
#pragma once

#include <cstdint>
#include <string>

#include "console/lifecycle.h"

namespace adrs {

using console::Next;

// What the book frame and the entry form are drawn for: a new person, a person shown or edited,
// the help screen, the re-index screen; none until the first of them after a start.
enum class Mode { none, add, edit, help, reset };

// Everything the address book keeps between its functions; a restart assigns a fresh value.
struct Adrs {
  Mode mode = Mode::none;
  std::int64_t current_record = 0;    // record number in the address and comment files
  std::int64_t current_position = 0;  // index position shown in the record tab
  int page_number = 0;
  std::string sort_code_filter;
};

// Runs the address book until the user leaves to the calendar.
void run();

// Draws the main menu (page_number back to 0) and runs the function of the key pressed; Enter
// leaves to the calendar.
Next main_menu(Adrs& book);

// The functions of the main menu. Each finishes with Next::menu (main_menu), Next::restart
// (restart_address_book) or Next::leave (leave_to_calendar).
Next run_search(Adrs& book);   // F1
Next run_add(Adrs& book);      // F2
Next run_browse(Adrs& book);   // F3
Next run_print(Adrs& book);    // F4
Next run_reindex(Adrs& book);  // F8, and after every addition
Next run_help(Adrs& book);     // F10

// Shows the person at current_record / current_position (mode edit: frame, record tab, form
// with the values and comment lines) and runs the record card's key loop.
Next show_record_card(Adrs& book);

}  // namespace adrs
