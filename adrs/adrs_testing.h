// Fixtures for the address book's screen tests: address, index and comment records built field
// by field and a run of the program in a test session.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "adrs/adrs.h"
#include "adrs/files.h"
#include "console/testing/records.h"
#include "console/testing/session.h"

namespace adrs::testing {

using console::testing::padded;

// One address record.
struct PersonFixture {
  std::string first_name, last_name, address_1, address_2, work_phone, home_phone, fax, company,
      birth_date, title, comment, sort_code;

  std::string bytes() const {
    return console::testing::record_of(address_layout, {{adrs::first_name, first_name},
                                                        {adrs::last_name, last_name},
                                                        {adrs::address_1, address_1},
                                                        {adrs::address_2, address_2},
                                                        {adrs::work_phone, work_phone},
                                                        {adrs::home_phone, home_phone},
                                                        {adrs::fax, fax},
                                                        {adrs::company, company},
                                                        {adrs::birth_date, birth_date},
                                                        {adrs::title, title},
                                                        {adrs::comment, comment},
                                                        {adrs::sort_code, sort_code}});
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
  return console::testing::record_of(index_layout, {{record_ref, " " + std::to_string(record)}});
}
inline std::string empty_index_entry() {
  return console::testing::blank_record(index_layout);
}
inline std::string blank_person() {
  return console::testing::blank_record(address_layout);
}

inline std::string comment_record(std::string_view line_1 = "", std::string_view line_2 = "",
                                  std::string_view line_3 = "") {
  return console::testing::record_of(
      comment_layout,
      {{comment_line_1, line_1}, {comment_line_2, line_2}, {comment_line_3, line_3}});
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
