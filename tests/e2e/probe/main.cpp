// A small program on the console layer for the end-to-end tests: shows glyphs and colours, writes
// the codes of every key it receives, reads a line with input_field on L, leaves the cursor on the
// bottom row on B and ends on Q.
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/line_entry.h"
#include "console/ncurses_terminal.h"

namespace {

// The line-drawing and shading characters the programs use, and a few letters beyond ASCII.
constexpr const char* glyphs =
    "\xC9\xCD\xBB\xBA\xC8\xBC\xB2\xB3\xB4\xB6\xB9\xBF\xC1\xC3\xC4\xC7\xCC\xCF\xDA\xDC \x82\x81\xE1"
    "\x01";

void draw_probe() {
  console::set_colour(7, 0);
  console::clear_screen();
  console::set_colour(15, 1);
  console::print_text(glyphs);
  console::locate(2, 1);
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < 16; foreground += 5) {
      console::set_colour(foreground, background);
      console::print_text("#");
    }
  }
  console::set_colour(19, 0);
  console::print_text(" BLINK");
  console::set_colour(7, 0);
  console::locate(4, 1);
  console::print_text("PROBE READY");
}

std::string hex_codes(const std::string& key) {
  std::string text;
  for (char ch : key) {
    char code[4];
    std::snprintf(code, sizeof code, "%02X", static_cast<unsigned char>(ch));
    text += (text.empty() ? "" : " ") + std::string(code);
  }
  return text;
}

void read_a_line() {
  console::locate(10, 1);
  std::string answer = console::input_field("NAME? ", console::newline);
  console::locate(12, 1);
  console::print_text("GOT [" + answer + "]");
}

void probe() {
  draw_probe();
  for (int count = 1;; ++count) {
    std::string key = console::wait_key();
    if (key == "Q") return;
    if (key == "L") read_a_line();
    if (key == "B") {
      console::locate(25, 1);
      console::print_text("BOTTOM ROW");
      continue;
    }
    console::locate(3, 1);
    console::print_text("KEY " + std::to_string(count) + ": [" + hex_codes(key) + "]        ");
  }
}

}  // namespace

int main() {
  return console::run_on_terminal("PROBE", probe);
}
