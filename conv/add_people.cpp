// Importing people into the address book: the entry form's refusals, the allocation of the first
// free record, the address and comment records, and the index rebuilt once at the end, which gives
// the same index as re-indexing after each addition.
#include <array>
#include <optional>

#include "adrs/files.h"
#include "console/cp437.h"
#include "console/record_file.h"
#include "conv/book.h"
#include "conv/utf8.h"

namespace conv {
namespace {

constexpr int comment_line_width = adrs::comment_layout.width(adrs::comment_line_1);

// A person who passed the checks that need no file, in code page 437.
struct Candidate {
  std::size_t index;  // the person's place in the import
  std::array<std::string, person_field_count> bytes;
};

std::string joined_reasons(const std::vector<std::string>& reasons) {
  std::string out;
  for (const std::string& reason : reasons) out += (out.empty() ? "" : "; ") + reason;
  return out;
}

// The reasons the entry form would not take the person, whatever the book holds.
std::vector<std::string> form_refusals(const Person& person, Candidate& candidate) {
  std::vector<std::string> reasons = person.problems;
  for (int k = 0; k < person_field_count; ++k) {
    const FieldLayout& layout = person_fields[k];
    if (const std::optional<std::string> outside = first_outside_cp437(person.values[k])) {
      reasons.push_back(std::string(layout.description) + ": character " + *outside +
                        " is not in code page 437");
      continue;
    }
    candidate.bytes[k] = console::utf8_to_cp437(person.values[k]);
    const std::size_t length = candidate.bytes[k].size();
    if (k < comment_line_1 && length > static_cast<std::size_t>(layout.width)) {
      reasons.push_back(std::string(layout.description) + " has " + std::to_string(length) +
                        " characters, the field holds " + std::to_string(layout.width));
    }
  }
  if (candidate.bytes[last_name].find_first_not_of(' ') == std::string::npos &&
      !first_outside_cp437(person[last_name])) {
    reasons.push_back("no last name");
  }
  return reasons;
}

void open_book() {
  adrs::open_address_file();
  adrs::open_comment_file();
  // Opened only to prove that no other program holds it: the index is rebuilt under another name
  // and renamed over it.
  adrs::open_index_file();
  console::close_file(adrs::index_file_number);
}

void write_person(const Candidate& candidate, std::int64_t record, Outcome& outcome) {
  for (int k = 0; k < person_field_count; ++k) {
    const int file = k >= comment_line_1 ? adrs::comment_file_number : adrs::address_file_number;
    console::set_field(file, person_fields[k].record_field, candidate.bytes[k]);
    if (file == adrs::comment_file_number && candidate.bytes[k].size() > comment_line_width) {
      outcome.notes.push_back(std::string(person_fields[k].description) + " cut to 60 characters");
    }
  }
  console::set_field(adrs::comment_file_number, adrs::comment_spare, "");
  console::write_record(adrs::address_file_number, record);
  console::write_record(adrs::comment_file_number, record);
}

// The book's refusal of a candidate, or writes the person and returns "".
std::string add_candidate(const Candidate& candidate, Outcome& outcome) {
  const std::string& first = candidate.bytes[first_name];
  if (adrs::name_in_file(first.empty() ? " " : first, candidate.bytes[last_name])) {
    return "duplicate name in file";
  }
  const std::int64_t record = adrs::allocate_record();
  if (record > adrs::max_record_number) return "the address book is full (9,999 people)";
  write_person(candidate, record, outcome);
  return "";
}

// The people reach the disk before the index that names them; re-indexing ends the import's
// change, as the address book's next start would after an import cut short.
void finish_book(bool anybody_taken) {
  if (anybody_taken) {
    adrs::force_people_to_disk();
    adrs::rebuild_index([](std::int64_t) {});
  } else {
    adrs::end_change();
  }
  console::close_all();
}

}  // namespace

std::vector<Outcome> add_people(const std::vector<Person>& people) {
  std::vector<Outcome> outcomes(people.size());
  std::vector<Candidate> candidates;
  for (std::size_t k = 0; k < people.size(); ++k) {
    Candidate candidate{k, {}};
    outcomes[k].refusal = joined_reasons(form_refusals(people[k], candidate));
    if (outcomes[k].refusal.empty()) candidates.push_back(std::move(candidate));
  }
  if (candidates.empty()) return outcomes;

  open_book();
  adrs::begin_change("IMPORT");
  bool anybody_taken = false;
  for (const Candidate& candidate : candidates) {
    Outcome& outcome = outcomes[candidate.index];
    outcome.refusal = add_candidate(candidate, outcome);
    anybody_taken = anybody_taken || outcome.refusal.empty();
  }
  finish_book(anybody_taken);
  return outcomes;
}

}  // namespace conv
