// The field table shared by the CSV columns, the reports and the record layouts.
#include "conv/person.h"

#include "desk_files/address_files.h"

namespace conv {

namespace {

// A field of the address record: its CSV column is the record field's name.
constexpr FieldLayout address_field(desk::AddressField field, const char* description) {
  return {desk::address_layout.name(field), description, desk::address_layout.width(field), field};
}

constexpr FieldLayout comment_field(desk::CommentField field, const char* description) {
  return {desk::comment_layout.name(field), description, desk::comment_layout.width(field), field};
}

constexpr std::array<FieldLayout, person_field_count> fields_in_form_order = {{
    address_field(desk::first_name, "first name"),
    address_field(desk::last_name, "last name"),
    address_field(desk::title, "title"),
    address_field(desk::company, "company"),
    address_field(desk::address_1, "address line 1"),
    address_field(desk::address_2, "address line 2"),
    address_field(desk::work_phone, "work phone"),
    address_field(desk::home_phone, "home phone"),
    address_field(desk::fax, "fax"),
    address_field(desk::birth_date, "birth date"),
    address_field(desk::comment, "comment"),
    address_field(desk::sort_code, "sort code"),
    comment_field(desk::comment_line_1, "comment line 1"),
    comment_field(desk::comment_line_2, "comment line 2"),
    comment_field(desk::comment_line_3, "comment line 3"),
}};

constexpr bool follows_entry_form() {
  for (std::size_t k = 0; k < desk::form_order.size(); ++k) {
    if (fields_in_form_order[k].record_field != desk::form_order[k]) return false;
  }
  return fields_in_form_order[comment_line_1].record_field == desk::comment_line_1;
}
static_assert(follows_entry_form(), "the columns follow the entry form, then the comment lines");
static_assert(person_field_count == desk::address_layout.field_count + 3);

}  // namespace

const std::array<FieldLayout, person_field_count> person_fields = fields_in_form_order;

std::string display_name(const Person& person) {
  std::string name = person[first_name];
  // The blank goes in only between two names, so a last name alone does not start with one.
  if (!name.empty() && !person[last_name].empty()) name += ' ';
  name += person[last_name];
  // A report is one line: line breaks and other control characters show as blanks.
  for (char& ch : name) {
    // Without the cast, bytes of UTF-8 letters such as é (C3 A9) would be negative where char is
    // signed and turn into blanks.
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = ' ';
  }
  return name.empty() ? "(no name)" : name;
}

std::string trim_trailing_spaces(std::string text) {
  // For a text of spaces only, or an empty one, the search gives npos; adding 1 wraps it to 0 and
  // everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace conv
