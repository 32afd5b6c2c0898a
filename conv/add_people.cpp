// Importing people into the address book: the refusals of code page 437 and of the book, the
// people added as the entry form adds them, and the index rebuilt once at the end.
#include <array>
#include <optional>

#include "console/record_file.h"
#include "conv/book.h"
#include "conv/utf8.h"
#include "desk_files/additions.h"
#include "desk_files/address_files.h"

namespace conv {
namespace {

void open_book() {
  desk::open_address_file();
  desk::open_comment_file();
  // Opened only to prove that no other program holds it: the index is rebuilt under another name
  // and renamed over it.
  desk::open_index_file();
  console::close_file(desk::index_file_number);
}

// The person's fields as the address and the comment record take them, moved there.
void split_person(std::array<std::string, person_field_count>& bytes, desk::AddressValues& address,
                  desk::CommentLines& comments) {
  for (int k = 0; k < person_field_count; ++k) {
    const auto field = static_cast<std::size_t>(person_fields[k].record_field);
    if (k >= comment_line_1) {
      comments[field - desk::comment_line_1] = std::move(bytes[k]);
    } else {
      address[field] = std::move(bytes[k]);
    }
  }
}

// The people reach the disk before the index that names them; re-indexing ends the import's
// change, as the address book's next start would after an import cut short. It is needed as well
// when a change of the address book was cut short before the import began.
void finish_book(bool reindex, desk::RecordBlocks& blocks) {
  blocks.write_gathered();
  if (reindex) {
    desk::force_people_to_disk();
    desk::rebuild_index([](std::int64_t) {});
  } else {
    desk::end_change();
  }
  console::close_all();
}

}  // namespace

void BookImport::open() {
  open_book();
  // A change cut short is repaired before the book's names and free records are read.
  reindex_ = desk::repair_interrupted_change();
  desk::begin_change("IMPORT");
  additions_.emplace();
}

std::string BookImport::refusal_by_book(const std::string& first, const std::string& last) const {
  if (const auto holder =
          additions_->name_holder(first.empty() ? std::string_view(" ") : first, last)) {
    Person names;
    names[first_name] = utf8_of_stored(holder->first_name);
    names[last_name] = utf8_of_stored(holder->last_name);
    return "duplicate name in file, already held by " + display_name(names);
  }
  if (additions_->book_full()) return "the address book is full (9,999 people)";
  return "";
}

std::string stored_fields(const Person& person, std::array<std::string, person_field_count>& bytes,
                          std::vector<std::string>& notes) {
  for (PersonField name : {first_name, last_name}) {
    if (const std::optional<std::string> outside = first_outside_cp437(person[name])) {
      return std::string(person_fields[name].description) + ": character " + *outside +
             " is not in code page 437";
    }
  }
  if (person[last_name].find_first_not_of(' ') == std::string::npos) return "no last name";
  for (int k = 0; k < person_field_count; ++k) {
    std::string replaced;
    // Plain ASCII is copied into the room the field had, as most values are.
    if (is_printable_ascii(person.values[k])) {
      bytes[k].assign(person.values[k]);
    } else {
      bytes[k] = cp437_bytes_of(person.values[k], replaced);
    }
    if (!replaced.empty()) {
      notes.push_back(std::string(person_fields[k].description) + ": " + replaced +
                      " replaced by \"?\"");
    }
  }
  return "";
}

Outcome BookImport::add(const Placed& placed) {
  Outcome outcome{"", placed.notes};
  std::array<std::string, person_field_count>& bytes = bytes_;
  outcome.refusal = stored_fields(placed.person, bytes, outcome.notes);
  if (!outcome.refusal.empty()) return outcome;
  if (!additions_) open();
  outcome.refusal = refusal_by_book(bytes[first_name], bytes[last_name]);
  if (!outcome.refusal.empty()) return outcome;
  desk::AddressValues address;
  desk::CommentLines comments;
  split_person(bytes, address, comments);
  const std::int64_t record = additions_->take(address);
  desk::set_comments(comments);
  blocks_.gather(record, console::record_buffer(desk::address_file_number),
                 console::record_buffer(desk::comment_file_number));
  reindex_ = true;
  return outcome;
}

void BookImport::finish() {
  if (additions_) finish_book(reindex_, blocks_);
}

}  // namespace conv
