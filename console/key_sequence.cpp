// Escape sequences of the terminals' keys turned into PC key texts: the grammar of CSI and SS3
// sequences, the key of each final byte or number, and what a modifier makes of the key.
#include "console/key_sequence.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "console/keys.h"

namespace console {
namespace {

constexpr char esc = key::esc;
// Longer than any key's sequence; input running on past it is no key.
constexpr std::size_t longest_sequence = 32;

// The xterm modifier numbers: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8.
constexpr int no_modifier = 1;
constexpr int shift = 2;
constexpr int ctrl = 5;
constexpr int ctrl_shift = 6;

KeySequence ignored(std::size_t length) {
  return {length, ""};
}

KeySequence key_of(std::size_t length, std::string_view key) {
  return {length, std::string(key)};
}

// The PC scan code of Alt with a letter (the rows Q-P, A-L and Z-M of the keyboard) or a digit
// (Alt+1 to Alt+9 are 120-128, Alt+0 is 129), or 0.
int alt_scan_code(char ch) {
  constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr int first_code[] = {16, 30, 44};
  if (ch >= '1' && ch <= '9') return 120 + (ch - '1');
  if (ch == '0') return 129;
  const char lower = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
  for (int row = 0; row < 3; ++row) {
    if (const auto at = rows[row].find(lower); at != std::string_view::npos && lower != '\0')
      return first_code[row] + static_cast<int>(at);
  }
  return 0;
}

std::string extended_key(int scan_code) {
  return {'\0', static_cast<char>(scan_code)};
}

// The numbers of a parameter text such as "1;5" (an empty one is 0, the default); none when the
// text holds anything but digits and semicolons.
std::optional<std::vector<int>> parameters_of(std::string_view text) {
  std::vector<int> numbers{0};
  for (const char ch : text) {
    if (ch == ';') {
      numbers.push_back(0);
    } else if (ch >= '0' && ch <= '9') {
      numbers.back() = std::min(numbers.back() * 10 + (ch - '0'), 9999);
    } else {
      return std::nullopt;
    }
  }
  return numbers;
}

// The key with a modifier: the key itself unmodified, the Ctrl keys of the line entry, and no key
// (ignored) for every other combination.
std::string_view with_modifier(std::string_view key, int modifier) {
  if (modifier == no_modifier) return key;
  if (modifier != ctrl) return {};
  if (key == key::left) return key::ctrl_left;
  if (key == key::right) return key::ctrl_right;
  if (key == key::end) return key::ctrl_end;
  return {};
}

// The key of a sequence ending in a letter: the cursor keys, Home, End and F1-F4.
std::string_view letter_key(char final_byte) {
  switch (final_byte) {
    case 'A':
      return key::up;
    case 'B':
      return key::down;
    case 'C':
      return key::right;
    case 'D':
      return key::left;
    case 'H':
      return key::home;
    case 'F':
      return key::end;
    case 'P':
      return key::f1;
    case 'Q':
      return key::f2;
    case 'R':
      return key::f3;
    case 'S':
      return key::f4;
    default:
      return {};
  }
}

// The key of a numbered sequence (Esc [ n ~): Home and End in both the 1/4 and the 7/8 form.
std::string_view numbered_key(int number) {
  static constexpr std::string_view keys[] = {
      {},        key::home, key::ins, key::del, key::end, key::page_up, key::page_down,
      key::home, key::end,  {},       {},       key::f1,  key::f2,      key::f3,
      key::f4,   key::f5,   {},       key::f6,  key::f7,  key::f8,      key::f9,
      key::f10,  {},        key::f11, key::f12,
  };
  return number >= 0 && number < static_cast<int>(std::size(keys)) ? keys[number] : "";
}

// The xterm modifier of a letter sequence: its second number ("1;5D"), or a lone first number
// above 1 as older terminals send it ("5D").
int letter_modifier(const std::vector<int>& numbers) {
  if (numbers.size() == 2) return std::max(numbers[1], no_modifier);
  return std::max(numbers[0], no_modifier);
}

// The keypad in its application mode: Esc O and a letter for Enter, = and * + , - . / 0-9.
std::string_view keypad_key(char final_byte) {
  if (final_byte == 'M') return "\r";
  if (final_byte == 'X') return "=";
  static constexpr std::string_view characters = "*+,-./0123456789";
  if (final_byte >= 'j' && final_byte <= 'y')
    return characters.substr(static_cast<std::size_t>(final_byte - 'j'), 1);
  return {};
}

// The rxvt arrows in lower case: a to d are Up, Down, Right, Left.
std::string_view lower_case_arrow(char final_byte) {
  if (final_byte < 'a' || final_byte > 'd') return {};
  return letter_key(static_cast<char>(final_byte - 'a' + 'A'));
}

// The key of a complete CSI sequence (Esc [ parameters final byte).
std::string_view csi_key(std::string_view parameters, char final_byte) {
  const std::optional<std::vector<int>> numbers = parameters_of(parameters);
  if (!numbers || numbers->size() > 2) return {};
  const int first = numbers->front();
  switch (final_byte) {
    case '~':
      return with_modifier(numbered_key(first), numbers->size() == 2 ? (*numbers)[1] : no_modifier);
    case '$':
    case '^':
    case '@':
      if (numbers->size() != 1) return {};
      return with_modifier(numbered_key(first), final_byte == '$'   ? shift
                                                : final_byte == '^' ? ctrl
                                                                    : ctrl_shift);
    case 'Z':
      return parameters.empty() ? key::shift_tab : "";
    default:
      break;
  }
  if (const std::string_view arrow = lower_case_arrow(final_byte); !arrow.empty())
    return parameters.empty() ? with_modifier(arrow, shift) : "";
  return with_modifier(letter_key(final_byte), letter_modifier(*numbers));
}

// The key of a complete SS3 sequence (Esc O parameters final byte).
std::string_view ss3_key(std::string_view parameters, char final_byte) {
  const std::optional<std::vector<int>> numbers = parameters_of(parameters);
  if (!numbers || numbers->size() > 2) return {};
  if (const std::string_view arrow = lower_case_arrow(final_byte); !arrow.empty())
    return parameters.empty() ? with_modifier(arrow, ctrl) : "";
  if (const std::string_view keypad = keypad_key(final_byte); !keypad.empty())
    return parameters.empty() ? keypad : "";
  return with_modifier(letter_key(final_byte), letter_modifier(*numbers));
}

// rxvt ends its Shift keys with $, which the sequence grammar counts among the intermediate bytes.
bool is_final_byte(char ch, bool csi) {
  return (ch >= 0x40 && ch <= 0x7e) || (csi && ch == '$');
}

bool is_parameter_byte(char ch) {
  return ch >= 0x20 && ch <= 0x3f;
}

// The Linux console's F1-F5: Esc [ [ and A to E.
KeySequence linux_function_key(std::string_view input, bool more_may_follow) {
  if (input.size() == 3) return more_may_follow ? KeySequence{} : ignored(3);
  const char letter = input[3];
  if (!is_final_byte(letter, false)) return ignored(3);
  static constexpr std::string_view keys[] = {key::f1, key::f2, key::f3, key::f4, key::f5};
  return letter >= 'A' && letter <= 'E' ? key_of(4, keys[letter - 'A']) : ignored(4);
}

// A sequence that begins Esc [ (CSI) or Esc O (SS3).
KeySequence control_sequence(std::string_view input, bool more_may_follow) {
  const bool csi = input[1] == '[';
  if (csi && input.size() > 2 && input[2] == '[') return linux_function_key(input, more_may_follow);
  std::size_t at = 2;
  for (; at < input.size() && at < longest_sequence; ++at) {
    const char ch = input[at];
    if (is_final_byte(ch, csi)) {
      const std::string_view parameters = input.substr(2, at - 2);
      return key_of(at + 1, csi ? csi_key(parameters, ch) : ss3_key(parameters, ch));
    }
    if (!is_parameter_byte(ch)) break;
  }
  if (at == input.size() && at < longest_sequence && more_may_follow) return {};
  // Esc O with nothing of a sequence after it is Alt+O.
  if (!csi && at == 2) return key_of(2, extended_key(alt_scan_code('O')));
  return ignored(at);
}

// Esc Esc: the Alt form of a sequence (rxvt), else the Esc key followed by whatever comes next.
KeySequence escaped_sequence(std::string_view input, bool more_may_follow) {
  if (input.size() == 2) return more_may_follow ? KeySequence{} : key_of(1, "\x1b");
  if (input[2] != '[' && input[2] != 'O') return key_of(1, "\x1b");
  const KeySequence inner = control_sequence(input.substr(1), more_may_follow);
  return inner.length == 0 ? KeySequence{} : ignored(inner.length + 1);
}

}  // namespace

KeySequence decode_key_sequence(std::string_view input, bool more_may_follow) {
  if (input.size() < 2) return more_may_follow ? KeySequence{} : key_of(1, "\x1b");
  const char second = input[1];
  if (second == '[' || second == 'O') return control_sequence(input, more_may_follow);
  if (second == esc) return escaped_sequence(input, more_may_follow);
  if (const int scan = alt_scan_code(second); scan != 0) return key_of(2, extended_key(scan));
  return key_of(1, "\x1b");
}

}  // namespace console
