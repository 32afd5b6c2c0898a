// The printed address listing against hand-made printer streams: the prompts, the header and its
// repetition by line count, the person blocks, the telephone lines and the closing mark.
#include <gtest/gtest.h>

#include <optional>

#include "adrs/adrs.h"
#include "adrs/adrs_testing.h"
#include "console/keys.h"

namespace adrs {
namespace {

using console::testing::colour;
using console::testing::Keys;
using console::testing::RunResult;
using console::testing::Session;
using testing::PersonFixture;
using testing::put_book;

// These tests run the printed listing with scripted answers to its two prompts and compare the
// printer stream byte for byte. The print helper calls run_print directly and keeps the screen,
// the returned Next and the program state for checking. Small builders put together the expected
// header, name line and rule, so that a test spells out just the lines it is about. Most of the
// tests write the address and index files first, since the listing reads people through the index.
// The last test goes through the main menu instead.
struct PrintRun {
  RunResult run;
  std::optional<Next> next;
  Adrs book;
};

// The listing entered from the main menu, with the program state it had there.
PrintRun print(Session& session, const Keys& keys, Adrs book = {}) {
  PrintRun out;
  out.book = std::move(book);
  // The state is passed by reference, so out.book shows afterwards what run_print made of it. The
  // next value stays empty unless run_print returns.
  out.run = session.run(
      "ZEMADRS", [&] { out.next = run_print(out.book); }, keys);
  return out;
}

std::string spaces(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}
std::string line(std::string_view text) {
  return std::string(text) + "\r\n";
}
// One hundred dashes fill the line: the automatic line break, then the line end itself.
const std::string rule = std::string(100, '-') + "\r\n\r\n";
const std::string end_mark = "\x0E\r\n";

// The spacing follows the printer tabs: 7 characters and 25 blanks reach column 33, and the 32
// characters of heading and date with 23 blanks reach column 88. The page number prints with a
// blank on either side. A filter adds one line, from column 34.
std::string header(int page, std::string_view filter = "") {
  std::string text = "\x0E\r\n";
  text += line("ZEMADRS" + spaces(25) + "ADDRESS LISTING AS OF 03-05-1991" + spaces(23) + "PAGE  " +
               std::to_string(page) + " ");
  text += line("");
  if (!filter.empty()) text += line(spaces(33) + "FOR SORT CODE = " + std::string(filter) + ";");
  return text + rule;
}

// The last name is trimmed but the first name keeps its full width of 10, so "ANN" is followed by
// seven blanks.
std::string name_line(std::string_view last, std::string_view first) {
  return line(spaces(4) + std::string(last) + ", " + testing::padded(first, 10));
}

PersonFixture named(std::string_view first, std::string_view last) {
  PersonFixture person;
  person.first_name = first;
  person.last_name = last;
  return person;
}

TEST(PrintListing, PromptsAndNowPrintingOverTheMenuScreen) {
  Session session;
  put_book(session, {}, {});
  const PrintRun result = print(session, {"01\r", "\r"});
  // The picture starts at row 12 with the notice in column 49. The prompts stand in rows 15 and 16
  // from column 45, and the typed "01" stays visible after the first.
  EXPECT_ROWS(result.run.screen, 12, R"(
                                                {n: NOW PRINTING }|
|
|
                                            {g: SORT CODE OR [CR]: }01|
                                            {g:[CR] TO PRINT, OR E[X]IT }|
)",
              {{'n', colour(19, 0)}, {'g', colour(2, 0)}});
  EXPECT_EQ(result.next, Next::restart);
}

// With no index positions the loop never runs, so no header is printed and the shift-out line
// stands alone.
TEST(PrintListing, EmptyIndexPrintsOnlyTheClosingMark) {
  Session session;
  put_book(session, {}, {});
  print(session, {"\r", "\r"});
  EXPECT_BYTES(session.printer(), "\x0E\r\n");
}

// The header test comes before the entry is read and matched, so one position is enough to print a
// header even though "01" does not begin with "9".
TEST(PrintListing, FilterMatchingNobodyStillPrintsTheFirstHeader) {
  Session session;
  PersonFixture person = named("ANN", "ADAMS");
  person.sort_code = "01";
  put_book(session, {person}, {1});
  print(session, {"9\r", "\r"});
  // The stream is written out here without header(), which gives a literal form to compare that
  // helper's column counts with.
  EXPECT_BYTES(session.printer(),
               "\x0E\r\n"
               "ZEMADRS                         ADDRESS LISTING AS OF 03-05-1991"
               "                       PAGE  1 \r\n"
               "\r\n"
               "                                 FOR SORT CODE = 9;\r\n" +
                   std::string(100, '-') + "\r\n\r\n" + "\x0E\r\n");
}

TEST(PrintListing, AnyAnswerButEnterAtTheSecondPromptPrintsNothing) {
  // The answer only has to be non-empty, so "N" and a small "x" stop the printing just as "X"
  // does.
  for (const char* answer : {"X\r", "N\r", "x\r"}) {
    SCOPED_TRACE(answer);
    Session session;
    put_book(session, {named("ANN", "ADAMS")}, {1});
    // The state starts with values other than the defaults, so that the checks below can show it
    // was reset even though printing was refused.
    Adrs book;
    book.current_record = 4;
    book.mode = Mode::edit;
    const PrintRun result = print(session, {"\r", answer}, book);
    EXPECT_EQ(result.next, Next::restart);
    // Not even the closing mark may be sent, since the refusal comes before print_listing.
    EXPECT_EQ(session.printer(), "");
    EXPECT_EQ(result.book.current_record, 0);
    EXPECT_EQ(result.book.mode, Mode::none);
  }
}

// Only people whose sort code begins with the filter are printed; empty entries are passed over.
TEST(PrintListing, FilterSelectsPeopleInIndexOrder) {
  Session session;
  std::vector<PersonFixture> people{named("ANN", "ADAMS"), named("BOB", "BAKER"),
                                    named("CARL", "CLARK")};
  // "011" begins with the filter "01" and is printed; "02" is not.
  people[0].sort_code = "011";
  people[1].sort_code = "02";
  people[2].sort_code = "01";
  put_book(session, people, {});
  // The index is written by hand because it needs an empty entry in the middle. Its order 3,
  // empty, 2, 1 gives CLARK before ADAMS, which shows that the index sets the order and not the
  // address file.
  session.put_file("ZEMSORT.FIL", testing::index_entry(3) + testing::empty_index_entry() +
                                      testing::index_entry(2) + testing::index_entry(1));
  print(session, {"01\r", "\r"});
  EXPECT_BYTES(session.printer(), header(1, "01") + name_line("CLARK", "CARL") + rule +
                                      name_line("ADAMS", "ANN") + rule + end_mark);
}

TEST(PrintListing, NameTitleCompanyAndAddressLines) {
  struct Case {
    const char* name;
    PersonFixture person;
    std::string block;  // between the header and the closing mark
  };
  const auto with = [](std::string_view title, std::string_view company, std::string_view first,
                       std::string_view second) {
    PersonFixture person = named("JOHN", "SMITH");
    person.title = title;
    person.company = company;
    person.address_1 = first;
    person.address_2 = second;
    return person;
  };
  const std::string name = name_line("SMITH", "JOHN");
  PersonFixture inner_spaces = named("ANN", "VAN  DYKE");
  // Trailing blanks belong to the expected lines, as the company prints at its full width of 20
  // and the second address line at 35: "ACME" takes 16 blanks and "PO BOX 7" takes 27. A title
  // alone keeps its comma before a blank company, and a second address line alone keeps the three
  // blanks that separate it from the first.
  const Case cases[] = {
      {"name only", with("", "", "", ""), name + rule},
      {"last name trimmed at its end only", inner_spaces,
       line(spaces(4) + "VAN  DYKE, ANN       ") + rule},
      {"title and company", with("MANAGER", "ACME", "", ""),
       name + line(spaces(9) + "MANAGER, ACME" + spaces(16)) + rule},
      {"company alone", with("", "ACME", "", ""),
       name + line(spaces(9) + "ACME" + spaces(16)) + rule},
      {"title alone", with("MANAGER", "", "", ""),
       name + line(spaces(9) + "MANAGER, " + spaces(20)) + rule},
      {"both address lines", with("", "", "1 MAIN ST", "SPRINGFIELD"),
       name + line(spaces(9) + "1 MAIN ST   SPRINGFIELD" + spaces(24)) + rule},
      {"second address line alone", with("", "", "", "PO BOX 7"),
       name + line(spaces(9) + "   PO BOX 7" + spaces(27)) + rule},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    put_book(session, {c.person}, {1});
    print(session, {"\r", "\r"});
    EXPECT_BYTES(session.printer(), header(1) + c.block + end_mark);
  }
}

TEST(PrintListing, PhoneLines) {
  struct Case {
    const char* name;
    std::string work, home, fax;
    std::string lines;  // between the name line and the rule
  };
  // A seven-digit number keeps the three padding blanks of its ten-character field. With the 9
  // margin columns and the 12 of the caption the text ends in column 32, so 7 more blanks lead to
  // the home phone in column 40. A ten-digit number ends in column 33 and needs 6.
  const std::string work_7 = spaces(9) + "WORK PHONE: 555-1234   ";
  // A number counts as present when its first three characters are not all blank, and is printed
  // only at a length of 7 or 10. A present work number moves the next phone to column 40 even when
  // it is not printed itself. In the case of work and fax without home, no line end is sent after
  // the work phone; the break comes because the 100 dashes of the rule do not fit on the rest of
  // that line.
  const Case cases[] = {
      {"no phones", "", "", "", ""},
      {"seven-digit work, ten-digit home, no fax", "5551234", "2125559876", "",
       line(work_7 + spaces(7) + "HOME PHONE: 212-555-9876")},
      {"ten-digit work alone", "2125551234", "", "", line(spaces(9) + "WORK PHONE: 212-555-1234")},
      {"work and fax but no home: the fax is left out", "5551234", "", "5553456", line(work_7)},
      {"home and fax without work", "", "5552345", "2125553456",
       line(spaces(9) + "HOME PHONE: 555-2345   ") + line(spaces(9) + "FAX:        212-555-3456")},
      {"work, home and fax", "2125551234", "5552345", "5553456",
       line(spaces(9) + "WORK PHONE: 212-555-1234" + spaces(6) + "HOME PHONE: 555-2345   ") +
           line(spaces(9) + "FAX:        555-3456   ")},
      {"a dashed home number is not printed", "", "555-1234", "", ""},
      {"a dashed work number alone leaves the tab", "555-1234", "", "", line(spaces(9))},
      {"a work number of another length still moves the home phone", "12345", "5552345", "",
       line(spaces(39) + "HOME PHONE: 555-2345   ")},
      {"a home number of another length leaves the fax beside the work phone", "5551234", "12345",
       "5553456", line(work_7 + spaces(7) + "FAX:        555-3456   ")},
      {"a number after three blanks is absent", "", "   5551234", "5553456", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    PersonFixture person = named("JOHN", "SMITH");
    person.work_phone = c.work;
    person.home_phone = c.home;
    person.fax = c.fax;
    put_book(session, {person}, {1});
    print(session, {"\r", "\r"});
    EXPECT_BYTES(session.printer(),
                 header(1) + name_line("SMITH", "JOHN") + c.lines + rule + end_mark);
  }
}

// The header is printed again before the first position examined once the count of lines passes
// 50; the header itself counts 6.
TEST(PrintListing, HeaderRepeatsByLineCount) {
  enum class Block { full, full_without_title, name_only };
  struct Case {
    const char* name;
    Block block;
    int people;
    bool empty_entry_after;  // one more index position, empty, after the people
    int header_before;       // the person (1-based) that the second header precedes
  };
  // The count starts at 6 after a header and must exceed 50. Full blocks reach 6 + 9 * 5 = 51
  // after nine people, and blocks without a title 6 + 8 * 6 = 54 after eight. Name-only blocks
  // stand at exactly 50 after 22 people, which is not enough, and at 52 after 23.
  const Case cases[] = {
      {"full blocks count 5: before the 10th of twelve", Block::full, 12, false, 10},
      {"without a title the company line counts: 6 each, before the 9th", Block::full_without_title,
       10, false, 9},
      {"name only counts 2: before the 24th", Block::name_only, 24, false, 24},
      {"the test comes before an empty entry too", Block::full, 9, true, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PersonFixture> people;
    std::vector<std::string> blocks;
    for (int i = 1; i <= c.people; ++i) {
      // The leading zero keeps the names at the same length, from NAME01 to NAME24.
      const std::string last = "NAME" + std::string(i < 10 ? "0" : "") + std::to_string(i);
      PersonFixture person = named("JOHN", last);
      std::string block = name_line(last, "JOHN");
      if (c.block != Block::name_only) {
        const bool titled = c.block == Block::full;
        // An empty title makes the company line count, which raises the block from 5 to 6 although
        // it prints the same number of lines.
        person.title = titled ? "MANAGER" : "";
        person.company = "ACME";
        person.address_1 = "1 MAIN ST";
        person.address_2 = "SPRINGFIELD";
        person.work_phone = "5551234";
        person.home_phone = "5552345";
        person.fax = "5553456";
        block +=
            line(spaces(9) + (titled ? "MANAGER, " : "") + "ACME" + spaces(16)) +
            line(spaces(9) + "1 MAIN ST   SPRINGFIELD" + spaces(24)) +
            line(spaces(9) + "WORK PHONE: 555-1234   " + spaces(7) + "HOME PHONE: 555-2345   ") +
            line(spaces(9) + "FAX:        555-3456   ");
      }
      people.push_back(person);
      blocks.push_back(block + rule);
    }
    std::string entries;
    for (int i = 1; i <= c.people; ++i) entries += testing::index_entry(i);
    if (c.empty_entry_after) entries += testing::empty_index_entry();

    Session session;
    put_book(session, people, {});
    // The entries replace the index that put_book wrote, so that an empty one can follow the
    // people.
    session.put_file("ZEMSORT.FIL", entries);
    print(session, {"\r", "\r"});

    std::string expected = header(1);
    for (int i = 1; i <= c.people; ++i) {
      if (i == c.header_before) expected += header(2);
      expected += blocks[static_cast<std::size_t>(i - 1)];
    }
    // In the last case the second header belongs to position 10, the empty entry after nine
    // people. It is therefore printed with nobody below it, just before the closing mark.
    if (c.header_before > c.people) expected += header(2);
    EXPECT_BYTES(session.printer(), expected + end_mark);
  }
}

TEST(PrintListing, FromTheMainMenuTheListingEndsWithARestart) {
  Session session;
  put_book(session, {named("ANN", "ADAMS")}, {1});
  // F4 opens the listing and two Enters answer its prompts. The fourth key reaches the main menu
  // after the restart and leaves the program, which is why the run ends handed over.
  const RunResult result =
      testing::run_adrs(session, {std::string(console::key::f4), "\r", "\r", "\r"});
  // The first page is 1 although the main menu set the number to 0, because run_print starts it
  // afresh.
  EXPECT_BYTES(session.printer(), header(1) + name_line("ADAMS", "ANN") + rule + end_mark);
  EXPECT_TRUE(result.handed_over);
}

}  // namespace
}  // namespace adrs
