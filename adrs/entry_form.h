// The book_frame and the entry_form: the screens on which a person is shown, added and changed,
// shared by adding, the record card, search, browse, re-indexing and help.
#pragma once

#include "adrs/adrs.h"

namespace adrs {

// Clears the screen and draws the double-line frame for book.mode: Mode::help closes it on row 18,
// Mode::reset puts the title "RESETTING INDEXES" on row 18 and closes on row 19, any other mode
// adds the comments area (rows 18-21, closed on row 22). Mode::edit first reads the comment_record
// of current_record, shows its lines and draws the record_tab with current_position and
// entry_count; Mode::add shows the comment lines blank. The colour is then 15 on 1.
void book_frame(const Adrs& book);

// Draws the twelve labels with their grey entry boxes on rows 5-16; in Mode::edit also the values
// of the address_record in the buffer and the comment lines of current_record (read again).
void show_form(const Adrs& book);

// Mode::edit: reads the twelve answers at column 35 (each asked again while longer than its
// field), keeps the stored value for an empty answer and writes the address_record at
// current_record. False when the entry was abandoned: nothing is written. Adding (run_add) reads
// them the same way, with the duplicate refusal, and adds the person as a new one.
bool enter_person(const Adrs& book);

// Reads the three comment lines on rows 19-21 (empty answers keep the stored lines except in
// Mode::add) and writes the comment_record at current_record; then the address and comment records
// are forced onto the disk (in Mode::add noted as written: comments_written).
void enter_comments(const Adrs& book);

}  // namespace adrs
