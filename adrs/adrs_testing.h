// Fixtures for the address book's screen tests: address, index and comment records built field
// by field and a run of the program in a test session.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "adrs/adrs.h"
#include "console/testing/session.h"

namespace adrs::testing {

inline std::string padded(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

// One 201-byte address record.
struct PersonFixture {
  std::string first_name, last_name, address_1, address_2, work_phone, home_phone, fax, company,
      birth_date, title, comment, sort_code;

  std::string bytes() const {
    return padded(first_name, 10) + padded(last_name, 10) + padded(address_1, 35) +
           padded(address_2, 35) + padded(work_phone, 10) + padded(home_phone, 10) +
           padded(fax, 10) + padded(company, 20) + padded(birth_date, 6) + padded(title, 20) +
           padded(comment, 30) + padded(sort_code, 5);
  }
};

// A person with only the two names.
inline PersonFixture a_person(std::string_view first, std::string_view last) {
  PersonFixture fixture;
  fixture.first_name = first;
  fixture.last_name = last;
  return fixture;
}

// An index entry as re-indexing writes it: " 7" padded to 5, then five spaces.
inline std::string index_entry(std::int64_t record) {
  return padded(" " + std::to_string(record), 5) + std::string(5, ' ');
}
inline std::string empty_index_entry() { return std::string(10, ' '); }

inline std::string comment_record(std::string_view line_1 = "", std::string_view line_2 = "",
                                  std::string_view line_3 = "") {
  return padded(line_1, 60) + padded(line_2, 60) + padded(line_3, 60) + std::string(5, ' ');
}

// The three files for a list of people in the given index order (record numbers from 1).
inline void put_book(console::testing::Session& session, const std::vector<PersonFixture>& people,
                     const std::vector<std::int64_t>& index) {
  std::string addresses, comments, entries;
  for (const auto& person : people) {
    addresses += person.bytes();
    comments += comment_record();
  }
  for (std::int64_t record : index) entries += index_entry(record);
  session.put_file("ZEMADRS.FIL", addresses);
  session.put_file("ZEMCOMMT.FIL", comments);
  session.put_file("ZEMSORT.FIL", entries);
}

inline console::testing::RunResult run_adrs(console::testing::Session& session,
                                            const console::testing::Keys& keys) {
  return session.run("ZEMADRS", adrs::run, keys);
}

}  // namespace adrs::testing
