// Text slicing at its edges, the printed form of single-precision numbers, reading numbers back
// from typed text, and numbers in a fixed-width column.
#include "console/text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

#include "console/error.h"
#include "console/testing/session.h"

namespace console {
namespace {

using testing::code;
using testing::error_of;
using testing::no_error;

// Tables of cases check the text and number conversions, mostly as an input beside its expected
// result. Rows sit at the edges where the code changes path: halves, range limits, digit limits,
// empty text and characters that end a number. Calls that must raise go through error_of, which
// turns the raised error into an int, so the expected code is kept as an int too. The conversions
// hold no state between calls, so the rows can stand in any order.
constexpr int illegal_function_call = static_cast<int>(ErrorCode::illegal_function_call);

// The rule works from the floor, which matters for negatives: -2.5 has floor -3 and rest 0.5, and
// since -3 is odd it moves up to -2, while -3.5 has the even floor -4 and stays there. Values
// outside the 64-bit range must be caught before the cast, which would otherwise be undefined.
TEST(WholeNumber, RoundsHalvesToEven) {
  struct Case {
    double value;
    std::int64_t expected;
  } cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-3.5, -4},
      {0.5, 0},
      {1.5, 2},
      {2.4999, 2},
      {2.5000001, 3},
      {-0.4, 0},
      {7, 7},
      {1e30, INT64_MAX},
      {-1e30, INT64_MIN},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(whole_number(c.value), c.expected) << c.value;
}

TEST(Slicing, GivesTheBytesWithinTheText) {
  // The explicit length keeps the zero byte and the C after it; built from the literal alone, the
  // string would end at "A".
  const std::string with_zero("A\0C", 3);
  struct Case {
    std::string result;
    std::string expected;
  } cases[] = {
      {left_text("ABC", 5), "ABC"},
      {left_text("ABC", 0), ""},
      {left_text("ABC", 2), "AB"},
      {right_text("ABC", 2), "BC"},
      {right_text("ABC", 5), "ABC"},
      {right_text("ABC", 0), ""},
      {mid_text("ABC", 4), ""},
      {mid_text("ABC", 4, 1), ""},
      {mid_text("ABCDEF", 5, 10), "EF"},
      {mid_text("ABCDEF", 2, 3), "BCD"},
      {mid_text("ABC", 1, 0), ""},
      {mid_text("ABC", 2), "BC"},
      {mid_text(with_zero, 2, 1), std::string(1, '\0')},
      {right_text(with_zero, 2), std::string("\0C", 2)},
      {char_of_code(0), std::string(1, '\0')},
      {char_of_code(201), "\xC9"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].result, cases[i].expected) << "row " << i;
  }
  // Byte C9 must come back as 201; where char is signed, a direct conversion to int would give
  // -55.
  EXPECT_EQ(char_code("\xC9X"), 201);
  EXPECT_EQ(char_code(std::string(1, '\0')), 0);
}

// Being past the end is not an error, as the rows above show for a start of 4 in "ABC"; only
// negative lengths, starts below 1, an empty text for char_code and codes outside 0-255 raise.
TEST(Slicing, ArgumentsOutsideTheirRangesAreIllegalFunctionCalls) {
  const std::function<void()> calls[] = {
      [] { left_text("ABC", -1); },   [] { right_text("ABC", -1); }, [] { mid_text("ABC", 0, 1); },
      [] { mid_text("ABC", 1, -1); }, [] { mid_text("ABC", 0); },    [] { char_code(""); },
      [] { char_of_code(-1); },       [] { char_of_code(256); },
  };
  for (std::size_t i = 0; i < std::size(calls); ++i) {
    EXPECT_EQ(error_of(calls[i]), illegal_function_call) << "row " << i;
  }
}

