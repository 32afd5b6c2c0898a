// The address book in the current directory as the exchange formats meet it: its people read in
// index order, and people added the way the entry form adds them.
#pragma once

#include <string>
#include <vector>

#include "conv/person.h"

namespace conv {

// The people the index lists, in its order, with their comment lines; trailing padding dropped. A
// missing address or index file counts as an empty book, a missing comment file as blank comment
// lines; nothing is created. The files are closed again.
std::vector<Person> read_book();

// What became of one imported person.
struct Outcome {
  std::string refusal;             // why the person was not taken; empty when taken
  std::vector<std::string> notes;  // what was changed on the way in (a comment line cut to 60)
};

// Adds the people in order as the entry form does: each value must be code page 437 and fit its
// field (comment lines are cut to 60), the last name must not be blank, nobody may be stored whose
// first and last names both begin with the person's (an empty first name compares as the single
// space the form takes for it), and a record beyond 9,999 is refused. Each person goes into the
// first free record, else after the last. When somebody was taken the index is rebuilt. Opens and
// creates the files only when somebody passes the checks that need no file; closes them again.
// One outcome per person.
std::vector<Outcome> add_people(const std::vector<Person>& people);

}  // namespace conv
