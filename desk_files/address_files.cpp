// The address book's files: opening them with their fields, reading index entries defensively
// (an entry that names no record of the address file is empty), the free record, deleting and the
// selection rules that search and paging share.
#include "desk_files/address_files.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "console/intent_file.h"
#include "console/record_file.h"
#include "console/text.h"

namespace desk {
namespace {

constexpr const char* intent_name = "ZEMADRS.JNL";

// The sizes an entry is checked against; a walk over the index measures them once.
struct Bounds {
  std::int64_t index_entries;
  std::int64_t address_records;
};

Bounds current_bounds() {
  return {index_length(), address_count()};
}

// The address record that an entry's record_ref names, 0 when it names none.
std::int64_t record_named(std::string_view record_ref_field, const Bounds& bounds) {
  const double value = console::number_of_text(record_ref_field);
  const std::int64_t record = console::whole_number(value);
  if (static_cast<double>(record) != value || record < 1 || record > bounds.address_records) {
    return 0;
  }
  return record;
}

std::int64_t entry_within(std::int64_t position, const Bounds& bounds) {
  if (position < 1 || position > bounds.index_entries) return 0;
  console::read_record(index_file_number, position);
  return record_named(console::field_view(index_file_number, record_ref), bounds);
}

void copy_entry(std::int64_t from, std::int64_t to) {
  console::read_record(index_file_number, from);
  console::write_record(index_file_number, to);
}

}  // namespace

bool is_blank(std::string_view field) {
  return field.find_first_not_of(' ') == std::string_view::npos;
}

bool is_free_record(std::string_view first_name_field, std::string_view last_name_field) {
  return is_blank(first_name_field) && is_blank(last_name_field);
}

std::string name_key(std::string_view last_name_field, std::string_view first_name_field) {
  return std::string(last_name_field).append(first_name_field);
}

void open_address_file() {
  console::open_with_layout(address_file_name, address_file_number, address_layout);
}

bool open_address_file_to_read() {
  if (!console::open_existing_record_file(address_file_name, address_file_number,
                                          address_record_length, true)) {
    return false;
  }
  console::declare_layout(address_file_number, address_layout);
  return true;
}

void open_index_file() {
  console::open_with_layout(index_file_name, index_file_number, index_layout);
}

void open_comment_file() {
  console::open_with_layout(comment_file_name, comment_file_number, comment_layout);
}

std::int64_t index_length() {
  return console::record_count(index_file_number);
}

std::int64_t address_count() {
  return console::record_count(address_file_number);
}

std::int64_t entry_at(std::int64_t position) {
  return entry_within(position, current_bounds());
}

std::int64_t entry_count() {
  const Bounds bounds = current_bounds();
  for (std::int64_t position = bounds.index_entries; position >= 1; --position) {
    if (entry_within(position, bounds) != 0) return position;
  }
  return 0;
}

void begin_change(std::string_view change) {
  console::write_intent(intent_name, change);
}

void end_change() {
  console::remove_intent(intent_name);
}

void begin_addition(std::int64_t record) {
  begin_change("ADD " + std::to_string(record) + "\nCOMMENTS " + std::to_string(record));
}

void comments_written(std::int64_t record) {
  begin_change("ADD " + std::to_string(record));
}

bool repair_interrupted_change() {
  const std::optional<std::string> change = console::read_intent(intent_name);
  if (!change) return false;
  // A record write that the change did not finish may have left the front of a record at the end.
  console::cut_partial_record(address_file_number);
  console::cut_partial_record(comment_file_number);
  const auto note = change->find("COMMENTS ");
  if (note != std::string::npos) {
    const std::int64_t record = std::atoll(change->c_str() + note + 9);
    if (record >= 1 && record <= console::record_count(comment_file_number) + 1) {
      for (int line = comment_line_1; line <= comment_spare; ++line) {
        console::set_field(comment_file_number, line, "");
      }
      console::write_record(comment_file_number, record);
      console::flush_to_disk(comment_file_number);
    }
  }
  return true;
}

void force_people_to_disk() {
  console::flush_to_disk(address_file_number);
  console::flush_to_disk(comment_file_number);
}

void delete_person(std::int64_t position, std::int64_t record) {
  begin_change("DELETE " + std::to_string(record));
  console::blank_fields(address_file_number, address_layout);
  console::write_record(address_file_number, record);
  console::flush_to_disk(address_file_number);
  const std::int64_t length = index_length();
  if (position >= 1 && position <= length) {
    for (std::int64_t place = position; place < length; ++place) copy_entry(place + 1, place);
    console::blank_fields(index_file_number, index_layout);
    console::write_record(index_file_number, length);
    console::flush_to_disk(index_file_number);
  }
  end_change();
}

void read_comments(std::int64_t record) {
  console::read_record(comment_file_number, record);
}

Match find_first_match(std::string_view name, std::string_view filter) {
  const Bounds bounds = current_bounds();
  // The whole index in one go: the search looks at its entries in order, many thousands of them.
  const std::string entries = console::read_records(index_file_number, 1, bounds.index_entries);
  for (std::int64_t position = 1; position <= bounds.index_entries; ++position) {
    const auto entry = static_cast<std::size_t>(position - 1) * index_entry_length;
    const std::int64_t record =
        record_named(std::string_view(entries).substr(entry + index_layout.offset(record_ref),
                                                      index_layout.width(record_ref)),
                     bounds);
    if (record == 0) continue;
    console::read_record(address_file_number, record);
    const std::string_view last = console::field_view(address_file_number, last_name);
    if (!matches_sort_code(console::field_view(address_file_number, sort_code), filter)) continue;
    if (console::compare_text(last.substr(0, name.size()), name) >= 0) return {position, record};
  }
  return {};
}

}  // namespace desk
