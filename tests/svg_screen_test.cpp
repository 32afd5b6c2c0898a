// The SVG writer of the screen pictures: cells in the VGA colours, runs per row, the code page 437
// glyphs, and nothing drawn for blanks, blink or the cursor.
#include "tools/screens/svg_screen.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/screen.h"

namespace zem::screens {
namespace {

using console::make_attribute;

void put(console::Frame& frame, int row, int column, std::string_view bytes, std::uint8_t attr) {
  for (char ch : bytes) {
    frame.cells[(row - 1) * console::screen_columns + column - 1] = {static_cast<std::uint8_t>(ch),
                                                                     attr};
    ++column;
  }
}

// The rectangles and text elements of the cells, without the backing and the document frame.
std::vector<std::string> drawn_cells(const console::Frame& frame) {
  std::istringstream lines(svg_of_frame(frame, "test"));
  std::vector<std::string> drawn;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("<rect x=") || line.starts_with("<text")) drawn.push_back(line);
  }
  return drawn;
}

TEST(SvgScreen, TheDocumentIsTheWholeScreenOnBlack) {
  const std::string svg = svg_of_frame(console::Frame{}, "Scratch pad & <menu>");
  EXPECT_TRUE(
      svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" "
                      "height=\"475\" viewBox=\"0 0 800 475\""))
      << svg;
  EXPECT_NE(svg.find("<title>Scratch pad &amp; &lt;menu&gt;</title>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<rect width=\"800\" height=\"475\" fill=\"#000000\"/>"), std::string::npos);
  EXPECT_TRUE(drawn_cells(console::Frame{}).empty());
}

TEST(SvgScreen, ColoursComeFromTheVgaPaletteWithBlinkIgnored) {
  struct Case {
    const char* name;
    std::uint8_t attr;
    std::vector<std::string> drawn;
  };
  const Case cases[] = {
      {"white on blue",
       make_attribute(15, 1),
       {"<rect x=\"0\" y=\"0\" width=\"10\" height=\"19\" fill=\"#0000AA\"/>",
        "<text x=\"0\" y=\"15\" fill=\"#FFFFFF\">A</text>"}},
      {"brown on black",
       make_attribute(6, 0),
       {"<text x=\"0\" y=\"15\" fill=\"#AA5500\">A</text>"}},
      {"blinking cyan",
       make_attribute(19, 0),
       {"<text x=\"0\" y=\"15\" fill=\"#00AAAA\">A</text>"}},
      {"black on bright white shows light grey",
       make_attribute(0, 15),
       {"<rect x=\"0\" y=\"0\" width=\"10\" height=\"19\" fill=\"#AAAAAA\"/>",
        "<text x=\"0\" y=\"15\" fill=\"#000000\">A</text>"}},
      {"light red on red",
       make_attribute(12, 4),
       {"<rect x=\"0\" y=\"0\" width=\"10\" height=\"19\" fill=\"#AA0000\"/>",
        "<text x=\"0\" y=\"15\" fill=\"#FF5555\">A</text>"}},
  };
  for (const Case& c : cases) {
    console::Frame frame;
    put(frame, 1, 1, "A", c.attr);
    EXPECT_EQ(drawn_cells(frame), c.drawn) << c.name;
  }
}

TEST(SvgScreen, CellsOfOneColourOnARowAreOneRunWithAPlacePerGlyph) {
  console::Frame frame;
  put(frame, 3, 5, "\xC9\xCD\xCD\xBB", make_attribute(15, 1));
  put(frame, 3, 9, "OK", make_attribute(14, 1));
  put(frame, 25, 79, "\xDC\xB2", make_attribute(15, 4));
  EXPECT_EQ(drawn_cells(frame),
            (std::vector<std::string>{
                "<rect x=\"40\" y=\"38\" width=\"60\" height=\"19\" fill=\"#0000AA\"/>",
                "<rect x=\"780\" y=\"456\" width=\"20\" height=\"19\" fill=\"#AA0000\"/>",
                "<text x=\"40 50 60 70\" y=\"53\" fill=\"#FFFFFF\">╔══╗</text>",
                "<text x=\"80 90\" y=\"53\" fill=\"#FFFF55\">OK</text>",
                "<text x=\"780 790\" y=\"471\" fill=\"#FFFFFF\">▄▓</text>",
            }));
}

TEST(SvgScreen, BlanksSplitRunsAndXmlMarkupCharactersAreEscaped) {
  console::Frame frame;
  // A space, a zero byte and code 255 show nothing; control codes show their glyphs.
  put(frame, 1, 1,
      std::string("A B\0C\xFF"
                  "D<&>\x01",
                  11),
      make_attribute(7, 0));
  EXPECT_EQ(drawn_cells(frame), (std::vector<std::string>{
                                    "<text x=\"0\" y=\"15\" fill=\"#AAAAAA\">A</text>",
                                    "<text x=\"20\" y=\"15\" fill=\"#AAAAAA\">B</text>",
                                    "<text x=\"40\" y=\"15\" fill=\"#AAAAAA\">C</text>",
                                    "<text x=\"60 70 80 90 100\" y=\"15\" fill=\"#AAAAAA\">"
                                    "D&lt;&amp;&gt;☺</text>",
                                }));
}

TEST(SvgScreen, TheCursorIsNotDrawn) {
  console::Frame at_home, elsewhere;
  put(at_home, 5, 1, "MENU", make_attribute(2, 0));
  put(elsewhere, 5, 1, "MENU", make_attribute(2, 0));
  elsewhere.cursor_row = 5;
  elsewhere.cursor_column = 3;
  EXPECT_EQ(svg_of_frame(at_home, "t"), svg_of_frame(elsewhere, "t"));
}

}  // namespace
}  // namespace zem::screens
