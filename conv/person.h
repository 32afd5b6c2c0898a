// A person of the address book on the way in or out: the twelve fields in the order the entry form
// asks for them and the three comment lines, as UTF-8 text without the files' padding.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace conv {

enum PersonField : int {
  first_name,
  last_name,
  title,
  company,
  address_1,
  address_2,
  work_phone,
  home_phone,
  fax,
  birth_date,
  comment,
  sort_code,
  comment_line_1,
  comment_line_2,
  comment_line_3,
};
inline constexpr int person_field_count = 15;

struct FieldLayout {
  std::string_view column;  // the CSV column name
  const char* description;  // how reports name the field
  int width;                // the widest value the entry form takes; comment lines are cut at it
  int record_field;         // the field's place in the address or comment record
};

// Indexed by PersonField.
extern const std::array<FieldLayout, person_field_count> person_fields;

struct Person {
  std::array<std::string, person_field_count> values;
  int line = 0;  // where the person starts in an imported file (1-based)

  std::string& operator[](PersonField field) { return values[field]; }
  const std::string& operator[](PersonField field) const { return values[field]; }
};

// What takes people one at a time, and what hands them to each of several such passes in turn,
// in the same order each time (the book's people, or people held in memory).
using PersonTake = std::function<void(const Person&)>;
using People = std::function<void(const std::vector<PersonTake>& passes)>;

// The first and last name for reports, on one line; "(no name)" when both are empty.
std::string display_name(const Person& person);
// The text without its trailing spaces.
std::string trim_trailing_spaces(std::string text);

}  // namespace conv
