// The address book in the current directory as the exchange formats meet it: its people read in
// index order, and people added the way the entry form adds them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "conv/contact.h"
#include "conv/person.h"
#include "desk_files/additions.h"

namespace conv {

// Hands the people the index lists, in its order, with their comment lines, to each pass in turn;
// trailing padding dropped. A missing address or index file counts as an empty book, a missing
// comment file as blank comment lines; nothing is created. The files stay open under their shared
// locks until the last pass ends, so that each pass sees the same book, and are closed then.
void walk_book(const std::vector<PersonTake>& passes);
// The same people, all of them.
std::vector<Person> read_book();

// What became of one imported person.
struct Outcome {
  std::string refusal;             // why the person was not taken; empty when taken
  std::vector<std::string> notes;  // what was cut, moved or replaced on the way in
};

// The person's fields in code page 437 as the records take them (`notes` gets each character made
// "?"), or why the book refuses the person whatever it holds: a character that code page 437 lacks
// in a name, a blank last name.
std::string stored_fields(const Person& person, std::array<std::string, person_field_count>& bytes,
                          std::vector<std::string>& notes);

// Adds people one at a time as the entry form does (desk::Additions). A person is refused for a
// character that code page 437 lacks in a name, for a blank last name, for a duplicate name (an
// empty first name compares as the single space the form takes for it; the refusal names the
// person who holds it), and beyond record 9,999; elsewhere such a character becomes "?". The files
// are opened (and created) only when somebody passes the checks that need no file.
class BookImport {
 public:
  Outcome add(const Placed& placed);
  // Forces the records to the disk and rebuilds the index once when somebody was taken (or a
  // change cut short before was repaired), which gives the same index as re-indexing after each
  // addition; closes the files.
  void finish();

 private:
  void open();
  std::string refusal_by_book(const std::string& first, const std::string& last) const;

  std::optional<desk::Additions> additions_;  // once the files are open
  desk::RecordBlocks blocks_;                 // the people taken, not yet written
  // The stored bytes of the person being added, kept for the room of their strings.
  std::array<std::string, person_field_count> bytes_;
  bool reindex_ = false;  // somebody was taken, or a change cut short was repaired
};

}  // namespace conv
