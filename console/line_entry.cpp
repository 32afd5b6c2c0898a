// Line entry: one line typed and edited at the cursor, echoed by the screen's writing rules, then
// returned whole or as one parsed item.
#include "console/line_entry.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <tuple>

#include "console/console.h"
#include "console/error.h"
#include "console/keys.h"

namespace console {
namespace {

// Maps a capital letter to its control code: 'C' gives 67 - 65 + 1 = 3. Being constexpr, it can
// serve as a case label below.
constexpr char ctrl(char letter) {
  return static_cast<char>(letter - 'A' + 1);
}

bool is_word_char(char ch) {
  // isalnum is defined only for unsigned char values and EOF; without the cast a byte above 127
  // could reach it as a negative number.
  return std::isalnum(static_cast<unsigned char>(ch)) != 0;
}

bool is_storable_control(char ch) {
  switch (ch) {
    case ctrl('A'):
    case ctrl('D'):
    case ctrl('O'):
    case ctrl('P'):
    case ctrl('Q'):
    case ctrl('S'):
    case ctrl('V'):
    case ctrl('W'):
    case ctrl('X'):
    case ctrl('Y'):
    case ctrl('Z'):
      return true;
    default:
      return false;
  }
}

}  // namespace

void LineEdit::apply(const std::string& key) {
  if (const unsigned char scan = key::scan_code(key)) return apply_extended(scan);
  const char ch = key[0];
  switch (ch) {
    case key::esc:
    case ctrl('U'):
      return erase_line();
    case key::backspace:
      return backspace();
    case key::tab:
      return tab();
    case ctrl('K'):
      return move_to(0);
    case ctrl('N'):
      return move_to(line_.size());
    case ctrl('B'):
      return move_to(previous_word());
    case ctrl('F'):
      return move_to(next_word());
    case ctrl('E'):
      return delete_to_end();
    case ctrl('R'):
      insert_ = !insert_;
      return;
    case ctrl('G'):
    case ctrl('L'):
      return bell();
    case ctrl('J'):
      insert_ = false;
      return;
    case ctrl('T'):
      return;
    default:
      break;
  }
  if (static_cast<unsigned char>(ch) >= 32 || is_storable_control(ch)) type(ch);
}

void LineEdit::apply_extended(unsigned char scan) {
  const auto is = [scan](std::string_view k) { return scan == key::scan_code(k); };
  if (is(key::left)) return move_to(pos_ > 0 ? pos_ - 1 : 0);
  if (is(key::right)) return right();
  if (is(key::home)) return move_to(0);
  if (is(key::end)) return move_to(line_.size());
  if (is(key::ctrl_left)) return move_to(previous_word());
  if (is(key::ctrl_right)) return move_to(next_word());
  if (is(key::ctrl_end)) return delete_to_end();
  if (is(key::del)) return delete_at(pos_);
  if (is(key::ins)) {
    insert_ = !insert_;
    return;
  }
  if (is(key::f11) || is(key::f12)) return;
  if (scan >= key::scan_code(key::f1) && scan <= key::scan_code(key::f10)) return;
  bell();  // Up, Down, PgUp, PgDn, Shift+Tab, Alt keys
}

// Stores a typed character at the edit position; false (with the bell) when the line is full.
bool LineEdit::type(char ch) {
  if (pos_ == line_.size() || insert_) {
    if (line_.size() >= max_line_length) {
      bell();
      return false;
    }
    line_.insert(pos_, 1, ch);
  } else {
    line_[pos_] = ch;
  }
  changed(pos_, line_.size());
  ++pos_;
  return true;
}

void LineEdit::right() {
  insert_ = false;
  if (pos_ == line_.size()) {
    if (line_.size() >= max_line_length) return bell();
    line_.push_back(' ');
    changed(pos_, line_.size());
  }
  ++pos_;
}

void LineEdit::tab() {
  do {
    if (!type(' ')) return;
  } while (pos_ % 8 != 0);
}

void LineEdit::backspace() {
  if (line_.empty()) return;
  if (pos_ == 0) return delete_at(0);
  delete_at(--pos_);
}

void LineEdit::delete_at(std::size_t at) {
  if (at >= line_.size()) return;
  const std::size_t old_size = line_.size();
  line_.erase(at, 1);
  changed(at, old_size);
}

void LineEdit::delete_to_end() {
  insert_ = false;
  const std::size_t old_size = line_.size();
  line_.erase(pos_);
  changed(pos_, old_size);
}

void LineEdit::erase_line() {
  insert_ = false;
  const std::size_t old_size = line_.size();
  line_.clear();
  pos_ = 0;
  changed(0, old_size);
}

void LineEdit::move_to(std::size_t at) {
  insert_ = false;
  pos_ = at;
}

std::size_t LineEdit::previous_word() const {
  std::size_t at = pos_;
  while (at > 0 && !is_word_char(line_[at - 1])) --at;
  while (at > 0 && is_word_char(line_[at - 1])) --at;
  return at;
}

std::size_t LineEdit::next_word() const {
  std::size_t at = pos_;
  while (at < line_.size() && is_word_char(line_[at])) ++at;
  while (at < line_.size() && !is_word_char(line_[at])) ++at;
  return at;
}

void LineEdit::changed(std::size_t from, std::size_t to) {
  if (display_ != nullptr) display_->changed(from, to);
}

void LineEdit::bell() {
  if (display_ != nullptr) display_->bell();
}

namespace {

// The line being edited and where it stands on the screen.
class LineEditor : private LineEdit::Display {
 public:
  LineEditor() : screen_(mutable_screen()) {
    start_row_ = screen_.cursor_row();
    // Zero-based, so column 70 gives 69. With 80 the first character falls on column 1 of the next
    // row, as cell_of works it out.
    start_offset_ = screen_.cursor_column() - 1;  // 80 while a wrap is pending
  }

