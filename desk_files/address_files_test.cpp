// The address book's file rules on their own: index entries that name no person, entry_count,
// deletion and the sort-code match.
#include "desk_files/address_files.h"

#include <gtest/gtest.h>

#include "console/record_file.h"
#include "console/testing/session.h"
#include "desk_files/additions.h"
#include "desk_files/desk_testing.h"

namespace desk {
namespace {

using testing::a_person;
using testing::empty_index_entry;
using testing::index_entry;

class Files : public console::testing::LayerFixture {
 protected:
  void open_book(const std::string& addresses, const std::string& index) {
    put_file("ZEMADRS.FIL", addresses);
    put_file("ZEMSORT.FIL", index);
    open_address_file();
    open_index_file();
  }
  const std::string three_people = a_person("AL", "ADAMS").bytes() +
                                   a_person("BO", "BAKER").bytes() + a_person("CY", "COLE").bytes();
};

TEST_F(Files, EntryNamesARecordOfTheAddressFileOrNothing) {
  struct Case {
    std::string record_ref;
    std::int64_t record;
  };
  const Case cases[] = {
      {" 2   ", 2},
      {"3    ", 3},
      {" 1 2 ", 0},  // blanks inside read as 12, past the end
      {"ABCDE", 0},
      {" 0   ", 0},
      {"-1   ", 0},
      {" 2.5 ", 0},
      {" 4   ", 0},
      {"     ", 0},
      {std::string(5, '\0'), 0},
  };
  std::string index;
  for (const Case& c : cases) index += c.record_ref + "     ";
  open_book(three_people, index + " 1");  // a cut-short last entry is not an entry
  ASSERT_EQ(index_length(), static_cast<std::int64_t>(std::size(cases)));
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_EQ(entry_at(static_cast<std::int64_t>(k) + 1), cases[k].record)
        << "'" << cases[k].record_ref << "'";
  }
  EXPECT_EQ(entry_at(0), 0);
  EXPECT_EQ(entry_at(static_cast<std::int64_t>(std::size(cases)) + 1), 0);
  EXPECT_EQ(entry_count(), 2);
}

TEST_F(Files, DeletingTheOnlyPersonLeavesAFreeRecordAndAnEmptyEntry) {
  open_book(a_person("AL", "ADAMS").bytes(), index_entry(1));
  delete_person(1, 1);
  EXPECT_BYTES(file("ZEMADRS.FIL"), testing::blank_person());
  EXPECT_BYTES(file("ZEMSORT.FIL"), empty_index_entry());
  EXPECT_EQ(entry_count(), 0);
  EXPECT_EQ(Additions().next_record(), 1);
}

TEST_F(Files, DeletingAtAPositionOutsideTheIndexMovesNoEntry) {
  const std::string index = index_entry(1) + index_entry(2);
  open_book(three_people, index);
  delete_person(5, 3);
  EXPECT_BYTES(file("ZEMSORT.FIL"), index);
  EXPECT_BYTES(file("ZEMADRS.FIL"),
               three_people.substr(0, 2 * address_record_length) + testing::blank_person());
}

TEST(SortCodeMatch, FilterIsTheFrontOfTheSortCode) {
  struct Case {
    std::string sort_code, filter;
    bool matches;
  };
  const Case cases[] = {
      {"01A  ", "", true},     {"01A  ", "01", true},      {"01A  ", "01A  ", true},
      {"01A  ", "1", false},   {"01A  ", "01A   ", false},  // longer than the field
      {"abc  ", "ABC", false}, {"     ", " ", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matches_sort_code(c.sort_code, c.filter), c.matches)
        << "'" << c.sort_code << "' / '" << c.filter << "'";
  }
}

}  // namespace
}  // namespace desk
