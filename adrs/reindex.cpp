// The re-indexing screen: the progress bar while the index is rebuilt from the address file.
#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "adrs/adrs.h"
#include "adrs/entry_form.h"
#include "console/console.h"
#include "console/error.h"
#include "console/glyphs.h"
#include "console/line_entry.h"
#include "console/record_file.h"
#include "console/text.h"
#include "desk_files/address_files.h"

namespace adrs {
namespace {

constexpr char bar_left = console::glyph::single_tee_left;
constexpr char bar_mark = console::glyph::single_tee_up;
constexpr char bar_right = console::glyph::single_tee_right;

void draw_bar() {
  console::locate(6, 32);
  console::print_text("RE-INDEXING FILE", console::newline);
  console::locate(10, 8);
  console::print_text(bar_left + std::string(62, bar_mark) + bar_right, console::newline);
  console::locate(11, 8);
  console::print_text("0%" + std::string(58, ' ') + "100%", console::newline);
}

}  // namespace

Next run_reindex(Adrs& book) {
  console::clear_all_state();
  book = Adrs{};
  book.mode = Mode::reset;
  book_frame(book);
  draw_bar();
  // The index must exist, as it did for deleting it; a missing one ends with "File not found".
  console::open_for_reading(desk::index_file_name, desk::index_file_number);
  console::close_file(desk::index_file_number);
  desk::open_address_file();

  // A mark of the bar for every 60th of the address file's records.
  const float step = static_cast<float>(console::file_length(desk::address_file_number)) /
                     (static_cast<float>(desk::address_record_length) * 60.0f);
  float threshold = step;
  console::locate(10, 9);
  console::set_colour(0, 7);
  desk::rebuild_index([&](std::int64_t record) {
    if (static_cast<float>(record) < threshold) return;
    console::print_text(std::string(1, bar_mark));
    console::present();
    threshold += step;
  });
  console::locate(10, 10);
  console::print_text(std::string(61, bar_mark), console::newline);

  console::set_colour(15, 1);
  console::locate(15, 32);
  console::print_text("[CR] TO CONTINUE: ");
  console::input_field("", console::newline);
  return Next::restart;
}

}  // namespace adrs
