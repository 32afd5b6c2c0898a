// Reading the address book for export and search: the index walked in its stored order, each
// person's address and comment records turned into UTF-8, every file read under a shared lock.
#include <algorithm>

#include "console/record_file.h"
#include "conv/book.h"
#include "conv/utf8.h"
#include "desk_files/address_files.h"

namespace conv {
namespace {

// The person's address fields; the comment lines are filled in by fill_comments.
Person person_at(std::int64_t record) {
  console::read_record(desk::address_file_number, record);
  Person person;
  for (int k = 0; k < comment_line_1; ++k) {
    person.values[k] = utf8_of_stored(
        console::field_view(desk::address_file_number, person_fields[k].record_field));
  }
  return person;
}

// Comment records read per block rather than one read each: a block holds this many.
constexpr std::int64_t comments_per_block = 256;

// Fills in each person's comment lines from the comment file, walking the records in their order
// in blocks; `records[k]` is the record of people[k].
void fill_comments(std::vector<Person>& people, const std::vector<std::int64_t>& records) {
  std::vector<std::size_t> by_record(people.size());
  for (std::size_t k = 0; k < by_record.size(); ++k) by_record[k] = k;
  std::sort(by_record.begin(), by_record.end(),
            [&](std::size_t a, std::size_t b) { return records[a] < records[b]; });
  std::string block;
  std::int64_t block_start = 0;
  for (const std::size_t k : by_record) {
    if (block.empty() || records[k] >= block_start + comments_per_block) {
      block_start = records[k];
      block = console::read_records(desk::comment_file_number, block_start, comments_per_block);
    }
    const std::string_view record = std::string_view(block).substr(
        static_cast<std::size_t>(records[k] - block_start) * desk::comment_record_length,
        desk::comment_record_length);
    for (int field = comment_line_1; field < person_field_count; ++field) {
      const int stored = person_fields[field].record_field;
      people[k].values[field] = utf8_of_stored(
          record.substr(static_cast<std::size_t>(desk::comment_layout.offset(stored)),
                        static_cast<std::size_t>(desk::comment_layout.width(stored))));
    }
  }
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
  std::vector<std::int64_t> records;
  people.reserve(static_cast<std::size_t>(positions));
  records.reserve(static_cast<std::size_t>(positions));
  for (std::int64_t position = 1; position <= positions; ++position) {
    const std::int64_t record = desk::entry_at(position);
    if (record == 0) continue;
    people.push_back(person_at(record));
    records.push_back(record);
  }
  if (with_comments) fill_comments(people, records);
  console::close_all();
  return people;
}

}  // namespace conv
