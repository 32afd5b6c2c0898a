// Search (F1) over the main menu and the record card it ends on: the match rules, no match, the
// card's cells and its record tab, and entries that name no person.
#include <gtest/gtest.h>

#include "adrs/adrs_testing.h"
#include "console/keys.h"

namespace adrs {
namespace {

using console::testing::colour;
using console::testing::Keys;
using console::testing::RunResult;
using console::testing::Session;
using testing::comment_record;
using testing::index_entry;
using testing::PersonFixture;
using testing::put_book;
using testing::run_adrs;

// Sets just the three fields the match rules look at; the other fields keep the fixture's
// defaults.
PersonFixture person(std::string_view first, std::string_view last, std::string_view code) {
  PersonFixture fixture;
  fixture.first_name = first;
  fixture.last_name = last;
  fixture.sort_code = code;
  return fixture;
}

// ADAMS, YOUNG and SMITH in records 1-3, indexed in name order.
void put_three(Session& session) {
  // The last list gives record numbers in index order, so SMITH is record 3 at position 2 and
  // YOUNG is record 2 at position 3. Because the two numbers differ for these people, a card that
  // showed the record number in place of the position would fail the tests.
  put_book(
      session,
      {person("AL", "ADAMS", "02"), person("YVES", "YOUNG", "01"), person("SAM", "SMITH", "01A")},
      {1, 3, 2});
}

// Types F1, then the name and the sort code, each ended by Enter, and after them the keys in
// `more`. With `more` left empty the keys run out where the search next waits, so the result holds
// the record card or the no-match message.
RunResult search(Session& session, const std::string& name, const std::string& filter,
                 const Keys& more = {}) {
  Keys keys{std::string(console::key::f1), name + "\r", filter + "\r"};
  keys.insert(keys.end(), more.begin(), more.end());
  return run_adrs(session, keys);
}

// Cuts the ten cells from column 35 of row 6, since `substr` counts from 0 and the screen from 1.
// The padding stays, so expected names must be filled with blanks to ten characters.
std::string last_name_on_card(const RunResult& result) {
  return result.row(6).substr(34, 10);
}

TEST(Search, FindsTheFirstPersonAtOrAfterTheNameWithTheSortCode) {
  struct Case {
    std::string name, filter;
    std::string found;  // the last name on the card, "" for no match
    // The place in the index, not the record number; with no match it is 0 and is not compared.
    int position;
  };
  // The sort code matches from its start: "01" accepts SMITH's "01A", while "1" finds nobody
  // although "01" contains it. Among several matches index order decides, so "" with "01" stops at
  // SMITH in position 2 before YOUNG in position 3, whose code is exactly "01". "SMITHSONX" passes
  // SMITH because the blank after the H in the padded field sorts before S.
  const Case cases[] = {
      {"SM", "", "SMITH     ", 2},
      {"SN", "", "YOUNG     ", 3},
      {"ZZ", "", "", 0},
      {"smith", "", "", 0},  // lower case sorts after upper case
      {"", "", "ADAMS     ", 1},
      {"", "01", "SMITH     ", 2},
      {"  SMITH  ", "", "SMITH     ", 2},  // the answer is trimmed
      {"SMITHSONX", "", "YOUNG     ", 3},  // compared with the whole field
      {"Y", "01", "YOUNG     ", 3},
      {"A", "01", "SMITH     ", 2},
      {"", "0", "ADAMS     ", 1},
      {"", "01A", "SMITH     ", 2},
      {"", "01ABCD", "", 0},
      {"", "1", "", 0},
  };
  for (const Case& c : cases) {
    // Each case writes its book into a new session, so no case depends on the run before it.
    Session session;
    put_three(session);
    const RunResult result = search(session, c.name, c.filter);
    const std::string where = "name '" + c.name + "', filter '" + c.filter + "'";
    // Without a match no card is drawn, so the message and its single beep are checked, and
    // `continue` keeps the card's cells from being read.
    if (c.found.empty()) {
      EXPECT_EQ(result.row(17).substr(44, 17), "NO MATCHES FOUND ") << where;
      EXPECT_EQ(result.beeps, 1) << where;
      continue;
    }
    EXPECT_EQ(last_name_on_card(result), c.found) << where;
    // The tab shows the position right-aligned in four cells from column 36. The three literal
    // blanks fit one-digit positions only; a case with position 10 or more would need fewer.
    EXPECT_EQ(result.row(3).substr(35, 4), "   " + std::to_string(c.position)) << where;
  }
}

TEST(Search, PromptsOverTheMainMenu) {
  Session session;
  put_three(session);
  // The keys end after the name, so the run stops at the second prompt with the first answer still
  // on the screen. Both labels start at column 45 and both answers at column 57.
  const RunResult asking = run_adrs(session, {std::string(console::key::f1), "SM\r"});
  EXPECT_ROWS(
      asking.screen, 15, R"(
{c:    }{r:║   F 3    ║▓}{g:                   }{b:C╣      LAST NAME:  SM                ║}{g:     }|
{c:    }{r:║  BROWSE  ║▓}{g:                   }{b:C╣      SORT CODE:  ^                  ║}{g:     }|
)",
      {{'g', colour(2, 0)}, {'c', colour(3, 0)}, {'b', colour(15, 1)}, {'r', colour(15, 4)}});
}

TEST(Search, NoMatchWaitsForEnterAndRestarts) {
  Session session;
  put_three(session);
  const std::string addresses = session.file("ZEMADRS.FIL");
  // No key follows the sort code here, so the screen is caught while the message waits for its
  // Enter.
  const RunResult waiting = search(session, "ZZ", "");
  EXPECT_ROWS(waiting.screen, 17, R"(
    ╚══════════╝▓                   C╣      NO MATCHES FOUND ^             ║     |
)");
  // The message is printed in the colour that the prompt before it set on leaving, not in the
  // prompts' own 15 on 1.
  EXPECT_EQ(waiting.screen.at(17, 45).attr, colour(2, 0));

  // A second run on the same files adds the Enter that ends the wait; the search then returns
  // `Next::restart`, and the menu's title is back on row 8.
  const RunResult restarted = search(session, "ZZ", "", {"\r"});
  EXPECT_EQ(restarted.row(8).substr(48, 14), " ADDRESS BOOK ");
  EXPECT_FALSE(restarted.handed_over);
  // A search without a match must leave the address file byte for byte as it was.
  EXPECT_EQ(session.file("ZEMADRS.FIL"), addresses);
}

TEST(Search, RecordCardShowsThePersonWithCommentsTabAndKeyLine) {
  Session session;
  // The fixture's values follow its own field order, not the card's: the company comes before the
  // birth date and the title after it, whereas the card shows the title first.
  put_book(session,
           {person("AL", "ADAMS", "02"),
            person("YVES", "YOUNG", "01"),
            {"ANN", "SMITH", "1 MAIN ST", "SPRINGFIELD", "5551234", "5559876543", "5550000", "ACME",
             "010203", "MANAGER", "LIKES TEA", "01A"}},
           {1, 3, 2});
  // The comments stand in the third record because SMITH is address record 3. Looking them up by
  // index position 2 would show the blank second record. The empty middle line checks that "(2)"
  // is drawn even without text.
  session.put_file("ZEMCOMMT.FIL", comment_record() + comment_record() +
                                       comment_record("CALL ON MONDAYS", "", "BIRTHDAY CARD"));
  const RunResult result = search(session, "SMITH", "");
  // The letters in braces stand for the colours listed after the picture. The `k` cells span each
  // field's full width, so the padding is checked along with the text.
  EXPECT_ROWS(result.screen, 1, R"(
{g:                                                                                }|
{g:                        }{b:┌────────────────────────┐}{g:                              }|
{g:    }{b:╔═══════════════════│  RECORD #   2  OF    3 │═══════════════════════╗}{g:      }|
{g:    }{b:║                   ╧════════════════════════╧                       ║}{g:      }|
{g:    }{b:║       FIRST NAME: [10]      }{k:ANN       }{b:                             ║}{g:      }|
{g:    }{b:║       LAST NAME:  [10]      }{k:SMITH     }{b:                             ║}{g:      }|
{g:    }{b:║       TITLE:      [20]      }{k:MANAGER             }{b:                   ║}{g:      }|
{g:    }{b:║       COMPANY     [20]      }{k:ACME                }{b:                   ║}{g:      }|
{g:    }{b:║       ADDRESS #1: [35]      }{k:1 MAIN ST                          }{b:    ║}{g:      }|
{g:    }{b:║       ADDRESS #2: [35]      }{k:SPRINGFIELD                        }{b:    ║}{g:      }|
{g:    }{b:║       WORK PHONE: [10]      }{k:5551234   }{b:                             ║}{g:      }|
{g:    }{b:║       HOME PHONE: [10]      }{k:5559876543}{b:                             ║}{g:      }|
{g:    }{b:║       FAX:        [10]      }{k:5550000   }{b:                             ║}{g:      }|
{g:    }{b:║       BIRTH DATE  [MMDDYY]  }{k:010203}{b:                                 ║}{g:      }|
{g:    }{b:║       COMMENT     [30]      }{k:LIKES TEA                     }{b:         ║}{g:      }|
{g:    }{b:║       SORT CODE   [ 5]      }{k:01A  }{b:                                  ║}{g:      }|
{g:    }{b:╠════════════════════════════════════════════════════════════════════╣}{g:      }|
{g:    }{b:║}{w:                             COMMENTS                               }{b:║}{g:      }|
{g:    }{b:║}{w:(1) CALL ON MONDAYS                                             }{g:    }{b:║}{g:      }|
{g:    }{b:║}{w:(2)                                                             }{g:    }{b:║}{g:      }|
{g:    }{b:║}{w:(3) BIRTHDAY CARD                                               }{g:    }{b:║}{g:      }|
{g:    }{b:╚════════════════════════════════════════════════════════════════════╝}{g:      }|
{g:                                                                                }|
{r:[CR=EXIT]      [F1=EDIT]      [DEL=DELETE]     [PGUP=PREVIOUS]      [PGDN=NEXT]}{g: }|
{g:                                                                                }|

)",
              {{'g', colour(2, 0)},
               {'b', colour(15, 1)},
               {'k', colour(0, 7)},
               {'w', colour(15, 0)},
               {'r', colour(15, 4)}});
}

// "OF" counts up to the last entry that is not empty, not the records of the address file.
TEST(Search, RecordTabCountsEntriesUpToTheLastUsedOne) {
  Session session;
  put_book(session,
           {person("AL", "ADAMS", ""), person("BO", "BAKER", ""), person("CY", "COLE", ""),
            person("DI", "DAVIS", ""), person("ED", "EVANS", "")},
           {1, 2, 3});
  // The index gets two more blank entries of ten bytes each. It then has five entries, as many as
  // the address file has records, yet only three are in use, so the tab must say 3.
  session.put_file("ZEMSORT.FIL", session.file("ZEMSORT.FIL") + std::string(20, ' '));
  const RunResult result = search(session, "", "");
  EXPECT_EQ(result.row(3).substr(24, 26), "\xB3  RECORD #   1  OF    3 \xB3");
}

// Entries of text, 0, negative, fractional, past the end of the address file, zero bytes, or cut
// short name nobody; the search passes over them without reading a record for them.
TEST(Search, EntriesThatNameNoPersonAreSkipped) {
  Session session;
  put_book(session, {person("AL", "ADAMS", ""), person("BO", "BAKER", "")}, {});
  // Each piece is ten bytes long except the last, which makes eight whole entries and a cut one of
  // two bytes. " 3" lies past the end because the book has two records. The first entry that names
  // a person is the eighth, which points to record 2, BAKER.
  const std::string entries = std::string("SMITH     ") + " 0        " + "-1        " +
                              " 1.5      " + " 3        " + std::string(10, '\0') +
                              testing::empty_index_entry() + index_entry(2) + " 1";
  session.put_file("ZEMSORT.FIL", entries);
  const RunResult result = search(session, "", "");
  EXPECT_EQ(last_name_on_card(result), "BAKER     ");
  // Position and count are both 8: the skipped entries keep their places in the numbering, and the
  // cut ninth entry is not counted although its text reads 1.
  EXPECT_EQ(result.row(3).substr(24, 26), "\xB3  RECORD #   8  OF    8 \xB3");
  EXPECT_TRUE(result.error_line.empty()) << result.error_line;
}

}  // namespace
}  // namespace adrs
