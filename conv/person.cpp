// The field table shared by the CSV columns, the reports and the record layouts.
#include "conv/person.h"

#include "adrs/files.h"

namespace conv {

const std::array<FieldLayout, person_field_count> person_fields = {{
    {"first_name", "first name", 10, adrs::first_name},
    {"last_name", "last name", 10, adrs::last_name},
    {"title", "title", 20, adrs::title},
    {"company", "company", 20, adrs::company},
    {"address_1", "address line 1", 35, adrs::address_1},
    {"address_2", "address line 2", 35, adrs::address_2},
    {"work_phone", "work phone", 10, adrs::work_phone},
    {"home_phone", "home phone", 10, adrs::home_phone},
    {"fax", "fax", 10, adrs::fax},
    {"birth_date", "birth date", 6, adrs::birth_date},
    {"comment", "comment", 30, adrs::comment},
    {"sort_code", "sort code", 5, adrs::sort_code},
    {"comment_line_1", "comment line 1", 60, adrs::comment_line_1},
    {"comment_line_2", "comment line 2", 60, adrs::comment_line_2},
    {"comment_line_3", "comment line 3", 60, adrs::comment_line_3},
}};

std::string display_name(const Person& person) {
  std::string name = person[first_name];
  if (!name.empty() && !person[last_name].empty()) name += ' ';
  name += person[last_name];
  // A report is one line: line breaks and other control characters show as blanks.
  for (char& ch : name) {
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = ' ';
  }
  return name.empty() ? "(no name)" : name;
}

std::string trim_trailing_spaces(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace conv
