// The narrow interface between the screen model and a real or test terminal. A backend only shows
// finished frames and delivers keys; it never decides where text goes.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace console {

// A moment of the wall clock, to the millisecond (which spans the calendar's years 1-9999).
using Moment = std::chrono::time_point<std::chrono::system_clock, std::chrono::milliseconds>;

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;

// One character cell: a code page 437 byte and a PC attribute (foreground bits 0-3, background
// bits 4-6, blink bit 7).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Frame {
  std::array<Cell, screen_rows * screen_columns> cells{};
  int cursor_row = 1;     // 1-25
  int cursor_column = 1;  // 1-80 (a pending wrap shows the cursor in column 80)
  const Cell& at(int row, int column) const {
    return cells[(row - 1) * screen_columns + column - 1];
  }
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Brings the display up to date with the frame (only what changed needs to be sent).
  virtual void show(const Frame& frame) = 0;
  // Waits, without using the processor, until a key arrives. Returns one byte for an ordinary key
  // and two bytes (0 and the scan code) for an extended key.
  virtual std::string wait_key() = 0;
  // As wait_key, but waits at most the timeout (none or less: not at all). Returns the empty text
  // when it passes without a key, and also when the wait ends early without one (a change of the
  // window's size, a continue after a stop): the caller tells from its clock whether to wait on.
  virtual std::string wait_key_within(std::chrono::milliseconds timeout) = 0;
  // The next key if one is waiting, else the empty text. Never waits, bar the short wait for the
  // rest of a key's escape sequence after an Esc.
  virtual std::string poll_key() = 0;
  virtual void beep() = 0;
  // Gives the terminal back to the shell (before a hand-off or the error ending's last line) and
  // takes it again.
  virtual void release() = 0;
  virtual void resume() = 0;
  // True when both the keyboard and the display are an interactive terminal.
  virtual bool interactive() const = 0;
};

}  // namespace console
