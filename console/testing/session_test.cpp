// The expectation format of the screen tests: rows, glyphs, colour runs and the failure report.
#include "console/testing/session.h"

#include <gtest/gtest.h>

#include "console/console.h"

namespace console::testing {
namespace {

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

TEST_F(Expectations, BytesReportTheFirstDifference) {
  const auto result = bytes_match("ABCD", "ABXD");
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("offset 2"), std::string::npos);
  EXPECT_TRUE(bytes_match("same", "same"));
}

}  // namespace
}  // namespace console::testing
