// Rebuilding the index: the address file is read once, the people are put in name order in memory
// and the new index replaces "ZEMSORT.FIL" in one step.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "console/record_file.h"
#include "console/text.h"
#include "desk_files/address_files.h"

namespace desk {
namespace {

constexpr std::size_t key_words = (name_key_length + 7) / 8;

// A person's name_key as big-endian numbers of eight bytes each (the last one filled up with zero
// bytes), which compare in the same order as the bytes themselves, and the record number.
struct Person {
  std::array<std::uint64_t, key_words> key;
  std::int64_t record;
};

Person person_of(std::string_view key_bytes, std::int64_t record) {
  Person person{{}, record};
  for (std::size_t k = 0; k < key_bytes.size(); ++k) {
    const std::uint64_t byte = static_cast<unsigned char>(key_bytes[k]);
    person.key[k / 8] |= byte << (56 - 8 * (k % 8));
  }
  return person;
}

bool before(const Person& a, const Person& b) {
  return std::tie(a.key, a.record) < std::tie(b.key, b.record);
}

// Every indexed person of the address file, in record order.
std::vector<Person> read_people(const std::function<void(std::int64_t)>& before_record) {
  const std::int64_t count = address_count();
  std::vector<Person> people;
  people.reserve(static_cast<std::size_t>(std::min(count, max_record_number)));
  for (std::int64_t record = 1; record <= count; ++record) {
    before_record(record);
    // A record number past four digits cannot be stored in an entry; such records stay unindexed.
    if (record > max_record_number) continue;
    console::read_record(address_file_number, record);
    const std::string_view last = console::field_view(address_file_number, last_name);
    if (is_blank(last)) continue;
    people.push_back(
        person_of(name_key(last, console::field_view(address_file_number, first_name)), record));
  }
  return people;
}

std::string entry_bytes(const std::vector<Person>& people) {
  std::string bytes;
  bytes.reserve(people.size() * index_entry_length);
  for (const Person& person : people) {
    std::string entry = console::text_of_number(static_cast<double>(person.record));
    entry.resize(index_entry_length, ' ');
    bytes += entry;
  }
  return bytes;
}

// Writes the entries at once to a new file beside the index (where the index's links lead),
// forces them onto the disk and puts the new file in the index's place. New files that an
// interrupted rebuild left there go first: the address file, open and locked, keeps any other
// program from rebuilding meanwhile.
void write_new_index(const std::string& bytes) {
  const std::string index = console::followed_name(index_file_name);
  console::delete_new_record_files(index);
  const std::string new_index =
      console::open_new_record_file(index, index_file_number, index_entry_length);
  if (!bytes.empty()) console::write_records(index_file_number, 1, bytes);
  console::flush_to_disk(index_file_number);
  console::close_file(index_file_number);
  console::replace_file(new_index, index);
}

}  // namespace

void rebuild_index(const std::function<void(std::int64_t record)>& before_record) {
  std::vector<Person> people = read_people(before_record);
  std::sort(people.begin(), people.end(), before);
  write_new_index(entry_bytes(people));
  open_index_file();
  end_change();
}

}  // namespace desk