  // Reads keys until Enter on a line the rules accept, or until Esc when it cancels (none), and
  // leaves the cursor right behind the line.
  std::optional<std::string> edit(const LineRules& rules) {
    for (;;) {
      show_cursor();
      const std::string key = wait_key();
      const bool enter = key.size() == 1 && key[0] == key::enter;
      if (enter && (!rules.accepts || rules.accepts(line()))) return finish(line());
      if (enter) {
        beep();
      } else if (key.size() == 1 && key[0] == key::esc && rules.esc_cancels) {
        return finish(std::nullopt);
      } else if (key.size() == 1 && key[0] == ctrl('C')) {
        raise(ErrorCode::break_key);
      } else {
        edit_.apply(key);
      }
    }
  }

 private:
  const std::string& line() const { return edit_.line(); }

  void bell() override { beep(); }

  // Writes the line's characters from index `from` up to `to` (blanks past the line's end), so
  // cells of removed characters become spaces. A line running past row 24 scrolls the window.
  void changed(std::size_t from, std::size_t to) override {
    for (std::size_t i = from; i < to; ++i) {
      const char ch = i < line().size() ? line()[i] : ' ';
      auto [row, column] = cell_of(i);
      if (row > Screen::window_rows && start_row_ <= Screen::window_rows) {
        scroll_for(row);
        std::tie(row, column) = cell_of(i);
      }
      if (row > Screen::rows) continue;
      screen_.put(row, column, static_cast<std::uint8_t>(ch));
    }
  }

  void scroll_for(int row) {
    const int saved_row = screen_.cursor_row();
    const int saved_column = screen_.cursor_column();
    for (; row > Screen::window_rows; --row) {
      screen_.move_to(Screen::window_rows, 1);
      screen_.newline();
      // The text moved up with the window, so its first row must follow: a line begun on row 24
      // that needs row 25 now begins on row 23.
      --start_row_;
    }
    screen_.move_to(saved_row, saved_column);
  }

  std::pair<int, int> cell_of(std::size_t index) const {
    // With a start offset of 69, index 10 is column 80 and index 11 has offset 80, which is column
    // 1 of the next row.
    const std::size_t offset = start_offset_ + index;
    return {start_row_ + static_cast<int>(offset / Screen::columns),
            static_cast<int>(offset % Screen::columns) + 1};
  }

  // The cursor at an index of the line; right after a full row it waits in column 81 (a pending
  // wrap), as after any write that fills a row.
  void place_cursor(std::size_t index) {
    // Index 0 is left out because no character of this line has filled the row before it.
    if (index > 0 && (start_offset_ + index) % Screen::columns == 0) {
      auto [row, column] = cell_of(index - 1);
      screen_.move_to(std::min(row, Screen::rows), column + 1);
      return;
    }
    auto [row, column] = cell_of(index);
    screen_.move_to(std::min(row, Screen::rows), column);
  }

  void show_cursor() { place_cursor(edit_.position()); }

  std::optional<std::string> finish(std::optional<std::string> answer) {
    place_cursor(line().size());
    return answer;
  }

  Screen& screen_;
  int start_row_;
  std::size_t start_offset_;
  LineEdit edit_{this};
};

std::optional<std::string> read_line(std::string_view prompt, const LineRules& rules) {
  print_text(prompt, stay);
  return LineEditor().edit(rules);
}

bool is_blank(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n';
}

}  // namespace

bool parse_field(std::string_view line, std::string& item) {
  std::size_t i = 0;
  while (i < line.size() && is_blank(line[i])) ++i;
  if (i < line.size() && line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) {
      // An unclosed quote takes everything to the end, trailing blanks included.
      item = std::string(line.substr(i + 1));
      return true;
    }
    item = std::string(line.substr(i + 1, close - i - 1));
    for (std::size_t k = close + 1; k < line.size(); ++k) {
      // The item has already been set at this point, so callers may use it only when the result is
      // true.
      if (!is_blank(line[k])) return false;
    }
    return true;
  }
  const std::size_t comma = line.find(',', i);
  // Without quotes a comma anywhere refuses the whole line, even "," alone; no part of it is
  // handed out.
  if (comma != std::string_view::npos) return false;
  // Only spaces are taken off the end, so "a" followed by a tab keeps the tab, although a leading
  // tab is skipped.
  std::string_view rest = line.substr(i);
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  item = std::string(rest);
  return true;
}

std::string input_field(std::string_view prompt, Ending after_enter) {
  for (;;) {
    const std::string line = *read_line(prompt, {});
    std::string item;
    if (parse_field(line, item)) {
      if (after_enter == Ending::newline) mutable_screen().newline();
      return item;
    }
    Screen& screen = mutable_screen();
    screen.newline();
    screen.write_item("Redo from start", Ending::newline);
  }
}

std::string input_line(std::string_view prompt) {
  return *input_line(prompt, {});
}

std::optional<std::string> input_line(std::string_view prompt, const LineRules& rules) {
  std::optional<std::string> line = read_line(prompt, rules);
  mutable_screen().newline();
  return line;
}

}  // namespace console
