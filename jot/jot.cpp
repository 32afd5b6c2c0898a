// The scratch pad's spine: the start-up sequence with its blue frame, and the top loop that runs
// the menu and finishes every function by returning to the menu, restarting or leaving.
#include "jot/jot.h"

#include <string>

#include "console/console.h"
#include "console/glyphs.h"
#include "console/lifecycle.h"
#include "desk_files/events.h"
#include "desk_files/task_file.h"
#include "jot/transfer.h"

namespace jot {
namespace {

constexpr int frame_width = 78;  // between the two side bars
const std::string title_text =
    "SCRATCH PAD           USE FOR MEETINGS AND STAFF ASSIGNMENTS        ";
// The notice on row 3, columns 2-79: the key hint, then "[ESC] FOR CALENDAR" in columns 35-52.
const std::string notice_text =
    " [<-][->] MOVE   [ENTER] SELECT  [ESC] FOR CALENDAR                           ";

void draw_frame() {
  namespace glyph = console::glyph;
  console::set_colour(15, 1);
  console::locate(1, 1);
  console::print_text(glyph::frame_line(glyph::double_top_left, glyph::double_across, frame_width,
                                        glyph::double_top_right));
  for (int row : {2, 3}) {
    console::locate(row, 1);
    console::print_text(
        glyph::frame_line(glyph::double_upright, ' ', frame_width, glyph::double_upright));
  }
  console::locate(4, 1);
  console::print_text(glyph::frame_line(glyph::double_bottom_left, glyph::double_across,
                                        frame_width, glyph::double_bottom_right));
  console::locate(2, 2);
  console::print_text(title_text);
  console::print_text(console::clock_date());
  console::locate(3, 2);
  console::print_text(notice_text);
}

// Everything from a fresh state up to the frame, a transfer to the done-file that was cut short
// finished on the way; the menu follows.
void start_up(Jot& jot) {
  console::set_colour(2, 0);
  console::clear_screen();
  console::clear_all_state();
  jot = Jot{};
  jot.today_date = console::clock_day();
  jot.today = console::clock_date();
  jot.today_number = desk::today_number_of(jot.today);
  console::set_printer_width("LPT1:", 100);
  desk::open_task_file();
  desk::hold_events_file(jot.today);
  finish_interrupted_transfer();
  console::clear_screen();
  draw_frame();
}

Next return_to_menu(Jot& jot) {
  blank_work_rows(5, 23);
  console::locate(5, 1);
  return run_menu(jot);
}

Next restart_scratch_pad(Jot& jot) {
  start_up(jot);
  return run_menu(jot);
}

[[noreturn]] void leave_to_calendar() {
  console::clear_all_state();
  console::start_program("ZEM");
}

}  // namespace

void blank_work_rows(int first, int last) {
  const std::string spaces(80, ' ');
  for (int row = first; row <= last; ++row) {
    console::locate(row, 1);
    console::print_text(spaces);
  }
}

void run() {
  Jot jot;
  Next next = restart_scratch_pad(jot);
  for (;;) {
    switch (next) {
      case Next::menu:
        next = return_to_menu(jot);
        break;
      case Next::restart:
        next = restart_scratch_pad(jot);
        break;
      case Next::leave:
        leave_to_calendar();
    }
  }
}

}  // namespace jot
