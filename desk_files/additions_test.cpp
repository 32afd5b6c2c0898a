// Adding people: the record the next person takes, the limit of the index, the duplicate-name
// check against the book and the people added since, and the records written.
#include "desk_files/additions.h"

#include <gtest/gtest.h>

#include "console/record_file.h"
#include "console/testing/session.h"
#include "desk_files/desk_testing.h"

namespace desk {
namespace {

using testing::a_person;

class AdditionsTest : public console::testing::LayerFixture {
 protected:
  void open_book(const std::string& addresses) {
    put_file("ZEMADRS.FIL", addresses);
    open_address_file();
    open_comment_file();
  }
};

TEST_F(AdditionsTest, TheNextPersonTakesTheFirstFreeRecord) {
  struct Case {
    const char* name;
    std::string addresses;
    std::int64_t record;
  };
  const Case cases[] = {
      {"empty file", "", 1},
      {"a free record in the middle",
       a_person("AL", "ADAMS").bytes() + testing::blank_person() + a_person("CY", "COLE").bytes(),
       2},
      {"no free record", a_person("AL", "ADAMS").bytes() + a_person("BO", "BAKER").bytes(), 3},
      {"a blank first name alone is not free", a_person("", "ADAMS").bytes(), 2},
      {"a blank last name alone is not free", a_person("AL", "").bytes(), 2},
      {"a cut-short last record", a_person("AL", "ADAMS").bytes() + std::string(50, ' '), 2},
  };
  for (const Case& c : cases) {
    open_book(c.addresses);
    EXPECT_EQ(Additions().next_record(), c.record) << c.name;
    console::close_all();
  }
}

TEST_F(AdditionsTest, TheBookIsFullPastTheLargestRecordAnEntryHolds) {
  std::string addresses;
  for (std::int64_t record = 1; record < max_record_number; ++record) {
    addresses += a_person("P" + std::to_string(record), "PERSON").bytes();
  }
  open_book(addresses);
  Additions additions;
  EXPECT_EQ(additions.next_record(), max_record_number);
  EXPECT_FALSE(additions.book_full());
  additions.add({"LAST", "ONE"});
  EXPECT_EQ(additions.next_record(), max_record_number + 1);
  EXPECT_TRUE(additions.book_full());
}

// The stored names are the front of each of the typed ones: both must be.
TEST_F(AdditionsTest, ANameIsInTheFileWhenBothStoredNamesBeginWithTheTypedOnes) {
  const std::string zero_names(static_cast<std::size_t>(address_record_length), '\0');
  open_book(a_person("JOHN", "SMITH").bytes() + a_person("ANN", "SMITHSON").bytes() +
            testing::blank_person() + a_person("bo", "lee").bytes() + zero_names);
  struct Case {
    std::string_view first;
    std::string_view last;
    bool in_file;
  };
  const Case cases[] = {
      {"JOHN", "SMITH", true},
      {"JO", "SMITH", true},
      {"J", "S", true},
      {"JOHNNY", "SMITH", false},
      {"JOHN", "SMITHS", false},
      {"ANN", "SMITH", true},
      {"ANN", "SMITHSON", true},
      {"JOHN", "SMITHSON", false},
      {"ANNE", "SMITH", false},
      {"", "SMITHSON", true},
      {"JOHN", "", true},
      {"", "", true},
      {"BO", "LEE", false},
      {"bo", "lee", true},
      {"JOHN      ", "SMITH", true},
      {"JOHN ", "SMITH     ", true},
      {"JOHN       ", "SMITH", false},
      {" ", "          ", true},
      {"AL", "          ", false},
      {std::string_view("\0\0", 2), std::string_view("\0", 1), true},
  };
  Additions additions;
  for (const Case& c : cases) {
    EXPECT_EQ(additions.name_in_file(c.first, c.last), c.in_file)
        << '"' << c.first << "\" \"" << c.last << '"';
  }
}

// Of the people the check finds, the first name first in byte order holds the name, and of equal
// first names the person stored first.
TEST_F(AdditionsTest, TheHolderOfANameIsTheFirstFirstNameThenTheFirstStored) {
  open_book(a_person("JOHN", "SMITHSON").bytes() + a_person("JOAN", "SMITH").bytes() +
            a_person("JOHN", "SMITH").bytes());
  Additions additions;
  struct Case {
    const char* first;
    const char* last;
    const char* holder_first;
    const char* holder_last;
  };
  const Case cases[] = {
      {"JO", "SMITH", "JOAN", "SMITH"},
      {"JOH", "SMITH", "JOHN", "SMITHSON"},
      {"JOHN", "SMITHS", "JOHN", "SMITHSON"},
      {"", "SMITH", "JOAN", "SMITH"},
  };
  for (const Case& c : cases) {
    const auto holder = additions.name_holder(c.first, c.last);
    ASSERT_TRUE(holder) << c.first << " " << c.last;
    EXPECT_EQ(holder->first_name, testing::padded(c.holder_first, address_layout.width(first_name)))
        << c.first << " " << c.last;
    EXPECT_EQ(holder->last_name, testing::padded(c.holder_last, address_layout.width(last_name)))
        << c.first << " " << c.last;
  }
  EXPECT_FALSE(additions.name_holder("JOE", "SMITH"));
}

// Byte order holds over the whole name key: for bytes past 0x7F and at the key's last bytes too.
TEST_F(AdditionsTest, TheHolderIsFoundInByteOrderAtEveryByteOfTheKey) {
  open_book(a_person("JOHNNY\x82", "LEE").bytes() + a_person("JOHNNYB", "LEE").bytes() +
            a_person("JOHNNYA", "LEE").bytes() + a_person("\x82VA", "KIM").bytes() +
            a_person("ZOE", "KIM").bytes());
  Additions additions;
  const std::pair<const char*, const char*> cases[][2] = {
      {{"JOHNNY", "LEE"}, {"JOHNNYA", "LEE"}},
      {{"JOHNNY\x82", "LEE"}, {"JOHNNY\x82", "LEE"}},
      {{"", "KIM"}, {"ZOE", "KIM"}},
      {{"\x82", "KIM"}, {"\x82VA", "KIM"}},
  };
  for (const auto& [typed, held] : cases) {
    const auto holder = additions.name_holder(typed.first, typed.second);
    ASSERT_TRUE(holder) << typed.first << " " << typed.second;
    EXPECT_EQ(holder->first_name, testing::padded(held.first, address_layout.width(first_name)));
    EXPECT_EQ(holder->last_name, testing::padded(held.second, address_layout.width(last_name)));
  }
}

TEST_F(AdditionsTest, AddedPeopleTakeTheFreeRecordsThenTheEndAndCountAsNames) {
  open_book(a_person("AL", "ADAMS").bytes() + testing::blank_person() +
            a_person("CY", "COLE").bytes());
  Additions additions;
  EXPECT_FALSE(additions.name_in_file("BO", "BAKER"));
  AddressValues baker;
  baker[first_name] = "BO";
  baker[last_name] = "BAKER";
  baker[sort_code] = "FRIEND";
  EXPECT_EQ(additions.add(baker), 2);
  EXPECT_TRUE(additions.name_in_file("BO", "BAKER"));
  EXPECT_EQ(additions.next_record(), 4);
  AddressValues dunn;
  dunn[first_name] = "DI";
  dunn[last_name] = "DUNN";
  EXPECT_EQ(additions.add(dunn), 4);
  write_comments(4, {"FIRST LINE", "", std::string(70, 'X')});
  console::close_all();
  testing::PersonFixture stored = a_person("BO", "BAKER");
  stored.sort_code = "FRIEN";
  EXPECT_BYTES(file("ZEMADRS.FIL")
                   .substr(static_cast<std::size_t>(address_record_length),
                           static_cast<std::size_t>(address_record_length)),
               stored.bytes());
  EXPECT_EQ(file("ZEMADRS.FIL").size(), 4u * address_record_length);
  EXPECT_BYTES(file("ZEMCOMMT.FIL").substr(3u * comment_record_length),
               testing::comment_record("FIRST LINE", "", std::string(60, 'X')));
}

}  // namespace
}  // namespace desk
