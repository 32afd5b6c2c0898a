// Turns the difference between the frame a window shows and the next one into terminal bytes:
// changed cells only, a short gap of unchanged cells written over when that is cheaper than moving
// past it, the shortest of the cursor moves the terminal has, and only the rendition codes that
// change, several merged into one sequence where the terminal's codes allow it.
#include "console/frame_writer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "console/cp437.h"

namespace console {
namespace {

// The terminal colour of PC colour c: the PC orders blue-green-red, terminals red-green-blue.
constexpr int terminal_colour(int pc_colour) {
  constexpr std::array<int, 8> order{0, 4, 2, 6, 1, 5, 3, 7};
  return order[pc_colour & 7] + (pc_colour >= 8 ? 8 : 0);
}

// The parameters of a select-graphic-rendition sequence "ESC [ params m", or none for any other
// text.
std::optional<std::string_view> rendition_parameters(std::string_view code) {
  if (code.size() < 4 || !code.starts_with("\x1b[") || !code.ends_with('m')) return std::nullopt;
  const std::string_view parameters = code.substr(2, code.size() - 3);
  for (char ch : parameters) {
    if ((ch < '0' || ch > '9') && ch != ';') return std::nullopt;
  }
  return parameters;
}

// The rendition codes one after another, runs of plain rendition sequences merged into one:
// "ESC[97m" and "ESC[44m" become "ESC[97;44m".
std::string joined_renditions(const std::vector<std::string>& codes) {
  std::string joined;
  std::string parameters;
  auto close_merged = [&] {
    if (!parameters.empty()) joined += "\x1b[" + parameters + "m";
    parameters.clear();
  };
  for (const std::string& code : codes) {
    if (const std::optional<std::string_view> own = rendition_parameters(code)) {
      parameters += (parameters.empty() ? "" : ";") + std::string(*own);
    } else {
      close_merged();
      joined += code;
    }
  }
  close_merged();
  return joined;
}

// The foreground of a cell whose foreground does not show: a blank, not reversed, looks the same
// in every foreground, bold or not, so the one in force serves. Blink stays: a console that shows
// it as a bright background shows it on a blank too.
constexpr std::int8_t any_foreground = -2;

// The look as the window shows it: the unseen foreground of a blank made any_foreground, so that a
// change of it alone is no change to send.
Look as_shown(Look look) {
  if (look.glyph == U' ' && !look.reverse) {
    look.foreground = any_foreground;
    look.bold = false;
  }
  return look;
}

std::size_t utf8_length(char32_t glyph) {
  return glyph < 0x80 ? 1 : glyph < 0x800 ? 2 : glyph < 0x10000 ? 3 : 4;
}

std::string repeated(const std::string& code, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += code;
  return out;
}

// The shorter of two moves; a move the terminal lacks is none.
std::optional<std::string> shorter(std::optional<std::string> a, std::optional<std::string> b) {
  if (!a) return b;
  if (!b) return a;
  return b->size() < a->size() ? b : a;
}

std::optional<std::string> code_for(const std::function<std::string(int)>& code, int value) {
  if (!code) return std::nullopt;
  return code(value);
}

}  // namespace

Look look_of(Cell cell, Palette palette) {
  int foreground = cell.attr & 15;
  const int background = (cell.attr >> 4) & 7;
  Look look;
  look.glyph = cell.ch == 0 ? U' ' : cp437_to_unicode(cell.ch);
  look.blink = (cell.attr & 0x80) != 0;
  switch (palette) {
    case Palette::sixteen:
      look.foreground = static_cast<std::int8_t>(terminal_colour(foreground));
      look.background = static_cast<std::int8_t>(terminal_colour(background));
      break;
    case Palette::eight:
      // Foreground equal to background shows as a blank, as bold would lighten it.
      if (foreground == background) {
        look.glyph = U' ';
        foreground = background == 0 ? 7 : 0;
      }
      look.foreground = static_cast<std::int8_t>(terminal_colour(foreground & 7));
      look.background = static_cast<std::int8_t>(terminal_colour(background));
      look.bold = foreground >= 8;
      break;
    case Palette::none:
      look.reverse = background != 0;
      look.bold = foreground >= 8;
      break;
  }
  return look;
}

FrameWriter::FrameWriter(TerminalCodes codes, Palette palette)
    : codes_(std::move(codes)), palette_(palette) {}

std::string FrameWriter::update(const Frame& frame, const WindowView& view, int lines,
                                int columns) {
  out_.clear();
  out_.reserve(4096);
  if (!known_ || view.first_row != first_row_ || view.rows != lines_ || lines != window_lines_ ||
      columns != window_columns_) {
    start_afresh(view, lines, columns);
  }
  set_wanted_looks(frame, view);
  for (int line = 0; line < lines_; ++line) write_line(line);
  out_ += move(frame.cursor_row - first_row_, frame.cursor_column - 1);
  cursor_line_ = frame.cursor_row - first_row_;
  cursor_column_ = frame.cursor_column - 1;
  cursor_known_ = true;
  return std::move(out_);
}

std::string FrameWriter::hand_over() {
  known_ = false;
  if (rendition_.foreground == -1 && rendition_.background == -1 && !rendition_.bold &&
      !rendition_.reverse && !rendition_.blink) {
    return {};
  }
  rendition_ = {};
  return codes_.attributes_off;
}

void FrameWriter::set_wanted_looks(const Frame& frame, const WindowView& view) {
  std::vector<Look>& wanted = wanted_;
  wanted.resize(static_cast<std::size_t>(lines_ * width_));
  for (int line = 0; line < lines_; ++line) {
    for (int column = 0; column < screen_columns; ++column) {
      wanted[line * width_ + column] =
          as_shown(look_of(frame.at(view.first_row + line, column + 1), palette_));
    }
  }
  if (view.hidden_row != 0) {
    Look& mark = wanted[view.mark_line * width_ + view.mark_column];
    mark = Look{.glyph = view.hidden_row == 1 ? U'\u25B2' : U'\u25BC', .reverse = true};
  }
}

// Clears the window in the terminal's own colours: every cell is then a default blank.
void FrameWriter::start_afresh(const WindowView& view, int lines, int columns) {
  out_ += codes_.attributes_off;
  out_ += codes_.clear;
  rendition_ = {};
  known_ = true;
  first_row_ = view.first_row;
  lines_ = view.rows;
  width_ = columns > screen_columns ? screen_columns + 1 : screen_columns;
  window_lines_ = lines;
  window_columns_ = columns;
  shown_.assign(static_cast<std::size_t>(lines_ * width_), as_shown(Look{}));
  wanted_.assign(shown_.size(), as_shown(Look{}));
  cursor_known_ = true;
  cursor_line_ = 0;
  cursor_column_ = 0;
}

void FrameWriter::write_line(int line) {
  const Look* row = &wanted_[static_cast<std::size_t>(line * width_)];
  auto next_change = [&](int column) {
    while (column < width_ && row[column] == shown(line, column)) ++column;
    return column;
  };
  for (int column = next_change(0); column < width_; column = next_change(column + 1)) {
    if (gap_is_cheaper_written(line, column, row)) {
      for (int gap = cursor_column_; gap < column; ++gap) put(line, gap, row);
    } else {
      out_ += move(line, column);
      cursor_line_ = line;
      cursor_column_ = column;
      cursor_known_ = true;
    }
    if (const int blanks = erasable_blanks(line, column, row); blanks > 0) {
      out_ += rendition_codes(to_write(row, column, rendition_), rendition_);
      out_ += codes_.erase(blanks);
      for (int blank = column; blank < column + blanks; ++blank) shown(line, blank) = row[blank];
      column += blanks - 1;
    } else {
      put(line, column, row);
    }
  }
}

// How many blanks of one look from the cursor's cell on are cheaper erased than written, moving
// past them included; 0 when writing them is cheaper.
int FrameWriter::erasable_blanks(int line, int column, const Look* row) const {
  const Look& look = row[column];
  if (!codes_.erase || look.glyph != U' ' || look.reverse || look.blink) return 0;
  if (!codes_.erases_in_colour && look.background >= 0) return 0;
  // The erase ends at the last changed blank of the run: the unchanged blanks after it need
  // neither erasing nor writing.
  int end = column + 1;
  for (int next = end; next < width_ && row[next] == look; ++next) {
    if (shown_[line * width_ + next] != look) end = next + 1;
  }
  const std::size_t past = end < window_columns_ ? move(line, end).size() : 0;
  return codes_.erase(end - column).size() + past < static_cast<std::size_t>(end - column)
             ? end - column
             : 0;
}

// Whether writing the unchanged cells from the cursor up to the column costs no more than moving
// there, the rendition of the cell at the column included in both.
bool FrameWriter::gap_is_cheaper_written(int line, int column, const Look* row) const {
  if (!cursor_known_ || cursor_line_ != line || cursor_column_ > column) return false;
  if (cursor_column_ == column) return true;
  // No move within a line is longer than this many cells, nor a rendition change.
  constexpr int longest_gap_worth_writing = 24;
  if (column - cursor_column_ > longest_gap_worth_writing) return false;
  Rendition jumped = rendition_;
  const std::size_t jump_cost =
      move(line, column).size() + cell_cost(to_write(row, column, jumped), jumped);
  Rendition written = rendition_;
  std::size_t write_cost = 0;
  for (int gap = cursor_column_; gap <= column; ++gap) {
    write_cost += cell_cost(to_write(row, gap, written), written);
    if (write_cost > jump_cost) return false;
  }
  return true;
}

// The look a cell of the row is written in. A blank's unseen foreground is the one in force where
// the blank needs no other rendition; where it does, it is the foreground of the next cell of the
// row that shows one, which is then set together with the blank's background.
Look FrameWriter::to_write(const Look* row, int column, const Rendition& now) const {
  Look look = row[column];
  if (look.foreground != any_foreground) return look;
  if (now.background == look.background && !now.reverse && now.blink == look.blink) {
    look.foreground = now.foreground;
    look.bold = now.bold;
    return look;
  }
  const Look* end = row + width_;
  const Look* next = std::find_if(
      row + column, end, [](const Look& cell) { return cell.foreground != any_foreground; });
  look.foreground = next == end ? -1 : next->foreground;
  look.bold = next != end && next->bold;
  return look;
}

void FrameWriter::put(int line, int column, const Look* row) {
  shown(line, column) = row[column];
  if (codes_.last_cell_scrolls && line == window_lines_ - 1 && column == window_columns_ - 1) {
    cursor_known_ = false;
    return;
  }
  const Look look = to_write(row, column, rendition_);
  out_ += rendition_codes(look, rendition_);
  if (look.glyph < 0x80) {
    out_ += static_cast<char>(look.glyph);
  } else {
    append_utf8(out_, look.glyph);
  }
  cursor_column_ = column + 1;
  // Past the window's last column the terminal waits to wrap: where the cursor is depends on it.
  if (cursor_column_ >= window_columns_) cursor_known_ = false;
}

// The shortest way from the cursor to the cell: the absolute move, or a move along the line and
// one down to it, from where the cursor is or from the start of its line.
std::string FrameWriter::move(int line, int column) const {
  std::string best = codes_.move_to(line, column);
  if (!cursor_known_) return best;
  auto consider = [&](std::optional<std::string> vertical, std::optional<std::string> horizontal,
                      const std::string& first = {}) {
    if (vertical && horizontal &&
        first.size() + vertical->size() + horizontal->size() < best.size())
      best = first + *vertical + *horizontal;
  };
  consider(vertical_move(line), horizontal_move(cursor_column_, column));
  if (!codes_.carriage_return.empty())
    consider(vertical_move(line), horizontal_move(0, column), codes_.carriage_return);
  return best;
}

std::optional<std::string> FrameWriter::horizontal_move(int from, int to) const {
  if (from == to) return std::string();
  if (to > from)
    return shorter(code_for(codes_.move_right, to - from), code_for(codes_.move_to_column, to));
  std::optional<std::string> steps;
  if (!codes_.left.empty()) steps = repeated(codes_.left, from - to);
  return shorter(shorter(steps, code_for(codes_.move_left, from - to)),
                 code_for(codes_.move_to_column, to));
}

std::optional<std::string> FrameWriter::vertical_move(int line) const {
  if (line == cursor_line_) return std::string();
  std::optional<std::string> steps;
  if (line > cursor_line_ && !codes_.down.empty())
    steps = repeated(codes_.down, line - cursor_line_);
  return shorter(steps, code_for(codes_.move_to_line, line));
}

// The codes that change the rendition now in force into the look's; attributes only go off all
// together, so one that must go off starts from the terminal's own rendition.
std::string FrameWriter::rendition_codes(const Look& look, Rendition& now) const {
  if (now.foreground == look.foreground && now.background == look.background &&
      now.bold == look.bold && now.reverse == look.reverse && now.blink == look.blink) {
    return {};
  }
  std::vector<std::string> codes;
  const bool goes_off =
      (now.bold && !look.bold) || (now.reverse && !look.reverse) || (now.blink && !look.blink) ||
      (look.foreground < 0 && now.foreground >= 0) || (look.background < 0 && now.background >= 0);
  if (goes_off) {
    codes.push_back(codes_.attributes_off);
    now = {};
  }
  if (look.bold && !now.bold) codes.push_back(codes_.bold);
  if (look.reverse && !now.reverse) codes.push_back(codes_.reverse);
  if (look.blink && !now.blink) codes.push_back(codes_.blink);
  if (look.foreground != now.foreground && codes_.foreground)
    codes.push_back(codes_.foreground(look.foreground));
  if (look.background != now.background && codes_.background)
    codes.push_back(codes_.background(look.background));
  now = {look.foreground, look.background, look.bold, look.reverse, look.blink};
  return joined_renditions(codes);
}

std::size_t FrameWriter::cell_cost(const Look& look, Rendition& now) const {
  return rendition_codes(look, now).size() + utf8_length(look.glyph);
}

}  // namespace console
