// The address book in the current directory as the exchange formats meet it: its people read in
// index order, and people added the way the entry form adds them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "conv/contact.h"
#include "conv/person.h"

namespace conv {

// The people the index lists, in its order, with their comment lines; trailing padding dropped. A
// missing address or index file counts as an empty book, a missing comment file as blank comment
// lines; nothing is created. The files are closed again.
std::vector<Person> read_book();

// What became of one imported person.
struct Outcome {
  std::string refusal;             // why the person was not taken; empty when taken
  std::vector<std::string> notes;  // what was cut, moved or replaced on the way in
};

// Adds people one at a time as the entry form does. A person is refused for a character that code
// page 437 lacks in a name, for a blank last name, when somebody's first and last names in the
// book begin with the person's (an empty first name compares as the single space the form takes
// for it; the refusal names that person), and beyond record 9,999; elsewhere such a character
// becomes "?". Each person goes into the first free record, else after the last. The files are
// opened (and created) only when somebody passes the checks that need no file; the book's names and
// free records are read once then, so that each addition costs a look-up, not a pass over the book.
class BookImport {
 public:
  Outcome add(const Placed& placed);
  // Forces the records to the disk and rebuilds the index once when somebody was taken (or a
  // change cut short before was repaired), which gives the same index as re-indexing after each
  // addition; closes the files.
  void finish();

 private:
  void open();
  std::string refusal_by_book(const std::string& first, const std::string& last);
  void remember_name(const std::string& first_field, const std::string& last_field);

  bool open_ = false;
  bool reindex_ = false;  // somebody was taken, or a change cut short was repaired
  // For each stored person and each length 1-10 of the last name: the length, that much of the
  // last name and the whole first name field, zero bytes after each; each key gives the person's
  // place in holders_, their names as reports write them.
  using NameKey = std::array<unsigned char, 21>;
  static NameKey key_of(std::string_view last, std::string_view first);
  std::map<NameKey, std::size_t> names_;
  std::vector<std::string> holders_;
  std::vector<std::int64_t> free_records_;
  std::size_t next_free_ = 0;
  std::int64_t record_count_ = 0;
};

}  // namespace conv
