// The expectation format of the screen tests: rows, glyphs, colour runs and the failure report.
#include "console/testing/session.h"

#include <gtest/gtest.h>

#include "console/console.h"

namespace console::testing {
namespace {

// The screen comparison helpers are tested here by drawing known text on the fixture's headless
// terminal and comparing rows with expected text. Successes and deliberate mismatches both matter,
// because a comparison that accepted too much would make screen tests meaningless. Failed results
// are kept as values, so their messages can be inspected without failing the test.
class Expectations : public LayerFixture {};

TEST_F(Expectations, RowsGlyphsAndColourRuns) {
  set_colour(15, 1);
  locate(2, 3);
  print_text("\xC9\xCD\xBB");
  set_colour(2, 0);
  print_text(" ok");
  EXPECT_ROWS(screen(), 1, R"(
|
  {b:╔═╗}{g: ok}|
)",
              {{'b', colour(15, 1)}, {'g', colour(2, 0)}});
}

TEST_F(Expectations, MismatchReportsBothRows) {
  locate(1, 1);
  print_text("actual");
  const auto result = rows_match(screen(), 1, "\nexpected|\n");
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("actual"), std::string::npos);
  EXPECT_NE(std::string(result.message()).find("expected"), std::string::npos);
  const auto colours = rows_match(screen(), 1, "\n{x:actual}|\n", {{'x', colour(0, 7)}});
  EXPECT_FALSE(colours);
}

TEST_F(Expectations, CursorMarkAndRepeatedRows) {
  locate(3, 1);
  print_text("AB^C");
  // Column 3 holds the drawn caret, so the row needs both marks: a bare "^" for the cursor, then
  // an escaped one for the cell.
  locate(3, 3);
  struct Case {
    const char* name;
    const char* rows;  // from row 1
    bool matches;
  };
  const Case cases[] = {
      {"mark before the cell", R"(|*2
AB^\^C|
|*22)",
       true},
      {"no mark checks no cursor", "|*2\nAB\\^C|\n", true},
      {"mark a cell off", "|*2\nA^B\\^C|\n", false},
      {"mark on another row", "|\n^|\nAB\\^C|\n", false},
      {"two marks", "|*2\nAB^\\^C^|\n", false},
      {"repeat covers the rows", "|*3\n", false},
      {"repeat past the last row", "|*26\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<bool>(rows_match(screen(), 1, c.rows)), c.matches) << c.name;
  }
}

TEST_F(Expectations, DumpMarksTheCursorAndReadsBack) {
  locate(1, 75);
  print_text("12345^");
  // Six characters from column 75 end at column 80, so the wrap is pending and the cursor mark
  // lands after the last cell, just before the "|".
  EXPECT_EQ(dump(screen(), 1, 1), std::string(74, ' ') + "12345\\^^|\n");
  EXPECT_TRUE(rows_match(screen(), 1, "\n" + dump(screen())));
}

TEST_F(Expectations, BytesReportTheFirstDifference) {
  const auto result = bytes_match("ABCD", "ABXD");
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("offset 2"), std::string::npos);
  EXPECT_TRUE(bytes_match("same", "same"));
}

}  // namespace
}  // namespace console::testing
