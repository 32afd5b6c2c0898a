// Browse on the book screen: the drawing, the two pages and their numbers, the names shown, the
// sort-code selection and the answers at the selection prompt.
#include <gtest/gtest.h>

#include <optional>

#include "adrs/adrs.h"
#include "adrs/adrs_testing.h"
#include "console/keys.h"
#include "desk_files/address_files.h"

namespace adrs {
namespace {

using console::testing::colour;
using console::testing::Keys;
using console::testing::RunResult;
using console::testing::Session;
using testing::PersonFixture;
using testing::put_book;

// Gathers what one browse run leaves behind. The screen and the beeps are in run, while a choice
// of person shows in the book's position and record, because the screen then belongs to the record
// card.
struct BrowseRun {
  RunResult run;
  std::optional<Next> next;  // unset when the run ended on the record card or at a prompt
  // The lambda in browse() hands this to run_browse by reference, so the values set by open_person
  // can still be read when the run ended before run_browse returned.
  Adrs book;
};

// Browse entered with the three files open, as the main menu leaves them.
BrowseRun browse(Session& session, const Keys& keys) {
  BrowseRun out;
  out.run = session.run(
      "ZEMADRS",
      [&] {
        desk::open_address_file();
        desk::open_index_file();
        desk::open_comment_file();
        out.next = run_browse(out.book);
      },
      keys);
  return out;
}

// Sets the three fields that the browse list reads. The code is left empty for tests that answer
// the sort-code prompt with Enter alone.
PersonFixture person(std::string_view first, std::string_view last, std::string_view code = "") {
  PersonFixture fixture;
  fixture.first_name = first;
  fixture.last_name = last;
  fixture.sort_code = code;
  return fixture;
}

// People NAME01 / F01 ... in records 1 to count.
std::vector<PersonFixture> numbered_people(int count) {
  std::vector<PersonFixture> people;
  for (int i = 1; i <= count; ++i) {
    // The leading zero gives numbers up to 99 two digits, so record 7 is F07 NAME07 and
    // alphabetical order agrees with record order.
    const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
    people.push_back(person("F" + number, "NAME" + number));
  }
  return people;
}

// An index naming the records from the last down to the first, so positions and record numbers
// differ.
std::vector<std::int64_t> reversed_index(int count) {
  // With count 41, position p names record 42 - p: position 1 is record 41 and position 5 is
  // record 37. A mix-up of position and record therefore shows in the listed names.
  std::vector<std::int64_t> index;
  for (int record = count; record >= 1; --record) index.push_back(record);
  return index;
}

// The first Enter answers the sort-code prompt and the second the selection prompt. With nobody to
// list, list_people still counts the page it stands on, so the left page gets number 1. The double
// page is not full, so the empty answer reads as 0 and leads to the menu.
TEST(Browse, EmptyBookShowsTheBookScreenWithPageOneAndReturnsToTheMenu) {
  Session session;
  put_book(session, {}, {});
  const BrowseRun result = browse(session, {"\r", "\r"});
  // The letters before the colons name the colours given below the picture: pages in 15 on 1, the
  // cleared screen in 3 on 0, and the ring across the gap in 15 on 0, which draw_book_row paints
  // separately from the pages.
  EXPECT_ROWS(result.run.screen, 1, R"(
{b:╔════════════════════════════════════╗}{c: }{b:╔════════════════════════════════════╗}{c:   }|
{b:║                                  ▄ ║}{c: }{b:║ ▄                                  ║}{c:   }|
{b:║                                  ╚══}{w:═}{b:══╝                                  ║}{c:   }|
{b:║                                  ▄ ║}{c: }{b:║ ▄                                  ║}{c:   }|
{b:║                                  ╚══}{w:═}{b:══╝                                  ║}{c:   }|
{b:║                                  ▄ ║}{c: }{b:║ ▄                                  ║}{c:   }|
{b:║                                  ╚══}{w:═}{b:══╝                                  ║}{c:   }|
{b:║                                  ▄ ║}{c: }{b:║ ▄                                  ║}{c:   }|
{b:║                                  ╚══}{w:═}{b:══╝                                  ║}{c:   }|
{b:║                                  ▄ ║}{c: }{b:║ ▄                                  ║}{c:   }|
{b:║                                  ╚══}{w:═}{b:══╝                                  ║}{c:   }|
{b:║                                  ▄ ║}{c: }{b:║ ▄                                  ║}{c:   }|
{b:║                                  ╚══}{w:═}{b:══╝                                  ║}{c:   }|
{b:║                                  ▄ ║}{c: }{b:║ ▄                                  ║}{c:   }|
{b:║                                  ╚══}{w:═}{b:══╝                                  ║}{c:   }|
{b:║                                  ▄ ║}{c: }{b:║ ▄                                  ║}{c:   }|
{b:║                                  ╚══}{w:═}{b:══╝                                  ║}{c:   }|
{b:║                                  ▄ ║}{c: }{b:║ ▄                                  ║}{c:   }|
{b:║                                  ╚══}{w:═}{b:══╝                                  ║}{c:   }|
{b:║                                  ▄ ║}{c: }{b:║ ▄                                  ║}{c:   }|
{b:║                                  ╚══}{w:═}{b:══╝                                  ║}{c:   }|
{b:╚════════════════ 1 ═════════════════╝}{c: }{b:╚════════════════════════════════════╝}{c:   }|
{c:                                                                                }|
{b:[##] TO EDIT OR [CR] TO CONTINUE:  }{c:                                             }|
{c:                                                                                }|
)",
              {{'b', colour(15, 1)}, {'c', colour(3, 0)}, {'w', colour(15, 0)}});
  EXPECT_EQ(result.next, Next::menu);
  EXPECT_EQ(result.run.beeps, 0);
}

// The twentieth line moves the row from 21 to 22, so list_people writes number 1 and goes over to
// the right page. The positions then run out, the count rises to 2, and ask_selection writes it on
// a page without a single line.
TEST(Browse, TwentyPeopleFillTheLeftPageAndNumberTheEmptyRightPage) {
  Session session;
  put_book(session, numbered_people(20), reversed_index(20));
  // The one key answers the sort-code prompt, so the run ends at the selection prompt with the
  // list still on the screen.
  const BrowseRun result = browse(session, {"\r"});
  EXPECT_ROWS(result.run.screen, 1, R"(
╔════════════════════════════════════╗ ╔════════════════════════════════════╗|
║    1-NAME20, F20                 ▄ ║ ║ ▄                                  ║|
║    2-NAME19, F19                 ╚═════╝                                  ║|
║    3-NAME18, F18                 ▄ ║ ║ ▄                                  ║|
║    4-NAME17, F17                 ╚═════╝                                  ║|
║    5-NAME16, F16                 ▄ ║ ║ ▄                                  ║|
║    6-NAME15, F15                 ╚═════╝                                  ║|
║    7-NAME14, F14                 ▄ ║ ║ ▄                                  ║|
║    8-NAME13, F13                 ╚═════╝                                  ║|
║    9-NAME12, F12                 ▄ ║ ║ ▄                                  ║|
║   10-NAME11, F11                 ╚═════╝                                  ║|
║   11-NAME10, F10                 ▄ ║ ║ ▄                                  ║|
║   12-NAME09, F09                 ╚═════╝                                  ║|
║   13-NAME08, F08                 ▄ ║ ║ ▄                                  ║|
║   14-NAME07, F07                 ╚═════╝                                  ║|
║   15-NAME06, F06                 ▄ ║ ║ ▄                                  ║|
║   16-NAME05, F05                 ╚═════╝                                  ║|
║   17-NAME04, F04                 ▄ ║ ║ ▄                                  ║|
║   18-NAME03, F03                 ╚═════╝                                  ║|
║   19-NAME02, F02                 ▄ ║ ║ ▄                                  ║|
║   20-NAME01, F01                 ╚═════╝                                  ║|
╚════════════════ 1 ═════════════════╝ ╚══════════════════ 2 ═══════════════╝|
|
[##] TO EDIT OR [CR] TO CONTINUE:  |
)");
}

// Forty lines fill both pages, and list_people returns 41 as the position to go on from. The three
// runs share the session's files but each starts from the sort-code prompt, so each repeats the
// keys of the one before and adds an answer.
TEST(Browse, FortyOnePeopleFillADoublePageThenContinueOnPageThree) {
  Session session;
  put_book(session, numbered_people(41), reversed_index(41));

  const BrowseRun first = browse(session, {"\r"});
  EXPECT_ROWS(first.run.screen, 1, R"(
╔════════════════════════════════════╗ ╔════════════════════════════════════╗|
║    1-NAME41, F41                 ▄ ║ ║ ▄   21-NAME21, F21                 ║|
║    2-NAME40, F40                 ╚═════╝   22-NAME20, F20                 ║|
║    3-NAME39, F39                 ▄ ║ ║ ▄   23-NAME19, F19                 ║|
║    4-NAME38, F38                 ╚═════╝   24-NAME18, F18                 ║|
║    5-NAME37, F37                 ▄ ║ ║ ▄   25-NAME17, F17                 ║|
║    6-NAME36, F36                 ╚═════╝   26-NAME16, F16                 ║|
║    7-NAME35, F35                 ▄ ║ ║ ▄   27-NAME15, F15                 ║|
║    8-NAME34, F34                 ╚═════╝   28-NAME14, F14                 ║|
║    9-NAME33, F33                 ▄ ║ ║ ▄   29-NAME13, F13                 ║|
║   10-NAME32, F32                 ╚═════╝   30-NAME12, F12                 ║|
║   11-NAME31, F31                 ▄ ║ ║ ▄   31-NAME11, F11                 ║|
║   12-NAME30, F30                 ╚═════╝   32-NAME10, F10                 ║|
║   13-NAME29, F29                 ▄ ║ ║ ▄   33-NAME09, F09                 ║|
║   14-NAME28, F28                 ╚═════╝   34-NAME08, F08                 ║|
║   15-NAME27, F27                 ▄ ║ ║ ▄   35-NAME07, F07                 ║|
║   16-NAME26, F26                 ╚═════╝   36-NAME06, F06                 ║|
║   17-NAME25, F25                 ▄ ║ ║ ▄   37-NAME05, F05                 ║|
║   18-NAME24, F24                 ╚═════╝   38-NAME04, F04                 ║|
║   19-NAME23, F23                 ▄ ║ ║ ▄   39-NAME03, F03                 ║|
║   20-NAME22, F22                 ╚═════╝   40-NAME02, F02                 ║|
╚════════════════ 1 ═════════════════╝ ╚══════════════════ 2 ═══════════════╝|
|
[##] TO EDIT OR [CR] TO CONTINUE:  |
)");

  // The second Enter meets a full double page (right page, row 22) and so turns the page instead
  // of leaving. clear_pages has to remove the old lines and the right page's 2, because the new
  // double page ends on the left; the left number is simply overwritten by 3.
  const BrowseRun second = browse(session, {"\r", "\r"});
  EXPECT_ROWS(second.run.screen, 1, R"(
╔════════════════════════════════════╗ ╔════════════════════════════════════╗|
║   41-NAME01, F01                 ▄ ║ ║ ▄                                  ║|
║                                  ╚═════╝                                  ║|
║                                  ▄ ║ ║ ▄                                  ║|
║                                  ╚═════╝                                  ║|
║                                  ▄ ║ ║ ▄                                  ║|
║                                  ╚═════╝                                  ║|
║                                  ▄ ║ ║ ▄                                  ║|
║                                  ╚═════╝                                  ║|
║                                  ▄ ║ ║ ▄                                  ║|
║                                  ╚═════╝                                  ║|
║                                  ▄ ║ ║ ▄                                  ║|
║                                  ╚═════╝                                  ║|
║                                  ▄ ║ ║ ▄                                  ║|
║                                  ╚═════╝                                  ║|
║                                  ▄ ║ ║ ▄                                  ║|
║                                  ╚═════╝                                  ║|
║                                  ▄ ║ ║ ▄                                  ║|
║                                  ╚═════╝                                  ║|
║                                  ▄ ║ ║ ▄                                  ║|
║                                  ╚═════╝                                  ║|
╚════════════════ 3 ═════════════════╝ ╚════════════════════════════════════╝|
|
[##] TO EDIT OR [CR] TO CONTINUE:  |
)");

  // A position from the double page before is still a valid choice.
  const BrowseRun chosen = browse(session, {"\r", "\r", "5\r"});
  // The answer is looked up in the index and not among the lines on the screen. Position 5 of the
  // 41 reversed entries is record 42 - 5 = 37.
  EXPECT_EQ(chosen.book.current_position, 5);
  EXPECT_EQ(chosen.book.current_record, 37);
}

// A four-digit position makes a line of 28 characters; the next double page starts blank all the
// same. People in records 1000 to 1041 at the same index positions, the records before are free.
TEST(Browse, FourDigitPositionsAreClearedForTheNextDoublePage) {
  Session session;
  std::string addresses(999 * desk::address_record_length, ' ');
  std::string entries;
  for (int i = 1; i <= 999; ++i) entries += testing::empty_index_entry();
  for (int record = 1000; record <= 1041; ++record) {
    addresses += person("ABCDEFGHIJ", "LASTNAMEXY").bytes();
    entries += testing::index_entry(record);
  }
  session.put_file("ZEMADRS.FIL", addresses);
  session.put_file("ZEMSORT.FIL", entries);
  session.put_file("ZEMCOMMT.FIL", "");

  const BrowseRun first = browse(session, {"\r"});
  EXPECT_ROWS(first.run.screen, 21, R"(
║  %1019-LASTNAMEXY, ABCDEFGHIJ    ╚═════╝  %1039-LASTNAMEXY, ABCDEFGHIJ    ║|
)");
  const BrowseRun second = browse(session, {"\r", "\r"});
  EXPECT_ROWS(second.run.screen, 2, R"(
║  %1040-LASTNAMEXY, ABCDEFGHIJ    ▄ ║ ║ ▄                                  ║|
║  %1041-LASTNAMEXY, ABCDEFGHIJ    ╚═════╝                                  ║|
║                                  ▄ ║ ║ ▄                                  ║|
)");
}

// The padding of a short name also counts as a double space, so LI is cut right after its two
// letters. WASHINGTON and DE LA ROSA fill the field without a double space and are shown whole,
// while VAN  DYKE loses everything after VAN.
TEST(Browse, LastNameIsShownUpToItsFirstDoubleSpaceAndTheFirstNameInFull) {
  Session session;
  put_book(session,
           {person("PETER", "VAN  DYKE"), person("GEORGE", "WASHINGTON"),
            person("MARIA", "DE LA ROSA"), person("BARTHOLOME", "LI")},
           {1, 2, 3, 4});
  const BrowseRun result = browse(session, {"\r"});
  EXPECT_ROWS(result.run.screen, 2, R"(
║    1-VAN, PETER                  ▄ ║ ║ ▄                                  ║|
║    2-WASHINGTON, GEORGE          ╚═════╝                                  ║|
║    3-DE LA ROSA, MARIA           ▄ ║ ║ ▄                                  ║|
║    4-LI, BARTHOLOME              ╚═════╝                                  ║|
║                                  ▄ ║ ║ ▄                                  ║|
)");
}

// Only people whose sort code begins with the filter are listed, under their index positions;
// an empty entry and a person without a last name (never indexed) are passed over.
TEST(Browse, SortCodeFilterListsMatchingPeopleUnderTheirIndexPositions) {
  Session session;
  put_book(session,
           {person("ANN", "ADAMS", "01"), person("BOB", "BAKER", "02"),
            person("CARL", "CLARK", "011"), person("DORA", "DAVIS", "0"), person("EVE", "", "01")},
           {});
  // Replaces the empty index written by put_book. The gap at position 3 puts CARL, record 3, at
  // position 4, so the expectations below can tell the position from the record.
  session.put_file("ZEMSORT.FIL", testing::index_entry(1) + testing::index_entry(2) +
                                      testing::empty_index_entry() + testing::index_entry(3) +
                                      testing::index_entry(4));

  const BrowseRun listed = browse(session, {"01\r"});
  EXPECT_ROWS(listed.run.screen, 2, R"(
║    1-ADAMS, ANN                  ▄ ║ ║ ▄                                  ║|
║    4-CLARK, CARL                 ╚═════╝                                  ║|
║                                  ▄ ║ ║ ▄                                  ║|
)");

  // The filter stays set for the record card's paging.
  const BrowseRun chosen = browse(session, {"01\r", "4\r"});
  EXPECT_EQ(chosen.book.sort_code_filter, "01");
  EXPECT_EQ(chosen.book.current_position, 4);
  EXPECT_EQ(chosen.book.current_record, 3);
  EXPECT_EQ(chosen.book.mode, Mode::edit);
}

// Three people in records 3, 2, 1 at positions 1 to 3; position 4 is an empty entry.
TEST(Browse, SelectionPromptAnswers) {
  struct Case {
    const char* name;
    Keys answers;
    int beeps;
    std::int64_t position;  // 0: back to the main menu
    std::int64_t record;
  };
  // An answer is turned into a whole number before it is judged: WORD counts as 0 and leaves
  // without a beep, and 2.6 becomes position 3, which holds record 1. Negative numbers are refused
  // without a look at the index.
  const Case cases[] = {
      {"empty answer at the end of the list", {"\r"}, 0, 0, 0},
      {"zero", {"0\r"}, 0, 0, 0},
      {"a word", {"WORD\r"}, 0, 0, 0},
      {"past the index", {"5\r", "\r"}, 1, 0, 0},
      {"an empty entry", {"4\r", "\r"}, 1, 0, 0},
      {"a negative number", {"-2\r", "\r"}, 1, 0, 0},
      {"twice wrong", {"9\r", "-1\r", "\r"}, 2, 0, 0},
      {"a position", {"2\r"}, 0, 2, 2},
      {"after the bell", {"7\r", "1\r"}, 1, 1, 3},
      {"a fraction, rounded", {"2.6\r"}, 0, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    put_book(session, numbered_people(4), {3, 2, 1});
    // Overwrites the index from put_book to add the empty fourth entry. The fourth person stays
    // out of the index, so answer 4 finds an entry that names nobody.
    session.put_file("ZEMSORT.FIL", testing::index_entry(3) + testing::index_entry(2) +
                                        testing::index_entry(1) + testing::empty_index_entry());
    // The leading Enter answers the sort-code prompt; the answers of the case follow at the
    // selection prompt.
    Keys keys{"\r"};
    keys.insert(keys.end(), c.answers.begin(), c.answers.end());
    const BrowseRun result = browse(session, keys);
    EXPECT_EQ(result.run.beeps, c.beeps);
    if (c.position == 0) {
      EXPECT_EQ(result.next, Next::menu);
      // The prompt on row 24 never scrolled the book screen.
      EXPECT_ROWS(result.run.screen, 1, R"(
╔════════════════════════════════════╗ ╔════════════════════════════════════╗|
)");
      EXPECT_ROWS(result.run.screen, 22, R"(
╚════════════════ 1 ═════════════════╝ ╚════════════════════════════════════╝|
|
)");
      // The prompt is 35 characters long, with its two closing blanks. The comparison stops there
      // because the typed answer follows on the same row.
      EXPECT_EQ(result.run.row(24).substr(0, 35), "[##] TO EDIT OR [CR] TO CONTINUE:  ");
    } else {
      // Here the run ended on the record card, so next is unset and the choice is read from the
      // book.
      EXPECT_EQ(result.book.current_position, c.position);
      EXPECT_EQ(result.book.current_record, c.record);
      EXPECT_EQ(result.book.mode, Mode::edit);
    }
  }
}

// Goes through the whole program, from start_up and the main menu with F3 to the card. Position 2
// of the reversed three is record 2, hence F02.
TEST(Browse, FromTheMainMenuAPositionOpensThePersonOnTheRecordCard) {
  Session session;
  put_book(session, numbered_people(3), reversed_index(3));
  const RunResult result = testing::run_adrs(session, {std::string(console::key::f3), "\r", "2\r"});
  // The record tab starts at column 25, offset 24, and is 26 characters wide: two uprights, ten
  // for the label, four for each number, five for \"  OF \" and one blank. The byte \\xB3 is its
  // upright.
  EXPECT_EQ(result.row(3).substr(24, 26), "\xB3  RECORD #   2  OF    3 \xB3");
  // Row 5 is the first row of the form and holds the first name.
  EXPECT_NE(result.row(5).find("F02"), std::string::npos);
}

}  // namespace
}  // namespace adrs
