// The key sequences of each terminal: its own forms of the plain keys, and the modifiers 2-8
// (1 + Shift 1, Alt 2, Ctrl 4) in xterm's form or in rxvt's.
#include "tests/e2e/terminal_keys.h"

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "tests/e2e/shell.h"

namespace zem::e2e {
namespace {

// A cursor, editing or function key: its PC codes, the form xterm sends it in with a modifier (%d),
// and rxvt's base form, a letter for the arrows or the number before the last byte.
struct Key {
  const char* codes;
  const char* xterm_modified;
  char rxvt_letter;
  int rxvt_number;
};

const Key modifiable_keys[] = {
    {"00 48", "\x1b[1;%dA", 'A', 0}, {"00 50", "\x1b[1;%dB", 'B', 0},
    {"00 4D", "\x1b[1;%dC", 'C', 0}, {"00 4B", "\x1b[1;%dD", 'D', 0},
    {"00 47", "\x1b[1;%dH", 0, 7},   {"00 4F", "\x1b[1;%dF", 0, 8},
    {"00 49", "\x1b[5;%d~", 0, 5},   {"00 51", "\x1b[6;%d~", 0, 6},
    {"00 52", "\x1b[2;%d~", 0, 2},   {"00 53", "\x1b[3;%d~", 0, 3},
    {"00 3B", "\x1b[1;%dP", 0, 11},  {"00 3C", "\x1b[1;%dQ", 0, 12},
    {"00 3D", "\x1b[1;%dR", 0, 13},  {"00 3E", "\x1b[1;%dS", 0, 14},
    {"00 3F", "\x1b[15;%d~", 0, 15}, {"00 40", "\x1b[17;%d~", 0, 17},
    {"00 41", "\x1b[18;%d~", 0, 18}, {"00 42", "\x1b[19;%d~", 0, 19},
    {"00 43", "\x1b[20;%d~", 0, 20}, {"00 44", "\x1b[21;%d~", 0, 21},
    {"00 85", "\x1b[23;%d~", 0, 23}, {"00 86", "\x1b[24;%d~", 0, 24},
};

constexpr int ctrl_only = 5;

// What the programs receive for a key with a modifier: Ctrl+Left, Ctrl+Right and Ctrl+End of the
// line entry, nothing for every other combination.
std::string modified_codes(const Key& key, int modifier) {
  if (modifier != ctrl_only) return "";
  const std::string codes = key.codes;
  if (codes == "00 4B") return "00 73";
  if (codes == "00 4D") return "00 74";
  if (codes == "00 4F") return "00 75";
  return "";
}

std::string xterm_form(const Key& key, int modifier) {
  char bytes[16];
  std::snprintf(bytes, sizeof bytes, key.xterm_modified, modifier);
  return bytes;
}

// rxvt: a last byte $ (Shift), ^ (Ctrl) or @ (both) on the numbered keys, lower-case arrows after
// Esc [ for Shift and after Esc O for Ctrl, an Esc in front for Alt. It has no Ctrl+Shift arrows.
std::optional<std::string> rxvt_form(const Key& key, int modifier) {
  const int bits = modifier - 1;
  const bool shift = (bits & 1) != 0, alt = (bits & 2) != 0, ctrl = (bits & 4) != 0;
  std::string form;
  if (key.rxvt_letter != 0) {
    if (shift && ctrl) return std::nullopt;
    const char lower = static_cast<char>(key.rxvt_letter - 'A' + 'a');
    form = shift  ? std::string("\x1b[") + lower
           : ctrl ? std::string("\x1bO") + lower
                  : std::string("\x1b[") + key.rxvt_letter;
  } else {
    const char last = shift && ctrl ? '@' : ctrl ? '^' : shift ? '$' : '~';
    form = "\x1b[" + std::to_string(key.rxvt_number) + last;
  }
  return alt ? "\x1b" + form : form;
}

// The form a terminal sends a key in with a modifier, in rxvt's way or in xterm's.
std::optional<std::string> modified_form(const Key& key, int modifier, bool rxvt) {
  return rxvt ? rxvt_form(key, modifier) : xterm_form(key, modifier);
}

const Key& key_with_codes(std::string_view codes) {
  for (const Key& key : modifiable_keys) {
    if (key.codes == codes) return key;
  }
  throw std::logic_error("no key with the codes " + std::string(codes));
}

std::vector<SentKey> modified_keys(bool rxvt) {
  std::vector<SentKey> keys;
  for (const Key& key : modifiable_keys) {
    for (int modifier = 2; modifier <= 8; ++modifier) {
      if (const auto form = modified_form(key, modifier, rxvt))
        keys.push_back({*form, modified_codes(key, modifier)});
    }
  }
  return keys;
}

// The plain keys that xterm, tmux, rxvt and the Linux console send alike.
std::vector<SentKey> common_plain_keys() {
  return {
      {"\x1b[A", "00 48"},   {"\x1b[B", "00 50"},   {"\x1b[C", "00 4D"},   {"\x1b[D", "00 4B"},
      {"\x1b[5~", "00 49"},  {"\x1b[6~", "00 51"},  {"\x1b[2~", "00 52"},  {"\x1b[3~", "00 53"},
      {"\x1b[17~", "00 40"}, {"\x1b[18~", "00 41"}, {"\x1b[19~", "00 42"}, {"\x1b[20~", "00 43"},
      {"\x1b[21~", "00 44"}, {"\x1b[23~", "00 85"}, {"\x1b[24~", "00 86"}, {"\x1b[Z", "00 0F"},
  };
}

std::vector<SentKey> plus(std::vector<SentKey> keys, const std::vector<SentKey>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

// The cursor keys and F1-F5 of xterm and tmux, in normal and in application mode.
std::vector<SentKey> xterm_cursor_and_f1_to_f5() {
  return {
      {"\x1bOA", "00 48"}, {"\x1bOB", "00 50"}, {"\x1bOC", "00 4D"},
      {"\x1bOD", "00 4B"}, {"\x1bOP", "00 3B"}, {"\x1bOQ", "00 3C"},
      {"\x1bOR", "00 3D"}, {"\x1bOS", "00 3E"}, {"\x1b[15~", "00 3F"},
  };
}

// A terminal: its own forms of a few plain keys, and its modifiers in rxvt's way or in xterm's.
TerminalKeys terminal(const char* name, const char* term, const char* f1, const char* home,
                      const std::vector<SentKey>& own_keys, bool rxvt) {
  const auto modified = [rxvt](const char* codes, int modifier) {
    return *modified_form(key_with_codes(codes), modifier, rxvt);
  };
  constexpr int shift = 2;
  return {.name = name,
          .term = term,
          .f1 = f1,
          .home = home,
          .page_up = "\x1b[5~",
          .ctrl_left = modified("00 4B", ctrl_only),
          .ctrl_right = modified("00 4D", ctrl_only),
          .ctrl_end = modified("00 4F", ctrl_only),
          .shift_right = modified("00 4D", shift),
          .shift_f5 = modified("00 3F", shift),
          .keys = plus(plus(common_plain_keys(), own_keys), modified_keys(rxvt))};
}

TerminalKeys tmux_keys(const char* term) {
  return terminal("tmux", term, "\x1bOP", "\x1b[1~",
                  plus(xterm_cursor_and_f1_to_f5(), {{"\x1b[1~", "00 47"}, {"\x1b[4~", "00 4F"}}),
                  false);
}

TerminalKeys xterm_keys() {
  return terminal(
      "xterm", "xterm-256color", "\x1bOP", "\x1b[H",
      plus(xterm_cursor_and_f1_to_f5(),
           {{"\x1b[H", "00 47"}, {"\x1b[F", "00 4F"}, {"\x1bOH", "00 47"}, {"\x1bOF", "00 4F"}}),
      false);
}

// The Linux console sends no modifiers of its own; under its type the xterm forms of a terminal
// program that calls itself linux are read.
TerminalKeys linux_keys() {
  return terminal("the Linux console", "linux", "\x1b[[A", "\x1b[1~",
                  {{"\x1b[1~", "00 47"},
                   {"\x1b[4~", "00 4F"},
                   {"\x1b[[A", "00 3B"},
                   {"\x1b[[B", "00 3C"},
                   {"\x1b[[C", "00 3D"},
                   {"\x1b[[D", "00 3E"},
                   {"\x1b[[E", "00 3F"}},
                  false);
}

TerminalKeys rxvt_keys() {
  return terminal("rxvt", "rxvt-unicode", "\x1b[11~", "\x1b[7~",
                  {
                      {"\x1b[7~", "00 47"},
                      {"\x1b[8~", "00 4F"},
                      {"\x1b[11~", "00 3B"},
                      {"\x1b[12~", "00 3C"},
                      {"\x1b[13~", "00 3D"},
                      {"\x1b[14~", "00 3E"},
                      {"\x1b[15~", "00 3F"},
                      {"\x1b[25~", ""},  // Shift+F3, rxvt's F13
                      {"\x1b[28~", ""},  // Shift+F5, rxvt's F15
                  },
                  true);
}

bool terminal_type_known(const std::string& term) {
  return shell("infocmp " + term + " > /dev/null 2>&1").status == 0;
}

}  // namespace

std::vector<TerminalKeys> known_terminals() {
  std::vector<TerminalKeys> terminals = {
      tmux_keys("screen"),
      tmux_keys("screen-256color"),
      tmux_keys("xterm-256color"),
      xterm_keys(),
      rxvt_keys(),
      linux_keys(),
  };
  std::erase_if(terminals,
                [](const TerminalKeys& terminal) { return !terminal_type_known(terminal.term); });
  return terminals;
}

std::string ignored_keys(const std::vector<SentKey>& keys) {
  std::string bytes;
  for (const SentKey& key : keys) {
    if (key.codes.empty()) bytes += key.bytes;
  }
  return bytes;
}

}  // namespace zem::e2e
