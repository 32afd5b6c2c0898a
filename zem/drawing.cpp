// The calendar's frame and the placing of texts on it.
#include "zem/drawing.h"

#include <string>

#include "console/console.h"
#include "console/glyphs.h"

namespace zem {

namespace glyph = console::glyph;

void draw_frame() {
  console::set_colour(15, 1);
  console::clear_screen();
  print_at(
      1, 1,
      glyph::frame_line(glyph::double_top_left, glyph::double_across, 78, glyph::double_top_right));
  const std::string side(1, glyph::double_upright);
  for (int row = 2; row <= 24; ++row) {
    print_at(row, 1, side);
    print_at(row, 80, side);
  }
  print_at(25, 1,
           glyph::frame_line(glyph::double_bottom_left, glyph::double_across, 78,
                             glyph::double_bottom_right));
}

void print_at(int row, int column, std::string_view text) {
  console::locate(row, column);
  console::print_text(text);
}

void print_centred(int row, std::string_view text) {
  print_at(row, (80 - static_cast<int>(text.size())) / 2 + 1, text);
}

}  // namespace zem
