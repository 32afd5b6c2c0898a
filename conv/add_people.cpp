// Importing people into the address book: the entry form's refusals, code page 437, the
// allocation of the first free record, the address and comment records, and the index rebuilt
// once at the end.
#include <algorithm>
#include <array>
#include <optional>

#include "adrs/files.h"
#include "console/cp437.h"
#include "console/record_file.h"
#include "conv/book.h"
#include "conv/utf8.h"

namespace conv {
namespace {

constexpr std::size_t name_width = 10;

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

void open_book() {
  adrs::open_address_file();
  adrs::open_comment_file();
  // Opened only to prove that no other program holds it: the index is rebuilt under another name
  // and renamed over it.
  adrs::open_index_file();
  console::close_file(adrs::index_file_number);
}

void write_person(const std::array<std::string, person_field_count>& bytes, std::int64_t record) {
  for (int k = 0; k < person_field_count; ++k) {
    const int file = k >= comment_line_1 ? adrs::comment_file_number : adrs::address_file_number;
    console::set_field(file, person_fields[k].record_field, bytes[k]);
  }
  console::set_field(adrs::comment_file_number, adrs::comment_spare, "");
  console::write_record(adrs::address_file_number, record);
  console::write_record(adrs::comment_file_number, record);
}

// The people reach the disk before the index that names them; re-indexing ends the import's
// change, as the address book's next start would after an import cut short. It is needed as well
// when a change of the address book was cut short before the import began.
void finish_book(bool reindex) {
  if (reindex) {
    adrs::force_people_to_disk();
    adrs::rebuild_index([](std::int64_t) {});
  } else {
    adrs::end_change();
  }
  console::close_all();
}

}  // namespace

BookImport::NameKey BookImport::key_of(std::string_view last, std::string_view first) {
  NameKey key{};
  key[0] = static_cast<unsigned char>(last.size());
  std::copy(last.begin(), last.end(), key.begin() + 1);
  std::copy(first.begin(), first.end(), key.begin() + 1 + name_width);
  return key;
}

void BookImport::remember_name(const std::string& first_field, const std::string& last_field) {
  Person holder;
  holder[first_name] = trim_trailing_spaces(console::cp437_to_utf8(first_field));
  holder[last_name] = trim_trailing_spaces(console::cp437_to_utf8(last_field));
  holders_.push_back(display_name(holder));
  for (std::size_t length = 1; length <= name_width; ++length) {
    names_.emplace(key_of(std::string_view(last_field).substr(0, length), first_field),
                   holders_.size() - 1);
  }
}

void BookImport::open() {
  open_book();
  // A change cut short is repaired before the book's names and free records are read.
  reindex_ = adrs::repair_interrupted_change();
  adrs::begin_change("IMPORT");
  open_ = true;
  record_count_ = adrs::address_count();
  const std::string blank(name_width, ' ');
  for (std::int64_t record = 1; record <= record_count_; ++record) {
    console::read_record(adrs::address_file_number, record);
    const std::string first = console::field(adrs::address_file_number, adrs::first_name);
    const std::string last = console::field(adrs::address_file_number, adrs::last_name);
    if (first == blank && last == blank) {
      free_records_.push_back(record);
    } else {
      remember_name(first, last);
    }
  }
}

std::string BookImport::refusal_by_book(const std::string& first, const std::string& last) {
  // The stored people whose last name begins with `last` and whose first name begins with
  // `first` follow each other in the keys of that last name's length, from `first` on.
  const std::string_view first_or_blank = first.empty() ? std::string_view(" ") : first;
  const NameKey key = key_of(last, first_or_blank);
  const auto found = names_.lower_bound(key);
  const std::size_t compared = 1 + name_width + first_or_blank.size();
  if (found != names_.end() &&
      std::equal(key.begin(), key.begin() + compared, found->first.begin())) {
    return "duplicate name in file, already held by " + holders_[found->second];
  }
  const std::int64_t record =
      next_free_ < free_records_.size() ? free_records_[next_free_] : record_count_ + 1;
  if (record > adrs::max_record_number) return "the address book is full (9,999 people)";
  return "";
}

Outcome BookImport::add(const Placed& placed) {
  Outcome outcome{"", placed.notes};
  const Person& person = placed.person;
  for (PersonField name : {first_name, last_name}) {
    if (const std::optional<std::string> outside = first_outside_cp437(person[name])) {
      outcome.refusal = std::string(person_fields[name].description) + ": character " + *outside +
                        " is not in code page 437";
      return outcome;
    }
  }
  if (person[last_name].find_first_not_of(' ') == std::string::npos) {
    outcome.refusal = "no last name";
    return outcome;
  }
  std::array<std::string, person_field_count> bytes;
  for (int k = 0; k < person_field_count; ++k) {
    std::string replaced;
    bytes[k] = console::utf8_to_cp437(with_cp437_characters(person.values[k], replaced));
    if (!replaced.empty()) {
      outcome.notes.push_back(std::string(person_fields[k].description) + ": " + replaced +
                              " replaced by \"?\"");
    }
  }
  if (!open_) open();
  outcome.refusal = refusal_by_book(bytes[first_name], bytes[last_name]);
  if (!outcome.refusal.empty()) return outcome;
  const std::int64_t record =
      next_free_ < free_records_.size() ? free_records_[next_free_++] : ++record_count_;
  write_person(bytes, record);
  remember_name(padded(bytes[first_name], name_width), padded(bytes[last_name], name_width));
  reindex_ = true;
  return outcome;
}

void BookImport::finish() {
  if (open_) finish_book(reindex_);
}

}  // namespace conv
