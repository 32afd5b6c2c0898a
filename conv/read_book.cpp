// Reading the address book for export and search: the index walked in its stored order, each
// person's address and comment records turned into UTF-8, every file read under a shared lock.
// The people are handed on one at a time, so that an export holds one person and its output's
// block rather than the whole book.
#include <algorithm>
#include <cstdint>

#include "console/record_file.h"
#include "conv/book.h"
#include "conv/utf8.h"
#include "desk_files/address_files.h"

namespace conv {
namespace {

constexpr int comment_line_count = person_field_count - comment_line_1;

// The comment lines of the people the index lists, by index position, as UTF-8 texts kept in one
// string.
class CommentLines {
 public:
  // Reads the comment records in record order, in blocks; `records[k]` is the record of index
  // position k.
  explicit CommentLines(const std::vector<std::int64_t>& records);
  // Fills in the comment lines of the person at index position k.
  void fill(std::size_t position, Person& person) const;

 private:
  struct Span {
    std::uint32_t start = 0, length = 0;
  };
  std::string texts_;
  std::vector<Span> spans_;  // comment_line_count for each position
};

// Comment records read per block rather than one read each: a block holds this many.
constexpr std::int64_t comments_per_block = 256;

CommentLines::CommentLines(const std::vector<std::int64_t>& records)
    : spans_(records.size() * comment_line_count) {
  std::vector<std::size_t> by_record(records.size());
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
    for (int line = 0; line < comment_line_count; ++line) {
      const int stored = person_fields[comment_line_1 + line].record_field;
      const std::string text = utf8_of_stored(
          record.substr(static_cast<std::size_t>(desk::comment_layout.offset(stored)),
                        static_cast<std::size_t>(desk::comment_layout.width(stored))));
      spans_[k * comment_line_count + line] = {static_cast<std::uint32_t>(texts_.size()),
                                               static_cast<std::uint32_t>(text.size())};
      texts_ += text;
    }
  }
}

void CommentLines::fill(std::size_t position, Person& person) const {
  for (int line = 0; line < comment_line_count; ++line) {
    const Span span = spans_[position * comment_line_count + line];
    person.values[comment_line_1 + line].assign(texts_, span.start, span.length);
  }
}

// The person's address fields into `person`.
void read_address_fields(std::int64_t record, Person& person) {
  console::read_record(desk::address_file_number, record);
  for (int k = 0; k < comment_line_1; ++k) {
    person.values[k] = utf8_of_stored(
        console::field_view(desk::address_file_number, person_fields[k].record_field));
  }
}

// Opens an existing file for reading alone, under a shared lock; false when there is none.
template <std::size_t N>
bool open_to_read(std::string_view name, int file, const console::RecordLayout<N>& layout) {
  if (!console::open_existing_record_file(name, file, layout.length(), true)) return false;
  console::declare_layout(file, layout);
  return true;
}

// The records the index lists, in its order.
std::vector<std::int64_t> indexed_records() {
  const std::int64_t positions = desk::index_length();
  std::vector<std::int64_t> records;
  records.reserve(static_cast<std::size_t>(positions));
  for (std::int64_t position = 1; position <= positions; ++position) {
    if (const std::int64_t record = desk::entry_at(position); record != 0) {
      records.push_back(record);
    }
  }
  return records;
}

void walk_open_book(const std::vector<PersonTake>& passes) {
  const std::vector<std::int64_t> records = indexed_records();
  // The address file is read first, so that the layer holds it rather than the comment file: its
  // records are read in the index's order, all over the file, the comments in blocks.
  if (!records.empty()) console::read_record(desk::address_file_number, records.front());
  const bool with_comments =
      open_to_read(desk::comment_file_name, desk::comment_file_number, desk::comment_layout);
  const CommentLines comments(with_comments ? records : std::vector<std::int64_t>());
  Person person;
  for (const PersonTake& take : passes) {
    for (std::size_t k = 0; k < records.size(); ++k) {
      read_address_fields(records[k], person);
      if (with_comments) comments.fill(k, person);
      take(person);
    }
  }
}

}  // namespace

void walk_book(const std::vector<PersonTake>& passes) {
  if (desk::open_address_file_to_read() &&
      open_to_read(desk::index_file_name, desk::index_file_number, desk::index_layout)) {
    walk_open_book(passes);
  }
  console::close_all();
}

std::vector<Person> read_book() {
  std::vector<Person> people;
  walk_book({[&](const Person& person) { people.push_back(person); }});
  return people;
}

}  // namespace conv
