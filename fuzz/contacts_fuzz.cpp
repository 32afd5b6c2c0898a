// Fuzz target: the input as a vCard file and as a CSV file to import, the CSV in each layout and
// without a header row. Reading gives either contacts or the reason the file cannot be read; each
// contact placed into the address book's fields fits them; and what reads is imported into an
// empty folder, exported as vCard and as CSV, and imported again into another empty folder, which
// must give the same records, each taken as it stood. Any fault aborts, so that the fuzzer keeps
// the input.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/error.h"
#include "conv/book.h"
#include "conv/contact.h"
#include "conv/formats.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fault(const std::string& what) {
  std::fprintf(stderr, "fault: %s\n", what.c_str());
  std::abort();
}

// The two empty folders of the import and the re-import, made once for the whole run; in memory
// where the system offers it, since every import forces its records to the disk.
// The fuzzer's own folder is entered again after each import, since it names its inputs and
// artifacts relative to it.
struct Folders {
  fs::path first, second, own;
};

// The folder that holds both, removed again when the fuzzer ends.
fs::path& folders_root() {
  static fs::path root;
  return root;
}

void remove_folders() {
  std::error_code ignored;
  fs::remove_all(folders_root(), ignored);
}

const Folders& folders() {
  static const Folders made = [] {
    std::string name = fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    name += "/zem_fuzz_contacts.XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) fault("no temporary folder");
    folders_root() = name;
    std::atexit(remove_folders);
    const Folders folders{fs::path(name) / "in", fs::path(name) / "again", fs::current_path()};
    fs::create_directory(folders.first);
    fs::create_directory(folders.second);
    return folders;
  }();
  return made;
}

void enter_empty(const fs::path& folder) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) fs::remove_all(entry);
  fs::current_path(folder);
}

using Reader = std::function<conv::ReadResult(const conv::ContactSink&)>;

std::vector<conv::Placed> placed_people(const Reader& read, conv::ReadResult& result) {
  std::vector<conv::Placed> people;
  result = read([&](conv::Contact&& contact) { people.push_back(conv::place(contact)); });
  return people;
}

void check_fits(const conv::Placed& placed) {
  for (int k = 0; k < conv::person_field_count; ++k) {
    const conv::FieldLayout& layout = conv::person_fields[k];
    const std::size_t count = conv::character_count(placed.person.values[k]);
    if (count > static_cast<std::size_t>(layout.width)) {
      fault(std::string(layout.description) + " of " + std::to_string(count) + " characters");
    }
  }
}

// The people imported into the empty folder, read back from the book, which must hold each one
// taken; `as_stood`: each must be taken with nothing cut, moved or replaced.
std::vector<conv::Person> imported(const fs::path& folder, const std::vector<conv::Placed>& people,
                                   bool as_stood) {
  enter_empty(folder);
  std::size_t taken = 0;
  try {
    conv::BookImport book;
    for (const conv::Placed& placed : people) {
      const conv::Outcome outcome = book.add(placed);
      if (outcome.refusal.empty()) ++taken;
      if (as_stood && !(outcome.refusal.empty() && outcome.notes.empty())) {
        fault(display_name(placed.person) + " not taken as exported: " +
              (outcome.refusal.empty() ? outcome.notes.front() : outcome.refusal));
      }
    }
    book.finish();
    std::vector<conv::Person> book_people = conv::read_book();
    if (book_people.size() != taken) fault("the book does not hold the people taken");
    fs::current_path(folders().own);
    return book_people;
  } catch (const console::Error& error) {
    fault(std::string("the import failed: ") + error.what());
  }
}

std::vector<std::array<std::string, conv::person_field_count>> records_of(
    const std::vector<conv::Person>& people) {
  std::vector<std::array<std::string, conv::person_field_count>> records;
  for (const conv::Person& person : people) records.push_back(person.values);
  std::sort(records.begin(), records.end());
  return records;
}

// The book's export read back by `read` and imported into the second folder.
void check_round_trip(
    const std::vector<conv::Person>& book, const char* format, const std::string& exported,
    const std::function<conv::ReadResult(std::string_view, const conv::ContactSink&)>& read) {
  conv::ReadResult result;
  const std::vector<conv::Placed> people =
      placed_people([&](const conv::ContactSink& sink) { return read(exported, sink); }, result);
  if (!result.error.empty()) {
    fault(std::string("the ") + format + " export does not read: " + result.error);
  }
  const std::vector<conv::Person> again = imported(folders().second, people, true);
  const auto before = records_of(book);
  const auto after = records_of(again);
  if (after.size() != before.size()) fault(std::string("people lost on the way out as ") + format);
  for (std::size_t k = 0; k < before.size(); ++k) {
    for (int field = 0; field < conv::person_field_count; ++field) {
      if (before[k][field] == after[k][field]) continue;
      fault(std::string(conv::person_fields[field].description) + " \"" + before[k][field] +
            "\" came back as \"" + after[k][field] + "\" on the way out as " + format + " and in");
    }
  }
}

void check_reader(const Reader& read) {
  conv::ReadResult result;
  const std::vector<conv::Placed> people = placed_people(read, result);
  for (const conv::Placed& placed : people) check_fits(placed);
  if (!result.error.empty()) return;
  const std::vector<conv::Person> book = imported(folders().first, people, false);
  // A vCard file holds at least one card, so an empty book has no export to read back.
  if (book.empty()) return;
  check_round_trip(book, "vCard", conv::people_as_vcard(book), conv::read_vcards);
  check_round_trip(book, "CSV", conv::people_as_csv(book),
                   [](std::string_view text, const conv::ContactSink& sink) {
                     return conv::read_csv_contacts(text, {}, sink);
                   });
}

// The ways a CSV file is read: its header row telling the layout, each layout named, and our
// columns named for a file without a header row.
std::vector<conv::CsvReading> csv_readings() {
  std::vector<conv::CsvReading> readings{{}};
  for (conv::CsvLayout layout :
       {conv::CsvLayout::ours, conv::CsvLayout::abook, conv::CsvLayout::abook_all,
        conv::CsvLayout::google, conv::CsvLayout::outlook}) {
    readings.push_back({layout, {}});
  }
  conv::CsvReading headerless;
  for (const conv::FieldLayout& field : conv::person_fields) {
    headerless.columns.emplace_back(field.column);
  }
  readings.push_back(headerless);
  return readings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_reader([&](const conv::ContactSink& sink) { return conv::read_vcards(text, sink); });
  static const std::vector<conv::CsvReading> readings = csv_readings();
  for (const conv::CsvReading& reading : readings) {
    check_reader([&](const conv::ContactSink& sink) {
      return conv::read_csv_contacts(text, reading, sink);
    });
  }
  return 0;
}
