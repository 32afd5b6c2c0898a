// The record card's keys: paging with and without a sort-code filter, empty entries met while
// paging, deleting with its confirmation, the comment key and editing with the stored values.
#include <gtest/gtest.h>

#include <algorithm>

#include "adrs/adrs_testing.h"
#include "console/keys.h"

namespace adrs {
namespace {

using console::testing::Keys;
using console::testing::RunResult;
using console::testing::Session;
using testing::comment_record;
using testing::empty_index_entry;
using testing::index_entry;
using testing::PersonFixture;
using testing::put_book;
using testing::run_adrs;

// The page, delete and function keys as strings, so they can stand in a Keys list beside typed
// answers such as "Y\r".
const std::string page_down(console::key::page_down);
const std::string page_up(console::key::page_up);
const std::string del(console::key::del);
const std::string f1(console::key::f1);

// Sets the sort code to empty when none is given, replacing whatever PersonFixture starts with;
// the fields not named here keep the fixture's own values.
PersonFixture person(std::string_view first, std::string_view last, std::string_view code = "") {
  PersonFixture fixture;
  fixture.first_name = first;
  fixture.last_name = last;
  fixture.sort_code = code;
  return fixture;
}

// Five people in records 1-5, indexed in record order.
std::vector<PersonFixture> five_people() {
  // Last names run from A to E, so record order is also name order and record n sits at position
  // n. Code 01 is at positions 1 and 3, code 02 at 2, 4 and 5; the filter cases below count on
  // that spacing.
  return {person("AL", "ADAMS", "01"), person("BO", "BAKER", "02"), person("CY", "COLE", "01"),
          person("DI", "DAVIS", "02"), person("ED", "EVANS", "02")};
}

// Search with the name and filter, then the card keys.
RunResult card(Session& session, const std::string& name, const std::string& filter,
               const Keys& keys) {
  // F1 on the main menu opens the search, which asks for the name and then the filter. An empty
  // name opens the first person that passes the filter: ADAMS without one, BAKER at position 2
  // with "02".
  Keys all{f1, name + "\r", filter + "\r"};
  all.insert(all.end(), keys.begin(), keys.end());
  return run_adrs(session, all);
}

// substr counts from 0, so offset 48 is screen column 49.
bool on_main_menu(const RunResult& result) {
  return result.row(8).substr(48, 14) == " ADDRESS BOOK ";
}
// The name is returned with its padding to ten characters, so expected values need trailing
// spaces, as in "COLE      ".
std::string shown_last_name(const RunResult& result) {
  return result.row(6).substr(34, 10);
}
// Offset 35 is column 36, where step() prints the position with "####"; the number is
// right-aligned, so position 2 reads "   2".
std::string shown_position(const RunResult& result) {
  return result.row(3).substr(35, 4);
}

TEST(RecordCard, PagingThroughTheIndex) {
  struct Case {
    const char* name;
    std::string filter;
    Keys keys;
    std::string last_name;  // "" when the main menu follows
    std::string position;
  };
  // With five entries the fifth PgDn moves the position to 6, past the count, and the card gives
  // way to the menu. Under "01" the first PgDn goes from 1 over BAKER to 3; the second passes 4
  // and 5, which are both "02", and also ends at 6.
  const Case cases[] = {
      {"PgDn to the next person", "", {page_down}, "BAKER     ", "   2"},
      {"PgDn twice", "", {page_down, page_down}, "COLE      ", "   3"},
      {"PgUp back", "", {page_down, page_down, page_up}, "BAKER     ", "   2"},
      {"PgUp on the first position", "", {page_up}, "", ""},
      {"PgDn on the last position",
       "",
       {page_down, page_down, page_down, page_down, page_down},
       "",
       ""},
      {"filter: PgDn skips the others", "01", {page_down}, "COLE      ", "   3"},
      {"filter: PgDn after the last match", "01", {page_down, page_down}, "", ""},
      {"filter: PgUp skips back", "02", {page_down, page_up}, "BAKER     ", "   2"},
  };
  for (const Case& c : cases) {
    Session session;
    put_book(session, five_people(), {1, 2, 3, 4, 5});
    const RunResult result = card(session, "", c.filter, c.keys);
    // An empty last name stands for the menu, where the card's cells hold other text, so the name
    // and position checks are skipped.
    if (c.last_name.empty()) {
      EXPECT_TRUE(on_main_menu(result)) << c.name;
      continue;
    }
    EXPECT_EQ(shown_last_name(result), c.last_name) << c.name;
    EXPECT_EQ(shown_position(result), c.position) << c.name;
  }
}

// Paging redraws the form, comment lines and tab number to the same cells as opening the card.
TEST(RecordCard, PagedCardLooksLikeTheSearchedCard) {
  Session session;
  put_book(session, five_people(), {1, 2, 3, 4, 5});
  session.put_file("ZEMCOMMT.FIL",
                   comment_record("ADAMS LINE") + comment_record("BAKER 1", "BAKER 2", "BAKER 3"));
  const RunResult paged = card(session, "", "", {page_down});
  const RunResult searched = card(session, "BAKER", "", {});
  // Cells carry colours as well as characters, so a page turn that left the wrong colour set would
  // fail here too.
  EXPECT_TRUE(paged.screen.frame().cells == searched.screen.frame().cells)
      << console::testing::dump(paged.screen);
  // Equal screens could both be wrong, so this pins the first comment line to record 2, the person
  // paged to.
  EXPECT_EQ(paged.row(19).substr(5, 11), "(1) BAKER 1");
}

TEST(RecordCard, EmptyEntryMovesThePositionAndShowsNothing) {
  Session session;
  put_book(session, {person("AL", "ADAMS"), person("BO", "BAKER")}, {});
  // Replaces the index with three entries, the middle one empty: position 2 names nobody and BAKER
  // is at position 3.
  session.put_file("ZEMSORT.FIL", index_entry(1) + empty_index_entry() + index_entry(2));
  const RunResult before = card(session, "", "", {});
  const RunResult on_empty = card(session, "", "", {page_down});
  // The position is now 2, but step() returns not_shown before drawing, so the card still shows
  // ADAMS and the old number.
  EXPECT_TRUE(on_empty.screen.frame().cells == before.screen.frame().cells);
  const RunResult after = card(session, "", "", {page_down, page_down});
  EXPECT_EQ(shown_last_name(after), "BAKER     ");
  // The second PgDn counts on from the empty position 2, not from the 1 still on the screen.
  EXPECT_EQ(shown_position(after), "   3");
}

TEST(RecordCard, DeleteShiftsTheLaterEntriesUp) {
  struct Case {
    const char* name;
    std::string last_name;  // the person deleted
    std::string answer;
    std::vector<int> index;    // the expected entries, 0 for an empty one
    std::vector<int> blanked;  // records that became free
  };
  // Deleting COLE at position 3 moves entries 4 and 5 up one place and leaves an empty entry last,
  // so the index keeps its five entries. The answer is compared whole, which is why "YES" deletes
  // nobody.
  const Case cases[] = {
      {"position 3 of 5", "COLE", "Y", {1, 2, 4, 5, 0}, {3}},
      {"lower-case y", "COLE", "y", {1, 2, 4, 5, 0}, {3}},
      {"the last position", "EVANS", "Y", {1, 2, 3, 4, 0}, {5}},
      {"N", "COLE", "N", {1, 2, 3, 4, 5}, {}},
      {"empty answer", "COLE", "", {1, 2, 3, 4, 5}, {}},
      {"YES", "COLE", "YES", {1, 2, 3, 4, 5}, {}},
  };
  for (const Case& c : cases) {
    Session session;
    put_book(session, five_people(), {1, 2, 3, 4, 5});
    // Marks the first five bytes without changing the record's length; the comment file must come
    // through each case byte for byte, whether or not a person is deleted.
    session.put_file("ZEMCOMMT.FIL", std::string(5, 'C') + comment_record().substr(5));
    const std::string comments = session.file("ZEMCOMMT.FIL");
    const RunResult result = card(session, c.last_name, "", {del, c.answer + "\r"});
    // The card is left for the menu after a refusal as well as after a deletion.
    EXPECT_TRUE(on_main_menu(result)) << c.name;

    std::string addresses, entries;
    for (int record = 1; record <= 5; ++record) {
      const bool blank = std::find(c.blanked.begin(), c.blanked.end(), record) != c.blanked.end();
      // A deleted person's record is blanked in place rather than taken out, so the records after
      // it keep the numbers that the index entries refer to.
      addresses += blank ? testing::blank_person() : five_people()[record - 1].bytes();
    }
    for (int entry : c.index) entries += entry == 0 ? empty_index_entry() : index_entry(entry);
    EXPECT_BYTES(session.file("ZEMADRS.FIL"), addresses) << c.name;
    EXPECT_BYTES(session.file("ZEMSORT.FIL"), entries) << c.name;
    EXPECT_BYTES(session.file("ZEMCOMMT.FIL"), comments) << c.name;
  }
}

TEST(RecordCard, DeleteAsksOnRowTwentyOneAndTheCountDropsAfterwards) {
  Session session;
  put_book(session, five_people(), {1, 2, 3, 4, 5});
  // The keys end at DEL, so the screen is caught while the question waits for its answer.
  const RunResult asking = card(session, "COLE", "", {del});
  EXPECT_ROWS(asking.screen, 21, R"(
    ║(3)                   CONFIRM DELETE: [Y/N] ^                        ║      |
)");

  // After the deletion the menu is back, and F1 with two empty answers opens a card afresh. Its
  // heading says 4 although the index file still holds five entries, the last of them empty.
  const RunResult deleted = card(session, "COLE", "", {del, "Y\r", f1, "\r", "\r"});
  EXPECT_EQ(deleted.row(3).substr(24, 26), "\xB3  RECORD #   1  OF    4 \xB3");
}

TEST(RecordCard, OnlyCapitalCEditsTheComments) {
  Session session;
  put_book(session, five_people(), {1, 2, 3, 4, 5});
  session.put_file("ZEMCOMMT.FIL", comment_record("ONE", "TWO", "THREE"));
  const RunResult shown = card(session, "", "", {});
  const RunResult lower = card(session, "", "", {"c"});
  // A lower-case c is answered with CardKey::unchanged, so nothing is redrawn.
  EXPECT_TRUE(lower.screen.frame().cells == shown.screen.frame().cells);

  // Empty answers keep the stored lines; a 70-character line keeps its first 60.
  const std::string long_line = std::string(60, 'L') + std::string(10, 'X');
  const RunResult upper = card(session, "", "", {"C", "\r", long_line + "\r", "\r"});
  EXPECT_BYTES(session.file("ZEMCOMMT.FIL"), comment_record("ONE", std::string(60, 'L'), "THREE"));
  EXPECT_EQ(upper.row(24).substr(0, 9), "[CR=EXIT]");  // back on the card
  EXPECT_EQ(upper.row(18).substr(34, 8), "COMMENTS");
}

TEST(RecordCard, EditKeepsStoredValuesOnEmptyAnswers) {
  // The twelve values follow the fixture's field order, which differs from the order in which the
  // form asks: there the title and company come third and fourth.
  Session session;
  PersonFixture ann{"ANN",     "ADAMS", "1 MAIN ST", "SPRINGFIELD", "5551234",   "5559876543",
                    "5550000", "ACME",  "010203",    "MANAGER",     "LIKES TEA", "01A"};
  put_book(session, {ann}, {1});
  session.put_file("ZEMCOMMT.FIL", comment_record("ONE", "TWO", "THREE"));
  // First name and title changed, a space clears the company; the rest and the comments kept.
  Keys keys{f1, "ANNE\r", "\r", "BOSS\r", " \r"};
  // Four answers are given above, so eight more complete the twelve fields and three pass the
  // comment lines. The number must be exact: one Enter too many would reach the card and leave it,
  // and the key-line check below would fail.
  for (int k = 0; k < 8 + 3; ++k) keys.push_back("\r");
  const RunResult result = card(session, "", "", keys);
  PersonFixture edited = ann;
  edited.first_name = "ANNE";
  edited.title = "BOSS";
  edited.company = "";
  EXPECT_BYTES(session.file("ZEMADRS.FIL"), edited.bytes());
  EXPECT_BYTES(session.file("ZEMCOMMT.FIL"), comment_record("ONE", "TWO", "THREE"));
  EXPECT_BYTES(session.file("ZEMSORT.FIL"), index_entry(1));
  EXPECT_EQ(result.row(24).substr(0, 9), "[CR=EXIT]");
  EXPECT_EQ(result.row(5).substr(34, 10), "ANNE      ");
}

// Editing writes the record where it is; the index keeps its order until the next re-index.
TEST(RecordCard, EditedNameLeavesTheIndexAsItWas) {
  Session session;
  put_book(session, {person("AL", "ADAMS"), person("BO", "BAKER")}, {1, 2});
  // Two answers here, ten for the remaining fields and three for the comments, again fifteen in
  // all.
  Keys keys{f1, "\r", "YOUNG\r"};
  for (int k = 0; k < 10 + 3; ++k) keys.push_back("\r");
  card(session, "", "", keys);
  EXPECT_BYTES(session.file("ZEMADRS.FIL"),
               person("AL", "YOUNG").bytes() + person("BO", "BAKER").bytes());
  // Name order would now put BAKER's record 2 first, yet the entries remain 1, 2.
  EXPECT_BYTES(session.file("ZEMSORT.FIL"), index_entry(1) + index_entry(2));
}

TEST(RecordCard, EnterAndEscReturnToTheMenu) {
  // answer_card_key() looks at the first byte of the key for these two, so each is a one-character
  // string.
  for (const std::string& key : {std::string("\r"), std::string(1, console::key::esc)}) {
    Session session;
    put_book(session, five_people(), {1, 2, 3, 4, 5});
    const RunResult result = card(session, "", "", {key});
    EXPECT_TRUE(on_main_menu(result));
    EXPECT_FALSE(result.handed_over);
  }
}

}  // namespace
}  // namespace adrs
