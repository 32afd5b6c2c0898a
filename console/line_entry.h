// Line entry: the prompt, the editing keys and the two ways a typed line is returned.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace console {

inline constexpr int max_line_length = 255;

// Writes the prompt, lets the user type and edit one line at the cursor in the current colours,
// and returns one item of it on Enter: leading blanks skipped, a double-quoted item taken whole
// (commas kept), else the text up to a comma without its trailing spaces. A line with anything
// after the item is refused with "Redo from start" and the prompt again. `after_enter` newline
// moves to the next row after Enter; stay leaves the cursor where Enter was pressed.
std::string input_field(std::string_view prompt, Ending after_enter);
// As input_field, always with a newline after Enter, but returns the whole line as typed.
std::string input_line(std::string_view prompt);

// What an entry of the rule-taking input_line does beyond the plain one.
struct LineRules {
  // Esc ends the entry without an answer instead of erasing the line (Ctrl+U still erases it).
  bool esc_cancels = false;
  // Enter with a line this refuses sounds the bell and the editing goes on with the line as it
  // is; empty, every line is taken.
  std::function<bool(std::string_view line)> accepts;
};
// As input_line, with the rules: the whole line once Enter is pressed on a line that is accepted,
// none when Esc cancelled the entry. Either way a newline follows.
std::optional<std::string> input_line(std::string_view prompt, const LineRules& rules);

// The content side of line entry: the line typed so far, the edit position and the insert mode,
// changed one key at a time. Line entry feeds it every key but those that end the entry (Enter,
// Ctrl+C, and Esc when it cancels) and shows each change it reports; run alone, it tells what line
// a stream of keys makes.
class LineEdit {
 public:
  // Told of each change, so the line can be shown as it is edited.
  class Display {
   public:
    virtual ~Display() = default;
    // The characters from index `from` up to `to` changed; those at or past the line's end are
    // gone.
    virtual void changed(std::size_t from, std::size_t to) = 0;
    // A key that has no use here, or a character with no room left on the line.
    virtual void bell() = 0;
  };

  // Without a display the changes go untold.
  explicit LineEdit(Display* display = nullptr) : display_(display) {}

  void apply(const std::string& key);
  const std::string& line() const { return line_; }
  std::size_t position() const { return pos_; }

 private:
  void apply_extended(unsigned char scan);
  bool type(char ch);
  void right();
  void tab();
  void backspace();
  void delete_at(std::size_t at);
  void delete_to_end();
  void erase_line();
  void move_to(std::size_t at);
  std::size_t previous_word() const;
  std::size_t next_word() const;
  void changed(std::size_t from, std::size_t to);
  void bell();

  Display* display_;
  std::string line_;
  std::size_t pos_ = 0;
  bool insert_ = false;
};

// The item that input_field takes from a line; false when the line must be typed again.
bool parse_field(std::string_view line, std::string& item);

}  // namespace console
