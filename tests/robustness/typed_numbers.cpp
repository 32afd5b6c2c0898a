// The numbers a key stream can have named: every stretch of keys that ends at an Enter edited as
// line entry edits it, and the numeric value of each resulting line and of its single item.
#include "tests/robustness/typed_numbers.h"

#include <cctype>

#include "console/keys.h"
#include "console/line_entry.h"
#include "console/text.h"

namespace zem::robustness {
namespace {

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
  console::LineEdit edit;
  for (std::size_t k = first; k < keys.size(); ++k) edit.apply(keys[k]);
  return edit.line();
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
