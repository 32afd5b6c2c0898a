// Re-indexing: the address file is read once, the people are put in name order in memory and the
// new index replaces "ZEMSORT.FIL" in one step; the screen shows the progress bar meanwhile.
#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "adrs/adrs.h"
#include "adrs/entry_form.h"
#include "adrs/files.h"
#include "console/console.h"
#include "console/error.h"
#include "console/glyphs.h"
#include "console/line_entry.h"
#include "console/record_file.h"
#include "console/text.h"

namespace adrs {
namespace {

constexpr const char* index_name = "ZEMSORT.FIL";
constexpr char bar_left = console::glyph::single_tee_left;
constexpr char bar_mark = console::glyph::single_tee_up;
constexpr char bar_right = console::glyph::single_tee_right;

// A person's name_key as three big-endian numbers (bytes 1-8, 9-16 and 17-20), which compare in
// the same order as the 20 bytes themselves, and the record number.
struct Person {
  std::uint64_t key_front, key_middle, key_back;
  std::int64_t record;
};

std::uint64_t big_endian(const char* bytes, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t k = 0; k < count; ++k) value = value << 8 | static_cast<unsigned char>(bytes[k]);
  return value;
}

bool before(const Person& a, const Person& b) {
  return std::tie(a.key_front, a.key_middle, a.key_back, a.record) <
         std::tie(b.key_front, b.key_middle, b.key_back, b.record);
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
    const std::string last = console::field(address_file_number, last_name);
    if (last == "          ") continue;
    const std::string name_key = last + console::field(address_file_number, first_name);
    people.push_back({big_endian(name_key.data(), 8), big_endian(name_key.data() + 8, 8),
                      big_endian(name_key.data() + 16, 4), record});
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
  const std::string index = console::followed_name(index_name);
  console::delete_new_record_files(index);
  const std::string new_index =
      console::open_new_record_file(index, index_file_number, index_entry_length);
  if (!bytes.empty()) console::write_records(index_file_number, 1, bytes);
  console::flush_to_disk(index_file_number);
  console::close_file(index_file_number);
  console::replace_file(new_index, index);
}

void draw_bar() {
  console::locate(6, 32);
  console::print_text("RE-INDEXING FILE", console::newline);
  console::locate(10, 8);
  console::print_text(bar_left + std::string(62, bar_mark) + bar_right, console::newline);
  console::locate(11, 8);
  console::print_text("0%" + std::string(58, ' ') + "100%", console::newline);
}

}  // namespace

void rebuild_index(const std::function<void(std::int64_t record)>& before_record) {
  std::vector<Person> people = read_people(before_record);
  std::sort(people.begin(), people.end(), before);
  write_new_index(entry_bytes(people));
  open_index_file();
  end_change();
}

Next run_reindex(Adrs& book) {
  console::clear_all_state();
  book = Adrs{};
  book.mode = Mode::reset;
  book_frame(book);
  draw_bar();
  // The index must exist, as it did for deleting it; a missing one ends with "File not found".
  console::open_for_reading(index_name, index_file_number);
  console::close_file(index_file_number);
  open_address_file();

  const float step = static_cast<float>(console::file_length(address_file_number)) / 12060.0f;
  float threshold = step;
  console::locate(10, 9);
  console::set_colour(0, 7);
  rebuild_index([&](std::int64_t record) {
    if (static_cast<float>(record) < threshold) return;
    console::print_text(std::string(1, bar_mark));
    console::present();
    threshold += step;
  });
  console::locate(10, 10);
  console::print_text(std::string(61, bar_mark), console::newline);

  console::set_colour(15, 1);
  console::locate(15, 32);
  console::print_text("[CR] TO CONTINUE: ");
  console::input_field("", console::newline);
  return Next::restart;
}

}  // namespace adrs
