// Regression cases the damaged-files fuzzers found, each on the smallest files that show it.
#include <gtest/gtest.h>

#include <string>

#include "adrs/adrs_testing.h"
#include "console/keys.h"
#include "console/text.h"

namespace {

using console::testing::Session;
using desk::testing::index_entry;
namespace key = console::key;

bool is_blank_person(const std::string& addresses, std::int64_t record) {
  constexpr auto length = static_cast<std::size_t>(desk::address_record_length);
  return addresses.substr(static_cast<std::size_t>(record - 1) * length, length) ==
         desk::testing::blank_person();
}

desk::testing::PersonFixture person(std::string first, std::string last) {
  desk::testing::PersonFixture p;
  p.first_name = std::move(first);
  p.last_name = std::move(last);
  p.sort_code = "01";
  return p;
}

// An index left with an empty entry between two people (an index of older files, where two equal
// names shared a position): paging onto the empty entry leaves the card showing JOHN SMITH, and
// deleting him there must not leave an index entry naming his blank record.
TEST(DamagedFiles, DeleteAfterPagingOntoAnEmptyEntryLeavesNoEntryForTheBlankRecord) {
  Session session;
  adrs::testing::put_book(session, {person("JOHN", "SMITH"), person("ANN", "YOUNG")}, {});
  session.put_file("ZEMSORT.FIL",
                   index_entry(1) + desk::testing::empty_index_entry() + index_entry(2));
  adrs::testing::run_adrs(session, {std::string(key::f1), "\r", "\r", std::string(key::page_down),
                                    std::string(key::del), "Y\r"});

  const std::string addresses = session.file("ZEMADRS.FIL");
  const std::string index = session.file("ZEMSORT.FIL");
  EXPECT_NE(is_blank_person(addresses, 1), is_blank_person(addresses, 2))
      << "exactly the person deleted is blank";
  for (std::size_t at = 0; at + 10 <= index.size(); at += 10) {
    const auto record = console::whole_number(console::number_of_text(index.substr(at, 5)));
    if (record < 1 || record > 2) continue;
    EXPECT_FALSE(is_blank_person(addresses, record))
        << "index position " << at / 10 + 1 << " names the blank record " << record;
  }
}

}  // namespace
