// The field table shared by the CSV columns, the reports and the record layouts.
#include "conv/person.h"

#include "adrs/files.h"

namespace conv {

namespace {

// A field of the address record: its CSV column is the record field's name.
constexpr FieldLayout address_field(adrs::AddressField field, const char* description) {
  return {adrs::address_layout.name(field), description, adrs::address_layout.width(field), field};
}

constexpr FieldLayout comment_field(adrs::CommentField field, const char* description) {
  // The number counts within the comment record, so record_field alone does not tell which of the
  // two records is meant.
  return {adrs::comment_layout.name(field), description, adrs::comment_layout.width(field), field};
}

// The position in this list is the PersonField value, so an entry moved here must move in the enum
// too.
constexpr std::array<FieldLayout, person_field_count> fields_in_form_order = {{
    address_field(adrs::first_name, "first name"),
    address_field(adrs::last_name, "last name"),
    address_field(adrs::title, "title"),
    address_field(adrs::company, "company"),
    address_field(adrs::address_1, "address line 1"),
    address_field(adrs::address_2, "address line 2"),
    address_field(adrs::work_phone, "work phone"),
    address_field(adrs::home_phone, "home phone"),
    address_field(adrs::fax, "fax"),
    address_field(adrs::birth_date, "birth date"),
    address_field(adrs::comment, "comment"),
    address_field(adrs::sort_code, "sort code"),
    comment_field(adrs::comment_line_1, "comment line 1"),
    comment_field(adrs::comment_line_2, "comment line 2"),
    comment_field(adrs::comment_line_3, "comment line 3"),
}};

constexpr bool follows_entry_form() {
  for (std::size_t k = 0; k < adrs::form_order.size(); ++k) {
    if (fields_in_form_order[k].record_field != adrs::form_order[k]) return false;
  }
  // Unqualified, comment_line_1 is the PersonField with value 12, the first place after the twelve
  // address fields; the adrs one is a place in the comment record.
  return fields_in_form_order[comment_line_1].record_field == adrs::comment_line_1;
}
static_assert(follows_entry_form(), "the columns follow the entry form, then the comment lines");
// A field added to the address record stops the build here until the table and PersonField have it
// too.
static_assert(person_field_count == adrs::address_layout.field_count + 3);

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
