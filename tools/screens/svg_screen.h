// Draws a frame of the headless screen model as an SVG picture: the 80x25 cells in the PC colours,
// each byte as its code page 437 glyph in a monospace font. Blink and the cursor are left out, so
// the picture depends on the cells alone.
#pragma once

#include <string>
#include <string_view>

#include "console/terminal.h"

namespace zem::screens {

inline constexpr int cell_width = 10;   // pixels
inline constexpr int cell_height = 19;  // pixels

// "#RRGGBB" of a PC colour 0-15 in the standard VGA palette; other values are taken modulo 16.
std::string vga_colour(int colour);

// The whole SVG document: a black backing, one rectangle per run of cells with the same non-black
// background on a row, one text element per run of non-blank glyphs with the same foreground on a
// row, every glyph placed at its own cell. The title is the picture's accessible name.
std::string svg_of_frame(const console::Frame& frame, std::string_view title);

}  // namespace zem::screens
