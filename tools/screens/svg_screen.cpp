// The SVG writer of the screen pictures: cells are grouped into runs per row so the file stays
// small, and every glyph gets its own x position so the grid holds whatever the font's widths.
#include "tools/screens/svg_screen.h"

#include <array>
#include <cstdint>

#include "console/cp437.h"

namespace zem::screens {
namespace {

// At this size a DejaVu Sans Mono glyph is one cell wide and its line-drawing characters fill the
// row from top to bottom, so lines join across cells even in renderers that keep only the first x
// position of a run.
constexpr std::string_view font_size = "16.6";
constexpr int baseline = 15;  // pixels below the top of the row
constexpr std::string_view font_family =
    "'DejaVu Sans Mono', 'Liberation Mono', Consolas, Menlo, monospace";

int foreground_of(std::uint8_t attr) {
  return attr & 15;
}
int background_of(std::uint8_t attr) {
  return (attr >> 4) & 7;
}  // bit 7 is blink, ignored

bool is_blank(char32_t glyph) {
  return glyph == U' ' || glyph == U'\u00A0';
}

void append_utf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

void append_escaped(std::string& out, char32_t ch) {
  switch (ch) {
    case U'&':
      out += "&amp;";
      break;
    case U'<':
      out += "&lt;";
      break;
    case U'>':
      out += "&gt;";
      break;
    case U'"':
      out += "&quot;";
      break;
    default:
      append_utf8(out, ch);
  }
}

// A UTF-8 text with the characters that XML reserves escaped.
std::string escaped(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (ch == '&' || ch == '<' || ch == '>' || ch == '"') {
      append_escaped(out, static_cast<char32_t>(ch));
    } else {
      out += ch;
    }
  }
  return out;
}

// The background rectangles of one row: runs of equal background, black ones left to the backing.
void append_backgrounds(std::string& out, const console::Frame& frame, int row) {
  for (int column = 1; column <= console::screen_columns;) {
    const int colour = background_of(frame.at(row, column).attr);
    int end = column;
    while (end < console::screen_columns && background_of(frame.at(row, end + 1).attr) == colour) {
      ++end;
    }
    if (colour != 0) {
      out += "<rect x=\"" + std::to_string((column - 1) * cell_width) + "\" y=\"" +
             std::to_string((row - 1) * cell_height) + "\" width=\"" +
             std::to_string((end - column + 1) * cell_width) + "\" height=\"" +
             std::to_string(cell_height) + "\" fill=\"" + vga_colour(colour) + "\"/>\n";
    }
    column = end + 1;
  }
}

// The text elements of one row: runs of non-blank glyphs with equal foreground.
void append_glyphs(std::string& out, const console::Frame& frame, int row) {
  for (int column = 1; column <= console::screen_columns;) {
    const console::Cell& first = frame.at(row, column);
    if (is_blank(console::cp437_to_unicode(first.ch))) {
      ++column;
      continue;
    }
    const int colour = foreground_of(first.attr);
    std::string positions, glyphs;
    for (; column <= console::screen_columns; ++column) {
      const console::Cell& cell = frame.at(row, column);
      const char32_t glyph = console::cp437_to_unicode(cell.ch);
      if (is_blank(glyph) || foreground_of(cell.attr) != colour) break;
      if (!positions.empty()) positions += ' ';
      positions += std::to_string((column - 1) * cell_width);
      append_escaped(glyphs, glyph);
    }
    out += "<text x=\"" + positions + "\" y=\"" +
           std::to_string((row - 1) * cell_height + baseline) + "\" fill=\"" + vga_colour(colour) +
           "\">" + glyphs + "</text>\n";
  }
}

}  // namespace

std::string vga_colour(int colour) {
  static constexpr std::array<std::string_view, 16> palette{
      "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
      "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};
  return std::string(palette[static_cast<std::size_t>(colour & 15)]);
}

std::string svg_of_frame(const console::Frame& frame, std::string_view title) {
  const std::string width = std::to_string(console::screen_columns * cell_width);
  const std::string height = std::to_string(console::screen_rows * cell_height);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" +
                    height + "\" viewBox=\"0 0 " + width + " " + height + "\" role=\"img\">\n";
  out += "<title>" + escaped(title) + "</title>\n";
  out += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"#000000\"/>\n";
  out += "<g shape-rendering=\"crispEdges\">\n";
  for (int row = 1; row <= console::screen_rows; ++row) append_backgrounds(out, frame, row);
  out += "</g>\n<g font-family=\"" + std::string(font_family) + "\" font-size=\"" +
         std::string(font_size) + "\" xml:space=\"preserve\">\n";
  for (int row = 1; row <= console::screen_rows; ++row) append_glyphs(out, frame, row);
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace zem::screens
