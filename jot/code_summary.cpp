// The code summary: every distinct initials value of the task file with the number of records
// that carry it, three to a row in the order of first appearance, and the total. Reads only.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "console/console.h"
#include "console/line_entry.h"
#include "console/record_file.h"
#include "desk_files/task_file.h"
#include "jot/jot.h"

namespace jot {
namespace {

constexpr std::size_t table_size = 500;

struct CodeEntry {
  std::string code;  // the 10-byte initials field as stored
  std::int64_t count = 0;
};

// The table in order of first appearance; the index only finds an entry quickly and never holds
// more codes than the table.
struct CodeTable {
  std::array<CodeEntry, table_size> entries;
  std::size_t used = 0;
  std::unordered_map<std::string, std::size_t> index;
  std::int64_t total = 0;

  // Counts one record's code; a new code finds no room once all entries are taken and is left
  // out of the total as well.
  void count(const std::string& code) {
    if (const auto found = index.find(code); found != index.end()) {
      ++entries[found->second].count;
    } else if (used < table_size) {
      entries[used] = {code, 1};
      index.emplace(code, used++);
    } else {
      return;
    }
    ++total;
  }
};

void write_heading() {
  console::set_colour(15, 1);
  console::print_text("CODE        NUMBER");
  console::tab_to(27);
  console::print_text("CODE        NUMBER");
  console::tab_to(54);
  console::print_text("CODE          NUMBER       ", console::newline);
}

void count_codes(CodeTable& table) {
  const std::int64_t count = desk::task_count();
  table.index.reserve(table_size);
  for (std::int64_t record = 1; record <= count; ++record) {
    console::read_record(desk::task_file_number, record);
    table.count(console::field(desk::task_file_number, desk::initials));
  }
}

std::string shown_code(const std::string& code) {
  return code.starts_with("     ") ? "{EMPTY}   " : code;
}

void write_entry(const CodeEntry& entry, std::size_t place_in_row) {
  console::print_text(shown_code(entry.code));
  if (place_in_row == 2) console::print_text("  ");
  console::print_formatted("###", static_cast<double>(entry.count));
  console::print_text(" ");
  const char* word = entry.count > 1 ? "TIMES" : "TIME";
  if (place_in_row == 2) {
    console::print_text(word, console::newline);
  } else {
    console::print_text(word);
    console::tab_to(place_in_row == 0 ? 27 : 54);
  }
}

}  // namespace

Next run_code_summary(Jot& /*jot*/) {
  console::set_colour(0, 0);
  console::clear_screen();
  write_heading();
  console::set_colour(3, 0);
  CodeTable table;
  count_codes(table);
  for (std::size_t i = 0; i < table.used; ++i) write_entry(table.entries[i], i % 3);
  console::print_text("", console::newline);
  console::print_text("", console::newline);
  console::print_text("TOTAL RECORDS=");
  console::print_number(static_cast<double>(table.total));
  console::print_text(std::string(16, ' '));
  console::input_field("[CR] TO CONTINUE...", console::newline);
  return Next::restart;
}

}  // namespace jot
