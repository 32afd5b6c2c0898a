// The frame writer's bytes played on a small reference terminal: after every update of a long
// seeded run of changes the window shows exactly the frame, on each palette, window size and set
// of control sequences; and the bytes of small changes are the few they should be.
#include "console/frame_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/window_view.h"

namespace console {
namespace {

std::string csi(int value, char final) {
  return "\x1b[" + std::to_string(value) + final;
}

// An ANSI terminal's sequences, the optional ones only when `all` is set.
TerminalCodes ansi_codes(bool all) {
  TerminalCodes codes;
  codes.move_to = [](int line, int column) {
    return "\x1b[" + std::to_string(line + 1) + ";" + std::to_string(column + 1) + "H";
  };
  codes.clear = "\x1b[H\x1b[2J";
  codes.attributes_off = "\x1b(B\x1b[m";
  codes.foreground = [](int colour) { return csi(colour < 8 ? 30 + colour : 82 + colour, 'm'); };
  codes.background = [](int colour) { return csi(40 + colour, 'm'); };
  codes.bold = "\x1b[1m";
  codes.reverse = "\x1b[7m";
  codes.blink = "\x1b[5m";
  if (all) {
    codes.move_to_column = [](int column) { return csi(column + 1, 'G'); };
    codes.move_to_line = [](int line) { return csi(line + 1, 'd'); };
    codes.move_right = [](int count) { return csi(count, 'C'); };
    codes.move_left = [](int count) { return csi(count, 'D'); };
    codes.erase = [](int count) { return csi(count, 'X'); };
    codes.erases_in_colour = true;
    codes.down = "\n";
    codes.left = "\b";
    codes.carriage_return = "\r";
  }
  return codes;
}

// The reference: a window that plays those sequences, with automatic margins and the delayed
// wrap after the last column.
class ReferenceWindow {
 public:
  ReferenceWindow(int lines, int columns)
      : lines_(lines), columns_(columns), cells_(static_cast<std::size_t>(lines * columns)) {}

  void play(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) i = step(bytes, i);
  }
  const Look& at(int line, int column) const { return cells_[line * columns_ + column]; }
  int line() const { return line_; }
  int column() const { return column_; }

 private:
  std::size_t step(const std::string& bytes, std::size_t i) {
    const unsigned char ch = static_cast<unsigned char>(bytes[i]);
    if (ch == '\n') return down(), i + 1;
    if (ch == '\r') return column_ = 0, pending_wrap_ = false, i + 1;
    if (ch == '\b') return column_ = std::max(0, column_ - 1), pending_wrap_ = false, i + 1;
    if (ch == 0x1b && bytes.compare(i, 3, "\x1b(B") == 0) return i + 3;
    if (ch == 0x1b) return control(bytes, i);
    EXPECT_GE(ch, 0x20) << "control byte " << int{ch};
    return glyph(bytes, i);
  }

  void down() {
    EXPECT_LT(line_, lines_ - 1) << "a line feed on the last line scrolls the window";
    if (line_ < lines_ - 1) ++line_;
    pending_wrap_ = false;
  }

  std::size_t control(const std::string& bytes, std::size_t i) {
    EXPECT_EQ(bytes[i + 1], '[');
    std::size_t end = i + 2;
    while (end < bytes.size() && (std::isdigit(bytes[end]) || bytes[end] == ';')) ++end;
    std::vector<int> values;
    for (std::size_t p = i + 2; p <= end;) {
      const std::size_t stop = std::min(bytes.find(';', p), end);
      values.push_back(stop > p ? std::stoi(bytes.substr(p, stop - p)) : 0);
      p = stop + 1;
    }
    const int first = values[0];
    pending_wrap_ = false;
    switch (bytes[end]) {
      case 'H':
        line_ = std::max(first, 1) - 1;
        column_ = values.size() > 1 ? std::max(values[1], 1) - 1 : 0;
        break;
      case 'G':
        column_ = first - 1;
        break;
      case 'd':
        line_ = first - 1;
        break;
      case 'C':
        column_ = std::min(columns_ - 1, column_ + first);
        break;
      case 'D':
        column_ = std::max(0, column_ - first);
        break;
      case 'J':
        cells_.assign(cells_.size(), Look{});
        break;
      case 'X':
        erase(first);
        break;
      case 'm':
        for (int value : values) rendition(value);
        break;
      default:
        ADD_FAILURE() << "unknown sequence " << bytes.substr(i, end - i + 1);
    }
    return end + 1;
  }