TEST(CompareText, OrdersByUnsignedBytesThenLength) {
  struct Case {
    std::string_view a, b;
    int expected;
  } cases[] = {
      {"A", "B", -1}, {"B", "A", 1},          {"AB", "A", 1}, {"A", "AB", -1},
      {"a", "B", 1},  {"\x80", "A", 1},       {"", "", 0},    {"SMITH", "SMITH", 0},
      {"", "A", -1},  {"SMITH ", "SMITH", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(compare_text(c.a, c.b), c.expected) << c.a << " : " << c.b;
}

TEST(TrimmedLength, CountsUpToTheLastNonSpace) {
  EXPECT_EQ(trimmed_length("AB  "), 2);
  EXPECT_EQ(trimmed_length("    "), 0);
  EXPECT_EQ(trimmed_length(""), 0);
  EXPECT_EQ(trimmed_length(" A"), 2);
  EXPECT_EQ(trimmed_length(std::string_view("A\0 ", 3)), 2);  // a zero byte is not a space
}

// Plain form needs a decimal exponent of at most 7 in size, counted after trailing zeros are
// dropped, and at most 7 places before the point. So 0.0000001 is digit 1 with exponent -7 and
// stays plain, while the larger 0.00000015 is digits 15 with exponent -8 and prints as 1.5E-07.
// 9999999.5 becomes 10000000 in single precision, which has 8 whole places and so takes the
// exponent form.
TEST(TextOfNumber, PlainAndExponentForms) {
  struct Case {
    double value;
    std::string_view expected;
  } cases[] = {
      {5, " 5"},
      {-5, "-5"},
      {0, " 0"},
      {-0.0, " 0"},
      {3, " 3"},
      {100, " 100"},
      {12.5, " 12.5"},
      {-1.5, "-1.5"},
      {0.5, " .5"},
      {0.1, " .1"},
      {0.0001, " .0001"},
      {0.0000001, " .0000001"},
      {0.00000001, " 1E-08"},
      {0.00000015, " 1.5E-07"},
      {1.0 / 3, " .3333333"},
      {2.0 / 3, " .6666667"},
      {1500000, " 1500000"},
      {1234567, " 1234567"},
      {9999999, " 9999999"},
      {-9999999, "-9999999"},
      {9999999.5, " 1E+07"},
      {10000000, " 1E+07"},
      {12345678, " 1.234568E+07"},
      {123456.25, " 123456.3"},       // half up, not to even
      {1234567.4999999, " 1234568"},  // single precision first: 1234567.5
      {1e38, " 1E+38"},
      {FLT_MAX, " 3.402823E+38"},
      {1e39, " 3.402823E+38"},
      {-1e39, "-3.402823E+38"},
      {1.401298464324817e-45, " 1.401298E-45"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of_number(c.value), c.expected) << c.value;
}

// Short whole numbers take a quick path, and the rest goes to the full reading; the rows cover
// both. Leading zeros count towards the seven-digit limit, so the long "000...1" goes the full
// way. "&18" stops at the 8, which is no octal digit, and gives 1; "-&H10" gives 0 because "&" is
// recognised only before a sign. Out-of-range values are told apart by the place of their first
// non-zero digit: 1E+39 clamps to FLT_MAX, 1E-50 becomes 0.
TEST(NumberOfText, ReadsTheFrontOfTheText) {
  struct Case {
    std::string_view text;
    float expected;
  } cases[] = {
      {"  -12.5xyz", -12.5f},
      {"1 2 3", 123},
      {" 1 2", 12},
      {"", 0},
      {"010391", 10391},
      {"ABC", 0},
      {".", 0},
      {"12AB", 12},
      {"-", 0},
      {"+", 0},
      {"--5", 0},
      {"5-", 5},
      {"+.5E-2", 0.005f},
      {"1D3", 1000},
      {"1e3", 1000},
      {"1d-2", 0.01f},
      {"5 E 2", 500},
      {"- 5", -5},
      {"\t\r\n5", 5},
      {"1.2.3", 1.2f},
      {"1E", 1},
      {"1E+", 1},
      {".E5", 0},
      {"0.1", 0.1f},
      {"0000000000000000000001", 1},
      {"123456789012345678901234567890", 1.2345679e29f},
      {"&HFFFF", 65535},
      {"&hff", 255},
      {"&H", 0},
      {"&HG", 0},
      {"&O17", 15},
      {"&o17", 15},
      {"&17", 15},
      {"&18", 1},
      {"-&H10", 0},
      {"1E+38", 1e38f},
      {"-1E+38", -1e38f},
      {"3.4028235E+38", FLT_MAX},
      {"3.4028236E+38", FLT_MAX},
      {"1E+39", FLT_MAX},
      {"-1E+39", -FLT_MAX},
      {"1E+99999999999", FLT_MAX},
      {"&HFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", FLT_MAX},
      {"1E-50", 0},
      {"1E-99999999999", 0},
      {"0E+99999", 0},
      {"-0", 0},
      {"- 00", 0},
      {"+-5", 0},
      {"9999999", 9999999},
      {"-12 34 5", -12345},
      {"16777217", 16777216},
      {"12.", 12},
      {"3-4", 3},
  };
  for (const Case& c : cases) {
    const float value = number_of_text(c.text);
    EXPECT_EQ(value, c.expected) << '"' << c.text << '"';
    // The comparison above treats -0 and 0 as equal, so the sign bit needs its own check for
    // inputs such as "-0" and "- 00".
    EXPECT_FALSE(std::signbit(value) && value == 0) << '"' << c.text << "\" gave -0";
  }
}

// The minus sign uses up a place: -99 just fills "###", while -100 needs four and is printed whole
// after "%". Rounding comes before the width check, and -0.4 becomes the integer 0, so no sign is
// left to print.
TEST(FormattedNumber, RightAlignsOrMarksOverflow) {
  struct Case {
    std::string_view format;
    double value;
    std::string_view expected;
  } cases[] = {
      {"####", 0, "   0"},    {"###", 999, "999"},    {"###", 1000, "%1000"}, {"###", 7, "  7"},
      {"###", 42, " 42"},     {"###", 1234, "%1234"}, {"###", -5, " -5"},     {"###", -99, "-99"},
      {"###", -100, "%-100"}, {"###", 2.5, "  2"},    {"###", 3.5, "  4"},    {"###", -0.4, "  0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatted_number(c.format, c.value), c.expected) << c.format << " " << c.value;
  }
  EXPECT_EQ(error_of([] { formatted_number("", 1); }), illegal_function_call);
}

}  // namespace
}  // namespace console
