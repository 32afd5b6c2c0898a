// Fixtures for the address book's screen tests: address, index and comment records built field
// by field and a run of the program in a test session.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "adrs/adrs.h"
#include "console/testing/records.h"
#include "console/testing/session.h"
#include "desk_files/address_files.h"
#include "desk_files/desk_testing.h"

namespace adrs::testing {

using console::testing::padded;

using desk::testing::a_person;
using desk::testing::blank_person;
using desk::testing::comment_record;
using desk::testing::empty_index_entry;
using desk::testing::index_entry;
using desk::testing::PersonFixture;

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
