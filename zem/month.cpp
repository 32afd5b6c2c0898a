// The month screen: the grid of the cursor's month with a mark for each kind of entry a day holds,
// the agenda of the day under the cursor beside it, and the keys that move the cursor and lead to
// the day page, GO TO, the printed agenda, help and the other two programs.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/dates.h"
#include "console/glyphs.h"
#include "console/keys.h"
#include "zem/desk_dates.h"
#include "zem/drawing.h"
#include "zem/held_year.h"
#include "zem/input.h"
#include "zem/kinds.h"
#include "zem/month_rows.h"
#include "zem/reminder.h"
#include "zem/screens.h"
#include "zem/state.h"
#include "zem/texts.h"

namespace zem {
namespace {

constexpr int title_row = 3;
constexpr int month_row = 5;
constexpr int header_row = 7;
constexpr int first_week_row = 9;  // weeks on every second row, at most six of them
constexpr int grid_column = 3;     // the left edge of the seven day cells, six columns each
constexpr int cell_width = 6;      // a blank, the day's number, the three kind marks
constexpr int agenda_column = 46;
constexpr int agenda_width = 33;
constexpr int first_agenda_row = 7;
constexpr int last_agenda_row = 20;
constexpr int legend_row = 21;

constexpr int frame_colour = 15;
constexpr int frame_background = 1;

void set_frame_colour() {
  console::set_colour(frame_colour, frame_background);
}

// The day `days` after (or before) the given one.
Date days_later(Date day, int days) {
  for (; days > 0; --days) {
    if (++day.day > console::days_in_month(day.year, day.month)) {
      day.day = 1;
      if (++day.month > 12) {
        day.month = 1;
        ++day.year;
      }
    }
  }
  for (; days < 0; ++days) {
    if (--day.day < 1) {
      if (--day.month < 1) {
        day.month = 12;
        --day.year;
      }
      day.day = console::days_in_month(day.year, day.month);
    }
  }
  return day;
}

// The same day of the month `months` on, or the month's last day when it is shorter.
Date months_later(const Date& day, int months) {
  const int index = day.year * 12 + day.month - 1 + months;
  Date moved{index / 12, index % 12 + 1, day.day};
  moved.day = std::min(day.day, console::days_in_month(moved.year, moved.month));
  return moved;
}

// The day a cursor key moves the cursor to; none for any other key.
std::optional<Date> day_of_cursor_key(const Zem& zem, std::string_view k) {
  namespace key = console::key;
  if (k == key::left) return days_later(zem.cursor, -1);
  if (k == key::right) return days_later(zem.cursor, 1);
  if (k == key::up) return days_later(zem.cursor, -7);
  if (k == key::down) return days_later(zem.cursor, 7);
  if (k == key::page_up) return months_later(zem.cursor, -1);
  if (k == key::page_down) return months_later(zem.cursor, 1);
  if (k == key::home) return zem.today;
  return std::nullopt;
}

// Puts the cursor on the day, holding its year's appointments; outside the calendar's hundred
// years it stays and the bell sounds.
void move_cursor(Zem& zem, const Date& day) {
  if (!is_calendar_year(zem.today, day.year)) return console::beep();
  put_cursor_on(zem, day);
}

int cell_column(int cell) {
  return grid_column + (cell % 7) * cell_width;
}

void draw_day(const Zem& zem, const DayMarks& marks, int day, int row, int column) {
  const Date date{zem.cursor.year, zem.cursor.month, day};
  const bool today = date == zem.today;
  if (date == zem.cursor) {
    console::set_colour(today ? 4 : 0, 7);
  } else if (today) {
    console::set_colour(15, 4);
  }
  print_at(row, column, (day < 10 ? "  " : " ") + std::to_string(day));
  const auto mark = [](bool shown, Kind kind) {
    console::set_colour(colour_of(kind), frame_background);
    console::print_text(std::string(1, shown ? mark_of(kind) : ' '));
  };
  mark(marks.appointment, Kind::appointment);
  mark(marks.task, marks.late ? Kind::late : Kind::task);
  mark(marks.birthday, Kind::birthday);
  set_frame_colour();
}

void draw_grid(const Zem& zem) {
  const int year = zem.cursor.year;
  const int month = zem.cursor.month;
  const std::string title = month_title(year, month);
  print_at(month_row, grid_column + (7 * cell_width - static_cast<int>(title.size())) / 2, title);
  static constexpr const char* weekdays[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  for (int column = 0; column < 7; ++column) {
    print_at(header_row, cell_column(column) + 1, weekdays[column]);
  }
  print_at(header_row + 1, grid_column, std::string(7 * cell_width, console::glyph::single_across));
  const std::array<DayMarks, 32> marks = month_marks(zem);
  const int first = console::weekday({year, month, 1});
  for (int day = 1; day <= console::days_in_month(year, month); ++day) {
    const int cell = first + day - 1;
    draw_day(zem, marks[day], day, first_week_row + 2 * (cell / 7), cell_column(cell));
  }
}

void draw_agenda(const Zem& zem) {
  print_at(month_row, agenda_column, long_date(zem.cursor));
  print_at(month_row + 1, agenda_column, std::string(agenda_width, console::glyph::single_across));
  const std::vector<AgendaLine> lines = agenda_lines(zem, entries_of(zem, zem.cursor));
  const int room = last_agenda_row - first_agenda_row + 1;
  const bool all_fit = static_cast<int>(lines.size()) <= room;
  const int shown = all_fit ? static_cast<int>(lines.size()) : room - 1;
  for (int i = 0; i < shown; ++i) {
    console::set_colour(colour_of(lines[i].kind), frame_background);
    // Padded in the line's own colour, so that a change of day rarely needs a change of colour.
    std::string text = lines[i].text.substr(0, agenda_width);
    text.resize(agenda_width, ' ');
    print_at(first_agenda_row + i, agenda_column, text);
  }
  set_frame_colour();
  if (!all_fit) {
    print_at(last_agenda_row, agenda_column,
             "+" + std::to_string(lines.size() - static_cast<std::size_t>(shown)) + " MORE");
  }
}

void draw_legend() {
  static constexpr struct {
    Kind kind;
    const char* name;
  } entries[] = {{Kind::appointment, " APPOINTMENT    "},
                 {Kind::task, " TASK DUE    "},
                 {Kind::late, " LATE TASK    "},
                 {Kind::birthday, " BIRTHDAY"}};
  console::locate(legend_row, 13);
  for (const auto& entry : entries) {
    console::set_colour(colour_of(entry.kind), frame_background);
    console::print_text(std::string(1, mark_of(entry.kind)));
    set_frame_colour();
    console::print_text(entry.name);
  }
}

void draw_month_screen(const Zem& zem) {
  draw_frame();
  print_centred(title_row, "ZEM DESK CALENDAR");
  draw_grid(zem);
  draw_agenda(zem);
  draw_legend();
  print_centred(today_row, "TODAY IS " + console::clock_date());
  print_centred(keys_row,
                "[ENTER] DAY  [P] PRINT  [F1] HELP  [J] SCRATCH PAD  [A] ADDRESSES  [ESC] QUIT");
  print_centred(cursor_keys_row,
                "[<-][->] DAY  [UP][DOWN] WEEK  [PGUP][PGDN] MONTH  [HOME] TODAY  [G] GO TO");
}

}  // namespace

Next run_month(Zem& zem) {
  namespace key = console::key;
  for (;;) {
    draw_month_screen(zem);
    const std::string k = wait_key_with_reminders(zem);
    if (const auto day = day_of_cursor_key(zem, k)) {
      move_cursor(zem, *day);
      continue;
    }
    if (k == std::string(1, key::esc)) return Next::leave;
    if (is_letter_key(k, 'J')) return hand_off(zem, "zemjot");
    if (is_letter_key(k, 'A')) return hand_off(zem, "zemadrs");
    if (is_letter_key(k, 'G')) return go_to_date(zem);
    if (k == std::string(1, key::enter)) return run_day_page(zem);
    if (is_letter_key(k, 'P')) return print_month_agenda(zem);
    if (k == key::f1 || k == "?") return show_help();
  }
}

}  // namespace zem