  // Blanks in the rendition in force, the cursor staying.
  void erase(int count) {
    Look blank = pen_;
    blank.glyph = U' ';
    for (int c = column_; c < std::min(columns_, column_ + count); ++c)
      cells_[line_ * columns_ + c] = blank;
  }

  void rendition(int value) {
    if (value == 0) pen_ = Look{};
    if (value == 1) pen_.bold = true;
    if (value == 5) pen_.blink = true;
    if (value == 7) pen_.reverse = true;
    if (value >= 30 && value <= 37) pen_.foreground = static_cast<std::int8_t>(value - 30);
    if (value >= 90 && value <= 97) pen_.foreground = static_cast<std::int8_t>(value - 82);
    if (value >= 40 && value <= 47) pen_.background = static_cast<std::int8_t>(value - 40);
  }

  std::size_t glyph(const std::string& bytes, std::size_t i) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t value = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (bytes[i + k] & 0x3F);
    if (pending_wrap_) {
      column_ = 0;
      down();
    }
    Look look = pen_;
    look.glyph = value;
    cells_[line_ * columns_ + column_] = look;
    if (column_ == columns_ - 1) {
      pending_wrap_ = true;
    } else {
      ++column_;
    }
    return i + length;
  }

  int lines_, columns_;
  std::vector<Look> cells_;
  int line_ = 0, column_ = 0;
  bool pending_wrap_ = false;
  Look pen_;
};

// Changes a few runs of cells and the cursor, the kinds of change screens make: texts over a
// line, colour changes alone, single cells.
void change_frame(Frame& frame, std::mt19937& random) {
  const std::uint8_t glyphs[] = {' ', 'A', 'z', '7', 0xC4, 0xBA, 0xB2, 0x03, 0};
  const std::uint8_t attrs[] = {0x07, 0x02, 0x1F, 0x70, 0x0F, 0x03, 0x4F, 0x00, 0x93, 0x0A};
  const int runs = 1 + static_cast<int>(random() % 6);
  for (int run = 0; run < runs; ++run) {
    const int row = 1 + static_cast<int>(random() % screen_rows);
    const int column = 1 + static_cast<int>(random() % screen_columns);
    const int length = 1 + static_cast<int>(random() % (random() % 2 == 0 ? 3 : 80));
    const std::uint8_t ch = glyphs[random() % std::size(glyphs)];
    const std::uint8_t attr = attrs[random() % std::size(attrs)];
    const bool colour_only = random() % 4 == 0;
    for (int c = column; c < column + length && c <= screen_columns; ++c) {
      Cell& cell = frame.cells[(row - 1) * screen_columns + c - 1];
      if (!colour_only) cell.ch = random() % 3 == 0 ? glyphs[random() % std::size(glyphs)] : ch;
      cell.attr = attr;
    }
  }
  frame.cursor_row = 1 + static_cast<int>(random() % screen_rows);
  frame.cursor_column = 1 + static_cast<int>(random() % screen_columns);
}

// Whether two cells look alike on a terminal: a blank that is not reversed shows nothing of its
// foreground or bold.
bool look_alike(const Look& a, const Look& b) {
  if (a.glyph != b.glyph || a.background != b.background || a.reverse != b.reverse ||
      a.blink != b.blink)
    return false;
  return (a.glyph == U' ' && !a.reverse) || (a.foreground == b.foreground && a.bold == b.bold);
}

