// The escape sequences of xterm, tmux and screen, rxvt and the Linux console: each form of each
// key, every modifier 2-8 on each modified key, sequences still coming in, cut short or broken,
// and the Esc and Alt keys around them.
#include "console/key_sequence.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/keys.h"

namespace console {
namespace {

constexpr char esc = '\x1b';

std::string k(std::string_view key) {
  return std::string(key);
}

std::string alt(int scan_code) {
  return {'\0', static_cast<char>(scan_code)};
}

// Shows bytes with Esc as "^[" so that a failing row names its sequence readably.
std::string readable(std::string_view bytes) {
  std::string text;
  for (const char ch : bytes) {
    if (ch == esc) {
      text += "^[";
    } else if (static_cast<unsigned char>(ch) < 32) {
      text += "^" + std::string(1, static_cast<char>(ch + 64));
    } else {
      text += ch;
    }
  }
  return text;
}

struct Case {
  std::string bytes;
  std::string key;  // empty: an ignored key
};

// Each case is one whole sequence: decoded as its key with all its bytes taken, and every shorter
// start of it waits for more.
void expect_whole_sequences(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(readable(c.bytes));
    const KeySequence decoded = decode_key_sequence(c.bytes, true);
    EXPECT_EQ(decoded.length, c.bytes.size());
    EXPECT_EQ(readable(decoded.key), readable(c.key));
    for (std::size_t size = 1; size < c.bytes.size(); ++size)
      EXPECT_EQ(decode_key_sequence(c.bytes.substr(0, size), true).length, 0u) << size;
  }
}

TEST(KeySequence, EachTerminalsUnmodifiedKeys) {
  expect_whole_sequences({
      // xterm, cursor keys in normal and in application mode
      {"\x1b[A", k(key::up)},
      {"\x1b[B", k(key::down)},
      {"\x1b[C", k(key::right)},
      {"\x1b[D", k(key::left)},
      {"\x1bOA", k(key::up)},
      {"\x1bOB", k(key::down)},
      {"\x1bOC", k(key::right)},
      {"\x1bOD", k(key::left)},
      {"\x1b[H", k(key::home)},
      {"\x1b[F", k(key::end)},
      {"\x1bOH", k(key::home)},
      {"\x1bOF", k(key::end)},
      {"\x1b[2~", k(key::ins)},
      {"\x1b[3~", k(key::del)},
      {"\x1b[5~", k(key::page_up)},
      {"\x1b[6~", k(key::page_down)},
      {"\x1bOP", k(key::f1)},
      {"\x1bOQ", k(key::f2)},
      {"\x1bOR", k(key::f3)},
      {"\x1bOS", k(key::f4)},
      {"\x1b[15~", k(key::f5)},
      {"\x1b[17~", k(key::f6)},
      {"\x1b[18~", k(key::f7)},
      {"\x1b[19~", k(key::f8)},
      {"\x1b[20~", k(key::f9)},
      {"\x1b[21~", k(key::f10)},
      {"\x1b[23~", k(key::f11)},
      {"\x1b[24~", k(key::f12)},
      {"\x1b[Z", k(key::shift_tab)},
      // tmux, screen and the Linux console: Home and End as 1~ and 4~
      {"\x1b[1~", k(key::home)},
      {"\x1b[4~", k(key::end)},
      // rxvt: Home and End as 7~ and 8~, F1-F4 as 11~ to 14~
      {"\x1b[7~", k(key::home)},
      {"\x1b[8~", k(key::end)},
      {"\x1b[11~", k(key::f1)},
      {"\x1b[12~", k(key::f2)},
      {"\x1b[13~", k(key::f3)},
      {"\x1b[14~", k(key::f4)},
      // the Linux console's F1-F5
      {"\x1b[[A", k(key::f1)},
      {"\x1b[[B", k(key::f2)},
      {"\x1b[[C", k(key::f3)},
      {"\x1b[[D", k(key::f4)},
      {"\x1b[[E", k(key::f5)},
      // the keypad in application mode
      {"\x1bOM", "\r"},
      {"\x1bOp", "0"},
      {"\x1bOx", "8"},
      {"\x1bOy", "9"},
      {"\x1bOj", "*"},
      {"\x1bOo", "/"},
      {"\x1bOX", "="},
  });
}

// The xterm form of each key that a terminal sends with a modifier, as printf text for the number.
struct ModifiedForm {
  const char* format;
  std::string_view key;
};

std::string with_number(const char* format, int modifier) {
  char text[16];
  std::snprintf(text, sizeof text, format, modifier);
  return text;
}

// What the line entry knows of a modified key: Ctrl+Left, Ctrl+Right and Ctrl+End; nothing else.
std::string expected_key(std::string_view key, int modifier) {
  if (modifier != 5) return "";
  if (key == key::left) return k(key::ctrl_left);
  if (key == key::right) return k(key::ctrl_right);
  if (key == key::end) return k(key::ctrl_end);
  return "";
}

TEST(KeySequence, ModifiersTwoToEightOnEveryKey) {
  const ModifiedForm forms[] = {
      {"\x1b[1;%dA", key::up},   {"\x1b[1;%dB", key::down},    {"\x1b[1;%dC", key::right},
      {"\x1b[1;%dD", key::left}, {"\x1b[1;%dH", key::home},    {"\x1b[1;%dF", key::end},
      {"\x1b[1;%d~", key::home}, {"\x1b[4;%d~", key::end},     {"\x1b[7;%d~", key::home},
      {"\x1b[8;%d~", key::end},  {"\x1b[5;%d~", key::page_up}, {"\x1b[6;%d~", key::page_down},
      {"\x1b[2;%d~", key::ins},  {"\x1b[3;%d~", key::del},     {"\x1b[1;%dP", key::f1},
      {"\x1b[1;%dQ", key::f2},   {"\x1b[1;%dR", key::f3},      {"\x1b[1;%dS", key::f4},
      {"\x1b[15;%d~", key::f5},  {"\x1b[17;%d~", key::f6},     {"\x1b[18;%d~", key::f7},
      {"\x1b[19;%d~", key::f8},  {"\x1b[20;%d~", key::f9},     {"\x1b[21;%d~", key::f10},
      {"\x1b[23;%d~", key::f11}, {"\x1b[24;%d~", key::f12},    {"\x1bO%dA", key::up},
      {"\x1bO%dD", key::left},   {"\x1bO%dP", key::f1},        {"\x1b[%dC", key::right},
  };
  std::vector<Case> cases;
  for (const ModifiedForm& form : forms) {
    for (int modifier = 2; modifier <= 8; ++modifier)
      cases.push_back({with_number(form.format, modifier), expected_key(form.key, modifier)});
    cases.push_back({with_number(form.format, 1), k(form.key)});
  }
  expect_whole_sequences(cases);
}

TEST(KeySequence, RxvtModifiers) {
  expect_whole_sequences({
      {"\x1b[a", ""},  // Shift+Up
      {"\x1b[c", ""},  // Shift+Right
      {"\x1bOa", ""},  // Ctrl+Up
      {"\x1bOc", k(key::ctrl_right)},
      {"\x1bOd", k(key::ctrl_left)},
      {"\x1b[8^", k(key::ctrl_end)},
      {"\x1b[8$", ""},  // Shift+End
      {"\x1b[8@", ""},  // Ctrl+Shift+End
      {"\x1b[7^", ""},  // Ctrl+Home
      {"\x1b[3$", ""},  // Shift+Del
      {"\x1b[11^", ""},
      {"\x1b[24$", ""},
      {"\x1b\x1b[D", ""},  // Alt+Left
      {"\x1b\x1bOd", ""},  // Alt+Ctrl+Left
      {"\x1b\x1b[15~", ""},
  });
}

TEST(KeySequence, SequencesOfNoKeyAreReadWholeAndIgnored) {
  expect_whole_sequences({
      {"\x1b[E", ""},       // the keypad's middle key
      {"\x1b[25~", ""},     // F13
      {"\x1b[99~", ""},     // a number of no key
      {"\x1b[1;2;3A", ""},  // three numbers
      {"\x1b[?1;2c", ""},   // a private parameter
      {"\x1b[97;5u", ""},   // a key in the CSI u form
      {"\x1b[I", ""},       // focus in
      {"\x1b[1 q", ""},     // an intermediate byte
      {"\x1b[[Z", ""},      // past the Linux console's F5
      {"\x1b[2Z", ""},      // Shift+Tab with a number
      {"\x1b[5a", ""},      // an rxvt arrow with a number
      {"\x1bO5M", ""},      // the keypad's Enter with a number
  });
}

TEST(KeySequence, TheInputAfterTheKeyIsLeftForTheNextKey) {
  EXPECT_EQ(decode_key_sequence("\x1b[Dabc", true).length, 3u);
  EXPECT_EQ(decode_key_sequence("\x1b[1;5D\x1b[A", true).length, 6u);
  EXPECT_EQ(decode_key_sequence("\x1b[[Ax", true).length, 4u);
}

TEST(KeySequence, EscAndAltKeys) {
  struct Row {
    const char* name;
    std::string bytes;
    bool more_may_follow;
    std::size_t length;
    std::string key;
  };
  const Row rows[] = {
      {"a lone Esc waits", "\x1b", true, 0, ""},
      {"a lone Esc after the wait", "\x1b", false, 1, "\x1b"},
      {"Esc and a letter is Alt", "\x1bj", true, 2, alt(36)},
      {"Esc and a capital is Alt", "\x1bQ", true, 2, alt(16)},
      {"Esc and a digit is Alt",
       "\x1b"
       "5",
       true, 2, alt(124)},
      {"Esc and 0",
       "\x1b"
       "0",
       true, 2, alt(129)},
      {"Esc and a space is Esc, then the space", "\x1b ", true, 1, "\x1b"},
      {"Esc and Enter is Esc, then Enter", "\x1b\r", true, 1, "\x1b"},
      {"Esc and a bracket waits", "\x1b[", true, 0, ""},
      {"Esc and a bracket after the wait", "\x1b[", false, 2, ""},
      {"Esc O waits", "\x1bO", true, 0, ""},
      {"Esc O after the wait is Alt+O", "\x1bO", false, 2, alt(24)},
      {"Esc O and Enter is Alt+O, then Enter", "\x1bO\r", true, 2, alt(24)},
      {"Esc O and Esc is Alt+O, then Esc", "\x1bO\x1b", true, 2, alt(24)},
      {"Esc Esc waits", "\x1b\x1b", true, 0, ""},
      {"Esc Esc after the wait is Esc, then Esc", "\x1b\x1b", false, 1, "\x1b"},
      {"Esc Esc and a letter is Esc, then Alt", "\x1b\x1bx", true, 1, "\x1b"},
      {"Esc Esc [ after the wait", "\x1b\x1b[", false, 3, ""},
      {"a cut sequence after the wait", "\x1b[1;5", false, 5, ""},
      {"a cut SS3 sequence after the wait", "\x1bO5", false, 3, ""},
      {"a cut Linux key after the wait", "\x1b[[", false, 3, ""},
      {"a control character breaks a sequence", "\x1b[1;\x03", true, 4, ""},
      {"Esc breaks a sequence", "\x1b[1\x1b[A", true, 3, ""},
      {"Esc breaks a Linux key", "\x1b[[\x1b", true, 3, ""},
      {"a runaway sequence", "\x1b[" + std::string(40, '1'), true, 32, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const KeySequence decoded = decode_key_sequence(row.bytes, row.more_may_follow);
    EXPECT_EQ(decoded.length, row.length);
    EXPECT_EQ(readable(decoded.key), readable(row.key));
  }
}

}  // namespace
}  // namespace console
