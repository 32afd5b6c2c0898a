// The numbers a key stream can have named: the line-entry keys applied to every stretch of keys
// that ends at an Enter, and the numeric value of each resulting line and of its single item.
#include "tests/robustness/typed_numbers.h"

#include <cctype>

#include "console/keys.h"
#include "console/line_entry.h"
#include "console/text.h"

namespace zem::robustness {
namespace {

// Takes capital letters only: 'A' gives 1 and 'U' gives 21.
constexpr char ctrl(char letter) {
  return static_cast<char>(letter - 'A' + 1);
}

bool is_word_char(char ch) {
  // The cast is needed because isalnum is undefined for negative values, which bytes above 127 are
  // where char is signed.
  return std::isalnum(static_cast<unsigned char>(ch)) != 0;
}

bool is_storable_control(char ch) {
  // Control keys that apply treats as commands are left out. G, L and T are in neither place, so
  // they change nothing.
  for (char letter : {'A', 'D', 'O', 'P', 'Q', 'S', 'V', 'W', 'X', 'Y', 'Z'}) {
    if (ch == ctrl(letter)) return true;
  }
  return false;
}

// The content side of line entry: what the line holds after each key (the screen is not kept).
class LineState {
 public:
  void apply(const std::string& key) {
    // Extended keys go first, since the tests below look at the first byte alone. A scan code of 0
    // means a plain key.
    if (const unsigned char scan = console::key::scan_code(key)) return apply_extended(scan);
    const char ch = key[0];
    if (ch == console::key::esc || ch == ctrl('U') || ch == ctrl('C')) return clear();
    if (ch == console::key::backspace) return backspace();
    if (ch == console::key::tab) return tab();
    if (ch == ctrl('K')) return move_to(0);
    if (ch == ctrl('N')) return move_to(line_.size());
    if (ch == ctrl('B')) return move_to(previous_word());
    if (ch == ctrl('F')) return move_to(next_word());
    if (ch == ctrl('E')) return delete_to_end();
    if (ch == ctrl('R')) {
      insert_ = !insert_;
      return;
    }
    if (ch == ctrl('J')) {
      insert_ = false;
      return;
    }
    if (static_cast<unsigned char>(ch) >= 32 || is_storable_control(ch)) type(ch);
  }

  const std::string& line() const { return line_; }

 private:
  void apply_extended(unsigned char scan) {
    namespace key = console::key;
    const auto is = [scan](std::string_view k) { return scan == key::scan_code(k); };
    // At the start of the line the cursor stays put, but move_to still ends insert mode.
    if (is(key::left)) return move_to(pos_ > 0 ? pos_ - 1 : 0);
    if (is(key::right)) return right();
    if (is(key::home)) return move_to(0);
    if (is(key::end)) return move_to(line_.size());
    if (is(key::ctrl_left)) return move_to(previous_word());
    if (is(key::ctrl_right)) return move_to(next_word());
    if (is(key::ctrl_end)) return delete_to_end();
    if (is(key::del)) return delete_at(pos_);
    if (is(key::ins)) insert_ = !insert_;
  }

  bool type(char ch) {
    // With the cursor on the C of "AC", a B gives "AB" when overwriting and "ABC" when inserting.
    // A full line refuses only growth; overwriting still works.
    if (pos_ == line_.size() || insert_) {
      if (line_.size() >= console::max_line_length) return false;
      line_.insert(pos_, 1, ch);
    } else {
      line_[pos_] = ch;
    }
    ++pos_;
    return true;
  }

  void right() {
    insert_ = false;
    // At the end of the line this adds a space, so "12", right, "5" makes "12 5".
    if (pos_ == line_.size()) {
      if (line_.size() >= console::max_line_length) return;
      line_.push_back(' ');
    }
    ++pos_;
  }

  void tab() {
    do {
      // Goes at least one column, from 3 to 8 or from 8 to 16. It must stop when type refuses,
      // because the cursor then no longer moves and the loop might not end.
      if (!type(' ')) return;
    } while (pos_ % 8 != 0);
  }

  void backspace() {
    if (line_.empty()) return;
    // At column 0 there is nothing to the left, so the character under the cursor goes instead.
    if (pos_ == 0) return delete_at(0);
    delete_at(--pos_);
  }

  void delete_at(std::size_t at) {
    if (at < line_.size()) line_.erase(at, 1);
  }

  void delete_to_end() {
    insert_ = false;
    line_.erase(pos_);
  }

  void clear() {
    insert_ = false;
    line_.clear();
    pos_ = 0;
  }

  void move_to(std::size_t at) {
    insert_ = false;
    pos_ = at;
  }

  std::size_t previous_word() const {
    // In "AB  12" the end leads back to 4, and 4 leads back to 0.
    std::size_t at = pos_;
    while (at > 0 && !is_word_char(line_[at - 1])) --at;
    while (at > 0 && is_word_char(line_[at - 1])) --at;
    return at;
  }

  std::size_t next_word() const {
    std::size_t at = pos_;
    while (at < line_.size() && is_word_char(line_[at])) ++at;
    while (at < line_.size() && !is_word_char(line_[at])) ++at;
    return at;
  }

  std::string line_;
  // Never larger than line_.size(); the indexing in type and the erase in delete_to_end rely on
  // it.
  std::size_t pos_ = 0;
  bool insert_ = false;
};

// Only a digit or the "&" of a hexadecimal or octal number can give a value other than 0.
bool may_hold_number(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    // The size test keeps out extended keys, whose bytes could happen to equal a digit.
    if (key.size() == 1 && (std::isdigit(static_cast<unsigned char>(key[0])) || key[0] == '&')) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string edited_line(const std::vector<std::string>& keys, std::size_t first) {
  LineState state;
  for (std::size_t k = first; k < keys.size(); ++k) state.apply(keys[k]);
  return state.line();
}

void TypedNumbers::clear() {
  since_enter_.clear();
  named_.clear();
}

void TypedNumbers::add_key(const std::string& key) {
  if (key.size() == 1 && key[0] == console::key::enter) {
    // The lines must be worked out before the keys are forgotten. The Enter itself is not stored.
    add_lines_ending_here();
    since_enter_.clear();
    return;
  }
  since_enter_.push_back(key);
}

void TypedNumbers::add_lines_ending_here() {
  if (!may_hold_number(since_enter_)) return;
  // Each start needs a full replay, as an edit acts on what was typed before it. The keys 4, 2,
  // backspace, 7 give "47" from the first key and "7" from each later one, so 47 and 7 are named
  // but 42 is not. The work grows with the square of the keys since the last Enter.
  for (std::size_t first = 0; first < since_enter_.size(); ++first) {
    const std::string line = edited_line(since_enter_, first);
    named_.insert(console::whole_number(console::number_of_text(line)));
    std::string item;
    // The whole line and its single item can differ in value, so both are named; a line that
    // parse_field turns down adds only the first.
    if (console::parse_field(line, item)) {
      named_.insert(console::whole_number(console::number_of_text(item)));
    }
  }
}

}  // namespace zem::robustness
