// The bytes that bring a terminal window from the frame it shows to the next one: only the cells
// that changed, each cursor move by its shortest sequence, each colour change by the codes that
// differ. The real terminal (ncurses_terminal.cpp) sends them in one write; this file knows the
// terminal only through the control sequences it is given.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/terminal.h"
#include "console/window_view.h"

namespace console {

// How a terminal can show the sixteen PC colours.
enum class Palette {
  sixteen,  // real colours 0-15 for the foreground
  eight,    // colours 0-7, bright foregrounds as bold
  none,     // reverse for a coloured background, bold for a bright foreground
};

// What a window cell shows: a character and its rendition, in the terminal's colour numbers
// (-1: the terminal's own colour).
struct Look {
  char32_t glyph = U' ';
  std::int8_t foreground = -1;
  std::int8_t background = -1;
  bool bold = false;
  bool reverse = false;
  bool blink = false;
  friend bool operator==(const Look&, const Look&) = default;
};

// How a screen cell is shown on a terminal of the palette.
Look look_of(Cell cell, Palette palette);

// The control sequences of a terminal type, lines and columns counted from 0. Only move_to, clear
// and attributes_off are required; a missing sequence is an empty text or an empty function.
struct TerminalCodes {
  std::function<std::string(int line, int column)> move_to;
  std::function<std::string(int column)> move_to_column;
  std::function<std::string(int line)> move_to_line;
  std::function<std::string(int count)> move_right;
  std::function<std::string(int count)> move_left;
  // Blanks so many cells from the cursor on, which stays where it is.
  std::function<std::string(int count)> erase;
  // Blanked cells take the background colour in force, not the terminal's own.
  bool erases_in_colour = false;
  std::string down;  // one line down, the column kept
  std::string left;  // one column left
  std::string carriage_return;
  std::string clear;           // blanks the window in its own colours and homes the cursor
  std::string attributes_off;  // back to the terminal's own colours, no bold, reverse or blink
  std::function<std::string(int colour)> foreground;
  std::function<std::string(int colour)> background;
  std::string bold;
  std::string reverse;
  std::string blink;
  // Writing the bottom-right cell scrolls the window at once (automatic margins without the
  // delayed wrap): that cell is never written.
  bool last_cell_scrolls = false;
};

class FrameWriter {
 public:
  FrameWriter(TerminalCodes codes, Palette palette);

  // The bytes that make the window of lines x columns show the frame's rows of the view, and the
  // reversed mark of the hidden row, with the cursor at the frame's cursor. The first update, and
  // the first after forget, clears the window first; the cells beyond the screen stay blank.
  std::string update(const Frame& frame, const WindowView& view, int lines, int columns);
  // After something else wrote to the window: the next update starts from a cleared window.
  void forget() { known_ = false; }
  // The bytes that put the terminal's own rendition back before something else writes to the
  // window; the next update starts from a cleared window.
  std::string hand_over();

 private:
  struct Rendition {
    std::int8_t foreground = -1;
    std::int8_t background = -1;
    bool bold = false;
    bool reverse = false;
    bool blink = false;
  };

  void set_wanted_looks(const Frame& frame, const WindowView& view);
  void start_afresh(const WindowView& view, int lines, int columns);
  void write_line(int line);
  bool gap_is_cheaper_written(int line, int column, const Look* row) const;
  Look to_write(const Look* row, int column, const Rendition& now) const;
  void put(int line, int column, const Look* row);
  int erasable_blanks(int line, int column, const Look* row) const;
  std::string move(int line, int column) const;
  std::optional<std::string> horizontal_move(int from, int to) const;
  std::optional<std::string> vertical_move(int line) const;
  std::string rendition_codes(const Look& look, Rendition& now) const;
  std::size_t cell_cost(const Look& look, Rendition& now) const;
  Look& shown(int line, int column) { return shown_[line * width_ + column]; }

  TerminalCodes codes_;
  Palette palette_;
  bool known_ = false;    // false: the window's content is not known
  int lines_ = 0;         // the window lines the screen covers
  int width_ = 0;         // the window columns kept: the screen's and a mark beside it
  int window_lines_ = 0;  // the window's size
  int window_columns_ = 0;
  int first_row_ = 1;
  std::vector<Look> shown_;   // what the window shows, lines_ x width_
  std::vector<Look> wanted_;  // what it is to show
  bool cursor_known_ = false;
  int cursor_line_ = 0;
  int cursor_column_ = 0;
  Rendition rendition_;
  std::string out_;
};

}  // namespace console