void expect_window_shows(const ReferenceWindow& window, const Frame& frame, const WindowView& view,
                         Palette palette) {
  for (int line = 0; line < view.rows; ++line) {
    for (int column = 0; column < screen_columns; ++column) {
      if (view.hidden_row != 0 && line == view.mark_line && column == view.mark_column) continue;
      const Look wanted = look_of(frame.at(view.first_row + line, column + 1), palette);
      const Look shown = window.at(line, column);
      ASSERT_TRUE(look_alike(shown, wanted))
          << "line " << line << " column " << column << ": U+" << std::hex
          << static_cast<int>(shown.glyph) << " in " << std::dec << int{shown.foreground} << " on "
          << int{shown.background} << ", wanted U+" << std::hex << static_cast<int>(wanted.glyph)
          << " in " << std::dec << int{wanted.foreground} << " on " << int{wanted.background};
    }
  }
  if (view.hidden_row != 0) {
    EXPECT_TRUE(window.at(view.mark_line, view.mark_column).reverse);
  }
  EXPECT_EQ(window.line(), frame.cursor_row - view.first_row);
  EXPECT_EQ(window.column(), frame.cursor_column - 1);
}

TEST(FrameWriter, EveryUpdateLeavesTheWindowShowingTheFrame) {
  struct Case {
    const char* name;
    int lines, columns;
    Palette palette;
    bool all_codes;
  };
  const Case cases[] = {
      {"80x25, sixteen colours", 25, 80, Palette::sixteen, true},
      {"80x25, eight colours", 25, 80, Palette::eight, true},
      {"80x25, no colours", 25, 80, Palette::none, true},
      {"80x25, absolute moves only", 25, 80, Palette::sixteen, false},
      {"100x30", 30, 100, Palette::sixteen, true},
      {"80x24 with the hidden row", 24, 80, Palette::sixteen, true},
      {"90x24 with the mark beside", 24, 90, Palette::eight, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(1991);
    FrameWriter writer(ansi_codes(c.all_codes), c.palette);
    ReferenceWindow window(c.lines, c.columns);
    Frame frame;
    for (int step = 0; step < 400; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      change_frame(frame, random);
      if (step % 97 == 0) writer.forget();
      const WindowView view = window_view(c.lines, c.columns, frame.cursor_row);
      window.play(writer.update(frame, view, c.lines, c.columns));
      expect_window_shows(window, frame, view, c.palette);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(FrameWriter, SmallChangesSendOnlyWhatChanged) {
  const WindowView view = window_view(25, 80, 1);
  FrameWriter writer(ansi_codes(true), Palette::sixteen);
  Frame frame;
  writer.update(frame, view, 25, 80);
  EXPECT_EQ(writer.update(frame, view, 25, 80), "") << "nothing changed";

  Frame cell = frame;
  cell.cells[10 * 80 + 40] = Cell{'X', 0x07};
  EXPECT_EQ(writer.update(cell, view, 25, 80), "\x1b[11;41H\x1b[37mX\r\x1b[1d")
      << "one cell; the blanks before set no foreground";

  Frame near = cell;
  near.cells[3] = Cell{'Y', 0x1F};
  EXPECT_EQ(writer.update(near, view, 25, 80), "   \x1b[97;44mY\r")
      << "three unchanged cells are cheaper written than skipped; both colours in one sequence";

  Frame far = near;
  far.cells[60] = Cell{'Z', 0x1F};
  far.cursor_column = 61;
  EXPECT_EQ(writer.update(far, view, 25, 80), "\x1b[60CZ\b")
      << "the colour in force is not sent again";

  Frame unseen = far;
  unseen.cells[5 * 80 + 10].attr = 0x0E;
  unseen.cells[5 * 80 + 11].attr = 0x0F;
  EXPECT_EQ(writer.update(unseen, view, 25, 80), "") << "a blank's foreground and bold do not show";
  Frame background = unseen;
  background.cells[5 * 80 + 10].attr = 0x1E;
  EXPECT_EQ(writer.update(background, view, 25, 80), "\x1b[6;11H \x1b[1;61H")
      << "its background does, and the rendition in force, with its foreground, serves it";
}

// Changes where a cheaper choice of bytes could leave a wrong cell: each frame is shown after a
// base frame, and the window must then show it.
TEST(FrameWriter, CheapChoicesLeaveNoWrongCell) {
  auto put = [](Frame& frame, int row, int column, std::string_view glyphs, std::uint8_t attr) {
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      frame.cells[(row - 1) * screen_columns + column - 1 + static_cast<int>(i)] =
          Cell{static_cast<std::uint8_t>(glyphs[i]), attr};
    }
  };
  struct Case {
    const char* name;
    std::function<void(Frame&)> base;
    std::function<void(Frame&)> change;
  };
  const Case cases[] = {
      {"a gap bridged in the next change's colour",
       [&](Frame& f) { put(f, 5, 10, "A", 0x07), put(f, 5, 11, "#$%B", 0x4E); },
       [&](Frame& f) { put(f, 5, 10, "X", 0x07), put(f, 5, 14, "Y", 0x4E); }},
      {"a gap of a cp437 glyph",
       [&](Frame& f) {
         put(f, 7, 20,
             "a\xC4"
             "b",
             0x1F);
       },
       [&](Frame& f) { put(f, 7, 20, "c", 0x1F), put(f, 7, 22, "d", 0x1F); }},
      {"a blank gap of the next change's background",
       [&](Frame& f) { put(f, 9, 30, "m", 0x07), put(f, 9, 31, "  n", 0x4E); },
       [&](Frame& f) { put(f, 9, 30, "o", 0x07), put(f, 9, 33, "p", 0x4F); }},
      {"a blank gap of other unseen foregrounds",
       [&](Frame& f) {
         put(f, 11, 30, "m", 0x07), put(f, 11, 31, " ", 0x0E), put(f, 11, 32, " n", 0x0B);
       },
       [&](Frame& f) { put(f, 11, 30, "o", 0x07), put(f, 11, 33, "p", 0x07); }},
      {"column 80, then the start of the next line",
       [&](Frame& f) { put(f, 3, 79, "ab", 0x07), put(f, 4, 1, "c", 0x07); },
       [&](Frame& f) { put(f, 3, 80, "z", 0x0F), put(f, 4, 1, "y", 0x0F); }},
      {"column 80, then the next line further on", [&](Frame& f) { put(f, 3, 80, "a", 0x07); },
       [&](Frame& f) { put(f, 3, 80, "b", 0x07), put(f, 4, 3, "c", 0x07); }},
      {"the bottom-right cell", [&](Frame& f) { put(f, 25, 78, "abc", 0x07); },
       [&](Frame& f) { put(f, 25, 80, "\xDB", 0x4F), f.cursor_row = 1, f.cursor_column = 1; }},
  };
  const WindowView view = window_view(25, 80, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameWriter writer(ansi_codes(true), Palette::sixteen);
    ReferenceWindow window(25, 80);
    Frame frame;
    c.base(frame);
    window.play(writer.update(frame, view, 25, 80));
    c.change(frame);
    window.play(writer.update(frame, view, 25, 80));
    expect_window_shows(window, frame, view, Palette::sixteen);
  }
}

TEST(FrameWriter, ErasesNoUnchangedBlanks) {
  const WindowView view = window_view(25, 80, 1);
  FrameWriter writer(ansi_codes(true), Palette::sixteen);
  Frame frame;
  frame.cells[10 * 80 + 40] = Cell{'X', 0x07};
  writer.update(frame, view, 25, 80);
  frame.cells[10 * 80 + 40] = Cell{' ', 0x07};
  EXPECT_EQ(writer.update(frame, view, 25, 80), "\x1b[11;41H \r\x1b[1d")
      << "one blank written, not the whole run of blanks erased";
}

TEST(FrameWriter, NeverWritesTheBottomRightCellWhereThatScrolls) {
  TerminalCodes codes = ansi_codes(true);
  codes.last_cell_scrolls = true;
  FrameWriter writer(codes, Palette::sixteen);
  Frame frame;
  frame.cells.back() = Cell{'Q', 0x07};
  const std::string bytes = writer.update(frame, window_view(25, 80, 1), 25, 80);
  EXPECT_EQ(bytes.find('Q'), std::string::npos);
}

}  // namespace
}  // namespace console
