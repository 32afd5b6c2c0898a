// The calendar's spine: its start, the events file of the year on show, the frame that every
// screen of it shares, and the program's entry.
#include "zem/zem.h"

#include <algorithm>
#include <cstdio>

#include "console/console.h"
#include "console/dates.h"
#include "console/glyphs.h"
#include "console/lifecycle.h"
#include "console/line_entry.h"
#include "zem/calendar.h"

namespace zem {

Zem start_calendar() {
  Zem zem;
  console::set_printer_width("LPT1:", 100);
  zem.today = console::clock_day();
  zem.cursor = take_handed_over_day(zem.today).value_or(zem.today);
  read_desk_dates(zem);
  hold_year(zem, zem.cursor.year);
  return zem;
}

bool is_calendar_year(const Date& today, int year) {
  return year >= std::max(1, today.year - 50) && year <= std::min(9999, today.year + 49);
}

void hold_year(Zem& zem, int year) {
  if (zem.events_file_open) desk::close_events_file();
  zem.events_year = year;
  zem.events_file_open = desk::open_events_file(year);
  zem.appointments =
      zem.events_file_open ? desk::read_appointments(year) : std::vector<desk::StoredAppointment>{};
}

void add_to_held_year(Zem& zem, const desk::Appointment& appointment) {
  if (!zem.events_file_open) {
    desk::create_events_file(zem.events_year);
    zem.events_file_open = true;
  }
  const std::int64_t record = desk::add_appointment(appointment);
  zem.appointments.push_back({record, appointment});
}

void replace_in_held_year(Zem& zem, std::int64_t record, const desk::Appointment& appointment) {
  desk::replace_appointment(record, appointment);
  for (desk::StoredAppointment& stored : zem.appointments) {
    if (stored.record == record) stored.appointment = appointment;
  }
}

void delete_from_held_year(Zem& zem, std::int64_t record) {
  desk::delete_appointment(record);
  std::erase_if(zem.appointments, [record](const desk::StoredAppointment& stored) {
    return stored.record == record;
  });
}

Answer read_line_at(int row, int column, std::string_view prompt, bool trim,
                    const std::function<bool(std::string_view)>& fits) {
  print_at(row, 2, std::string(78, ' '));
  console::locate(row, column);
  Answer answer = console::input_line(prompt, {.esc_cancels = true, .accepts = fits});
  if (!answer || !trim) return answer;
  answer->erase(answer->find_last_not_of(' ') + 1);
  answer->erase(0, std::min(answer->find_first_not_of(' '), answer->size()));
  return answer;
}

bool is_letter_key(std::string_view key, char upper) {
  return key.size() == 1 && (key[0] == upper || key[0] == upper - 'A' + 'a');
}

void print_at(int row, int column, std::string_view text) {
  console::locate(row, column);
  console::print_text(text);
}

void print_centred(int row, std::string_view text) {
  print_at(row, (80 - static_cast<int>(text.size())) / 2 + 1, text);
}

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

std::string long_date(const Date& day) {
  static constexpr const char* names[] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                          "THURSDAY", "FRIDAY", "SATURDAY"};
  char text[32];
  std::snprintf(text, sizeof text, "%s %02d-%02d-%04d", names[console::weekday(day)], day.month,
                day.day, day.year);
  return text;
}

std::string month_title(int year, int month) {
  static constexpr const char* names[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                          "MAY",       "JUNE",     "JULY",     "AUGUST",
                                          "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
  return std::string(names[month - 1]) + " " + std::to_string(year);
}

void run() {
  Zem zem = start_calendar();
  run_month(zem);
}

}  // namespace zem
