// Line entry: the editing keys, the item parsing with "Redo from start", the echo on the screen
// and the limits.
#include "console/line_entry.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/error.h"
#include "console/keys.h"
#include "console/testing/session.h"

namespace console {
namespace {

using testing::Keys;

std::string k(std::string_view extended_key) {
  // Copies by the view's length, so a zero byte within a key would not cut it short.
  return std::string(extended_key);
}
std::string ctrl(char letter) {
  // The same arithmetic as the editor's: 'K' gives 11.
  return std::string(1, static_cast<char>(letter - 'A' + 1));
}

class LineEntry : public testing::LayerFixture {
 protected:
  std::string line_after(const Keys& keys) {
    // The keys are queued before the entry starts, and the empty prompt puts the line right at the
    // cursor.
    type(keys);
    return input_line("");
  }
};

TEST_F(LineEntry, EditingKeys) {
  struct Case {
    const char* name;
    Keys keys;
    std::string result;
  };
  // Some keys are split into two strings for the compiler's sake: in "\x1b" followed directly by
  // "d" the d would be read as a further hexadecimal digit. "Xwo" in the word cases comes from
  // overwriting the "t" that the cursor stands on.
  const std::vector<Case> cases = {
      {"typing", {"abc\r"}, "abc"},
      {"overwrite after Home", {"abc", k(key::home), "X\r"}, "Xbc"},
      {"insert after Ins", {"abc", k(key::home), k(key::ins), "X\r"}, "Xabc"},
      {"Ctrl+R toggles insert", {"abc", ctrl('K'), ctrl('R'), "XY\r"}, "XYabc"},
      {"Left ends insert mode",
       {"abc", k(key::home), k(key::ins), k(key::right), k(key::left), "X\r"},
       "Xbc"},
      {"insert survives Del", {"abcd", k(key::home), k(key::ins), k(key::del), "X\r"}, "Xbcd"},
      {"insert survives Backspace", {"abcd", k(key::home), k(key::ins), "X\bY\r"}, "Yabcd"},
      {"Backspace deletes left", {"abc\b\r"}, "ab"},
      {"Backspace at the start deletes under the cursor", {"abc", k(key::home), "\b\r"}, "bc"},
      {"Backspace on an empty line", {"\b\r"}, ""},
      {"Del deletes at the position", {"abc", k(key::left), k(key::left), k(key::del), "\r"}, "ac"},
      {"Del at the end does nothing", {"abc", k(key::del), "\r"}, "abc"},
      {"Right at the end appends a space", {"ab", k(key::right), "c\r"}, "ab c"},
      {"Esc erases the line", {"abc\x1b", "d\r"}, "d"},
      {"Ctrl+U erases the line", {"abc", ctrl('U'), "d\r"}, "d"},
      {"End after Home", {"abc", k(key::home), k(key::end), "d\r"}, "abcd"},
      {"Ctrl+N is End", {"abc", ctrl('K'), ctrl('N'), "d\r"}, "abcd"},
      {"Ctrl+Left to the previous word", {"one two", k(key::ctrl_left), "X\r"}, "one Xwo"},
      {"Ctrl+B twice", {"one two", ctrl('B'), ctrl('B'), "X\r"}, "Xne two"},
      {"Ctrl+Right to the next word",
       {"one two", k(key::home), k(key::ctrl_right), "X\r"},
       "one Xwo"},
      {"Ctrl+End deletes to the end",
       {"abcdef", k(key::home), k(key::right), k(key::ctrl_end), "\r"},
       "a"},
      {"Ctrl+E deletes to the end", {"abc", k(key::left), ctrl('E'), "\r"}, "ab"},
      {"Tab fills to a multiple of 8", {"ab\tc\r"}, "ab      c"},
      {"storable control characters", {ctrl('A'), ctrl('Z'), "\r"}, "\x01\x1a"},
      {"bell keys change nothing", {"ab", k(key::up), k(key::page_down), ctrl('G'), "\r"}, "ab"},
      {"F11 and Ctrl+J change nothing", {"ab", k(key::f11), "\n", "\r"}, "ab"},
      {"empty soft keys type nothing", {"ab", k(key::f5), "\r"}, "ab"},
      {"bytes above 127 are typed", {"\x82\xe1\r"}, "\x82\xe1"},
  };
  for (const Case& c : cases) {
    // Each entry ends with a newline, so without this the cases would wander down the screen and
    // begin to scroll it.
    locate(1, 1);
    EXPECT_EQ(line_after(c.keys), c.result) << c.name;
  }
}

TEST_F(LineEntry, FieldParsing) {
  struct Case {
    std::string line;
    bool accepted;
    std::string item;
  };
  const std::vector<Case> cases = {
      {"  abc  ", true, "abc"},
      {"\"SMITH, JOHN\"", true, "SMITH, JOHN"},
      {"\"SMITH, JOHN\"  ", true, "SMITH, JOHN"},
      {"\"open quote, to the end", true, "open quote, to the end"},
      {"\"SMITH\" JOHN", false, ""},
      {"SMITH, JOHN", false, ""},
      {",", false, ""},
      {"", true, ""},
      {"    ", true, ""},
      {"a\t", true, "a\t"},
      {"\t x y ", true, "x y"},
      {"CaSe", true, "CaSe"},
  };
  for (const Case& c : cases) {
    std::string item;
    EXPECT_EQ(parse_field(c.line, item), c.accepted) << "[" << c.line << "]";
    // A refused line leaves no meaningful item, so it is compared only after acceptance.
    if (c.accepted) {
      EXPECT_EQ(item, c.item) << "[" << c.line << "]";
    }
  }
}

TEST_F(LineEntry, RejectedFieldSaysRedoFromStartAndAsksAgain) {
  locate(3, 1);
  type({"SMITH, JOHN\r", "SMITH\r"});
  // The entry on row 3 is refused for its comma, the message takes row 4 and the second entry row
  // 5, which leaves the cursor at the start of row 6.
  EXPECT_EQ(input_field("NAME: ", newline), "SMITH");
  EXPECT_ROWS(screen(), 3, R"(
NAME: SMITH, JOHN|
Redo from start|
NAME: SMITH|
|
)");
  EXPECT_EQ(cursor_row(), 6);
  EXPECT_EQ(cursor_column(), 1);
}

TEST_F(LineEntry, InputLineKeepsBlanksCommasAndQuotes) {
  type({"  a, \"b\"  \r"});
  // The same text would be refused by input_field because of its comma.
  EXPECT_EQ(input_line("> "), "  a, \"b\"  ");
}

TEST_F(LineEntry, EchoUsesTheCurrentColoursAndBlanksRemovedCharacters) {
  set_colour(0, 3);
  locate(5, 41);
  type({"abc\b\b"});
  // Without Enter the entry is still open when the keys run out, so the screen is seen in the
  // middle of editing.
  EXPECT_THROW(input_field("", newline), ProgramEnd);  // the script ends mid-entry
  // 40 blanks stand before column 41. The two cells cleared by Backspace carry the entry's colours
  // just as the "a" does, and the cursor waits behind that at column 42.
  EXPECT_ROWS(screen(), 5, "\n                                        {c:a  }|\n",
              {{'c', testing::colour(0, 3)}});
  EXPECT_EQ(cursor_column(), 42);
}

TEST_F(LineEntry, EnterOnRow24WithNewlineScrollsAndWithStayDoesNot) {
  locate(1, 1);
  print_text("top");
  locate(24, 1);
  type({"x\r"});
  input_field("? ", stay);
  EXPECT_EQ(screen().row_text(1).substr(0, 3), "top");
  EXPECT_EQ(cursor_row(), 24);
  // Two columns of prompt and one typed character put the cursor at column 4, and "top" is still
  // on row 1.
  EXPECT_EQ(cursor_column(), 4);
  type({"y\r"});
  locate(24, 1);
  // Writes over the same row; its newline on row 24 moves the window up by one, so "top" is lost
  // and the entry is now on row 23.
  input_field("? ", newline);
  EXPECT_EQ(screen().row_text(1).substr(0, 3), "   ");
  EXPECT_EQ(screen().row_text(23).substr(0, 3), "? y");
  EXPECT_EQ(cursor_row(), 24);
}

TEST_F(LineEntry, LongLineWrapsAndScrollsTheWindow) {
  locate(24, 70);
  // From column 70 eleven characters fill the row to column 80. The twelfth needs row 25, so the
  // window scrolls: the first eleven move to row 23 and the other nine stand on row 24, with the
  // cursor at column 10.
  type({std::string(20, 'w')});
  EXPECT_THROW(input_line(""), ProgramEnd);
  EXPECT_EQ(screen().row_text(23).substr(69), std::string(11, 'w'));
  EXPECT_EQ(screen().row_text(24).substr(0, 10), std::string(9, 'w') + " ");
  EXPECT_EQ(cursor_row(), 24);
  EXPECT_EQ(cursor_column(), 10);
}

TEST_F(LineEntry, LineStopsAt255CharactersWithTheBell) {
  locate(1, 1);
  type({std::string(260, 'z') + "\r"});
  EXPECT_EQ(input_line(""), std::string(255, 'z'));
  // One bell for each refused character: 260 - 255 = 5.
  EXPECT_EQ(terminal().beeps(), 5);
}

TEST_F(LineEntry, SoftKeyStringIsTyped) {
  set_soft_key(2, "HELLO WORLD, THIS IS LONG");
  locate(1, 1);
  type({k(key::f2), "\r"});
  // A soft key keeps 15 characters: "HELLO WORLD, " is 13 and "TH" makes 15.
  EXPECT_EQ(input_line(""), "HELLO WORLD, TH");
}

TEST_F(LineEntry, RulesLetEscCancelAndKeepARefusedLineForCorrection) {
  const LineRules at_most_five{true, [](std::string_view line) { return line.size() <= 5; }};
  struct Case {
    const char* name;
    Keys keys;
    std::optional<std::string> result;
    int beeps;
  } const cases[] = {
      {"Esc cancels", {"abc\x1b"}, std::nullopt, 0},
      {"Ctrl+U still erases", {"abc", ctrl('U'), "d\r"}, "d", 0},
      {"a refused line stays for correction", {"abcdefg\r", "\b\b\r"}, "abcde", 1},
      {"Esc after a refusal", {"abcdefg\r\r", "\x1b"}, std::nullopt, 2},
  };
  for (const Case& c : cases) {
    locate(3, 1);
    type(c.keys);
    const int beeps_before = terminal().beeps();
    EXPECT_EQ(input_line("? ", at_most_five), c.result) << c.name;
    EXPECT_EQ(terminal().beeps() - beeps_before, c.beeps) << c.name;
    EXPECT_EQ(cursor_row(), 4) << c.name << ": a newline follows either way";
  }
  EXPECT_EQ(screen().row_text(3).substr(0, 10), "? abcdefg ") << "the refused line as typed";
}

TEST_F(LineEntry, CtrlCEndsWithBreak) {
  locate(1, 1);
  // Were Ctrl+C ignored, the rest would complete the line and the FAIL below would report it.
  type({"abc", ctrl('C'), "more\r"});
  try {
    input_line("");
    FAIL() << "Ctrl+C did not end the entry";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), ErrorCode::break_key);
    EXPECT_EQ(error.message(), "*Break*");
  }
}

}  // namespace
}  // namespace console
