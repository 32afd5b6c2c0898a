// The calendar screen: a month grid in the blue double-line frame, paged with PgUp and PgDn, with
// today marked when its month is shown.
#include "zem/calendar.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/dates.h"
#include "console/glyphs.h"
#include "console/lifecycle.h"

namespace zem {
namespace {

constexpr int first_year = 1;
constexpr int last_year = 9999;

constexpr int title_row = 3;
constexpr int month_row = 6;
constexpr int header_row = 8;
constexpr int first_week_row = 10;  // weeks on every second row, at most six of them
constexpr int today_row = 22;
constexpr int keys_row = 24;
constexpr int grid_column = 20;  // the left edge of the seven day columns, six columns each
constexpr int day_width = 6;

struct Calendar {
  int today_year;
  int today_month;
  int today_day;
  int year;  // the month shown
  int month;
};

// The calendar opened on the month of a "MM-DD-YYYY" date.
Calendar calendar_of(const std::string& date) {
  int month = std::stoi(date.substr(0, 2));
  int day = std::stoi(date.substr(3, 2));
  int year = std::stoi(date.substr(6, 4));
  return {year, month, day, year, month};
}

// Moves the shown month by one; at the ends of the four-digit years it stays and beeps.
void step_month(Calendar& calendar, int step) {
  int index = calendar.year * 12 + calendar.month - 1 + step;
  if (index < first_year * 12 || index > last_year * 12 + 11) return console::beep();
  calendar.year = index / 12;
  calendar.month = index % 12 + 1;
}

namespace glyph = console::glyph;

void print_centred(int row, std::string_view text) {
  console::locate(row, (80 - static_cast<int>(text.size())) / 2 + 1);
  console::print_text(text);
}

void draw_frame() {
  console::set_colour(15, 1);
  console::clear_screen();
  console::locate(1, 1);
  console::print_text(
      glyph::frame_line(glyph::double_top_left, glyph::double_across, 78, glyph::double_top_right));
  for (int row = 2; row <= 24; ++row) {
    console::locate(row, 1);
    console::print_text(std::string(1, glyph::double_upright));
    console::locate(row, 80);
    console::print_text(std::string(1, glyph::double_upright));
  }
  console::locate(25, 1);
  console::print_text(glyph::frame_line(glyph::double_bottom_left, glyph::double_across, 78,
                                        glyph::double_bottom_right));
  print_centred(title_row, "ZEM DESK CALENDAR");
}

std::string month_title(const Calendar& calendar) {
  constexpr std::array<std::string_view, 12> names{"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                                   "MAY",       "JUNE",     "JULY",     "AUGUST",
                                                   "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
  return std::string(names[calendar.month - 1]) + " " + std::to_string(calendar.year);
}

void draw_day(const Calendar& calendar, int day, int row, int column) {
  bool today = calendar.year == calendar.today_year && calendar.month == calendar.today_month &&
               day == calendar.today_day;
  if (today) console::set_colour(15, 4);
  console::locate(row, column);
  console::print_text((day < 10 ? "  " : " ") + std::to_string(day) + " ");
  if (today) console::set_colour(15, 1);
}

void draw_month(const Calendar& calendar) {
  print_centred(month_row, month_title(calendar));
  constexpr std::array<std::string_view, 7> weekdays{"SUN", "MON", "TUE", "WED",
                                                     "THU", "FRI", "SAT"};
  for (int column = 0; column < 7; ++column) {
    console::locate(header_row, grid_column + 1 + column * day_width);
    console::print_text(weekdays[column]);
  }
  console::locate(header_row + 1, grid_column);
  console::print_text(std::string(7 * day_width, glyph::single_across));
  int first = console::weekday({calendar.year, calendar.month, 1});
  for (int day = 1; day <= console::days_in_month(calendar.year, calendar.month); ++day) {
    int cell = first + day - 1;
    draw_day(calendar, day, first_week_row + 2 * (cell / 7),
             grid_column + 1 + (cell % 7) * day_width);
  }
}

void draw_calendar(const Calendar& calendar, const std::string& date) {
  draw_frame();
  draw_month(calendar);
  print_centred(today_row, "TODAY IS " + date);
  print_centred(keys_row, "[J] SCRATCH PAD   [A] ADDRESS BOOK   [PGUP]/[PGDN] MONTH   [ESC] QUIT");
}

}  // namespace

void run() {
  const std::string date = console::clock_date();
  Calendar calendar = calendar_of(date);
  for (;;) {
    draw_calendar(calendar, date);
    std::string key = console::wait_key();
    if (key == std::string(1, console::key::esc)) return;
    if (key == "J" || key == "j") console::start_program_beside("zemjot");
    if (key == "A" || key == "a") console::start_program_beside("zemadrs");
    if (key == console::key::page_up) step_month(calendar, -1);
    if (key == console::key::page_down) step_month(calendar, 1);
  }
}

}  // namespace zem
