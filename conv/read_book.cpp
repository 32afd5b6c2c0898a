// Reading the address book for export and search: the index walked in its stored order, each
// person's address and comment records turned into UTF-8, every file read under a shared lock.
#include "console/cp437.h"
#include "console/record_file.h"
#include "conv/book.h"
#include "desk_files/address_files.h"

namespace conv {
namespace {

Person person_at(std::int64_t record, bool with_comments) {
  console::read_record(desk::address_file_number, record);
  if (with_comments) desk::read_comments(record);
  Person person;
  for (int k = 0; k < person_field_count; ++k) {
    const bool comment_field = k >= comment_line_1;
    if (comment_field && !with_comments) continue;
    const int file = comment_field ? desk::comment_file_number : desk::address_file_number;
    const std::string bytes = console::field(file, person_fields[k].record_field);
    person.values[k] = trim_trailing_spaces(console::cp437_to_utf8(bytes));
  }
  return person;
}

// Opens an existing file for reading alone, under a shared lock; false when there is none.
template <std::size_t N>
bool open_to_read(std::string_view name, int file, const console::RecordLayout<N>& layout) {
  if (!console::open_existing_record_file(name, file, layout.length(), true)) return false;
  console::declare_layout(file, layout);
  return true;
}

}  // namespace

std::vector<Person> read_book() {
  std::vector<Person> people;
  if (!desk::open_address_file_to_read() ||
      !open_to_read(desk::index_file_name, desk::index_file_number, desk::index_layout)) {
    console::close_all();
    return people;
  }
  const bool with_comments =
      open_to_read(desk::comment_file_name, desk::comment_file_number, desk::comment_layout);
  const std::int64_t positions = desk::index_length();
  for (std::int64_t position = 1; position <= positions; ++position) {
    const std::int64_t record = desk::entry_at(position);
    if (record != 0) people.push_back(person_at(record, with_comments));
  }
  console::close_all();
  return people;
}

}  // namespace conv
