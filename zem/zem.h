// The desk calendar's state and the pieces its screens share: the dates it shows from the scratch
// pad's tasks and the address book's people, the appointments of the year on show, the frame, and
// the lines in which a day's entries are written on the screen and on paper.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/lifecycle.h"
#include "desk_files/events.h"

namespace zem {

using console::Date;

// A text of the desk kept in Zem::desk_texts, where the texts of thousands of tasks and people lie
// one after another instead of costing an allocation each: where it starts and its length.
struct DeskText {
  std::uint32_t at = 0;
  std::uint8_t length = 0;
};

// A task of "ZEM-TODO.FIL" that is not marked as completed and has a real due date.
struct DueTask {
  Date due;
  DeskText initials;  // trailing blanks removed, as for every desk text
  DeskText text;
};

// A person of "ZEMADRS.FIL" with a real birth date.
struct Birthday {
  Date born;
  DeskText first_name;
  DeskText last_name;
};

// Everything the calendar keeps while it runs; a fresh start assigns a new value.
struct Zem {
  Date today;
  Date cursor;                      // the day under the day cursor; its month is the one shown
  std::vector<DueTask> tasks;       // in record order
  std::vector<Birthday> birthdays;  // in record order
  std::string desk_texts;           // the tasks' and the people's texts
  int events_year = 0;              // the year whose appointments are held
  bool events_file_open = false;    // that year's file exists and is open as events_file_number
  std::vector<desk::StoredAppointment> appointments;  // of events_year, in record order
};

// The calendar's start: today from the clock, the tasks and people read, today's year held.
Zem start_calendar();

// The hundred years the calendar shows and changes: those that the two-digit year rule names
// from today's year (in 2026, 1976-2075), within the years 1-9999. An events file is named by the
// last two digits of its year, so outside them a year would show another year's file.
bool is_calendar_year(const Date& today, int year);

// The day under the cursor goes with the hand-off to the scratch pad or the address book, which
// pass their environment on to the calendar they start again: ZEM_DAY=YYYY-MM-DD.
void hand_over_day(const Date& day);
// The day handed over, which the environment then holds no more: none when it is missing, not a
// real date written YYYY-MM-DD, or not of the calendar's years (the calendar starts on today).
std::optional<Date> take_handed_over_day(const Date& today);

// Reads the due tasks and the birthdays, each file for reading alone under a shared lock and closed
// again at once. A missing file holds nothing and is not created.
void read_desk_dates(Zem& zem);

// Makes the year the one whose appointments are held: the events file of the year held before is
// closed; the year's file is opened when it exists (and stays open, so that a second calendar or
// the scratch pad on it is refused with "Permission denied") and read. Nothing is created.
void hold_year(Zem& zem, int year);
// Stores an appointment of the held year (its file created when missing) and keeps it in the list.
void add_to_held_year(Zem& zem, const desk::Appointment& appointment);
void replace_in_held_year(Zem& zem, std::int64_t record, const desk::Appointment& appointment);
void delete_from_held_year(Zem& zem, std::int64_t record);

// The day a birthday falls on in a year: its month and day, 29 February on 28 February in the
// years that have none.
Date birthday_in(const Birthday& birthday, int year);
// A due task is late when its date is not after today.
bool is_late(const Zem& zem, const DueTask& task);

// The entries of one day of the held year: appointments in time order, day notes first.
struct DayEntries {
  std::vector<desk::StoredAppointment> appointments;
  std::vector<const DueTask*> tasks;
  std::vector<const Birthday*> birthdays;
  std::size_t size() const { return appointments.size() + tasks.size() + birthdays.size(); }
};
DayEntries entries_of(const Zem& zem, const Date& day);

// The kinds of entry a day of the shown month holds, by day of the month (index 1-31).
struct DayMarks {
  bool appointment = false;
  bool task = false;
  bool late = false;
  bool birthday = false;
};
std::array<DayMarks, 32> month_marks(const Zem& zem);

// Entry texts without a kind mark: "12:30 LUNCH WITH KH" or "NOTE  BANK HOLIDAY", "JS: ORDER
// PAPER", "JOHN SMITH, 35" (the age reached in that year, when the birth year lies before it).
std::string appointment_text(const desk::Appointment& appointment);
std::string task_text(const Zem& zem, const DueTask& task);
// The person's first and last name, one blank between them.
std::string birthday_name(const Zem& zem, const Birthday& birthday);
std::string birthday_text(const Zem& zem, const Birthday& birthday, int year);

// The kinds' marks and colours on the blue of the frame, shared by the grid, the legend and the
// agenda.
enum class Kind { appointment, task, late, birthday };
char mark_of(Kind kind);
int colour_of(Kind kind);

// One line of a day's agenda: its kind and its text with the kind mark before tasks and birthdays.
struct AgendaLine {
  Kind kind;
  std::string text;
};
std::vector<AgendaLine> agenda_lines(const Zem& zem, const DayEntries& entries);

// Blanks columns 2-79 of the row and reads a whole line typed after the prompt at the column. A
// comma is part of the answer: no answer is ever refused with "Redo from start", whose extra rows
// would scroll the frame. `trim` drops the blanks around the answer. Esc cancels the question: no
// answer. A line that `fits` refuses stays on the row with the bell, for correction.
using Answer = std::optional<std::string>;
Answer read_line_at(int row, int column, std::string_view prompt, bool trim,
                    const std::function<bool(std::string_view)>& fits = {});

// The key is the letter (given in upper case) in either case.
bool is_letter_key(std::string_view key, char upper);

// Frame and texts shared by the calendar's screens.
void draw_frame();
void print_centred(int row, std::string_view text);
void print_at(int row, int column, std::string_view text);
// "TUESDAY 03-05-1991".
std::string long_date(const Date& day);
std::string month_title(int year, int month);

// The screens and functions of the calendar.
// The month screen: returns when the user leaves with Esc; J and A start the other programs.
void run_month(Zem& zem);
// The day page of the cursor's day: adds, edits and deletes its appointments; Esc returns.
void run_day_page(Zem& zem);
// The agenda of the month shown, on the printer channel as one printout; then the month screen
// tells where it went until a key is pressed.
void print_month_agenda(const Zem& zem);
// The help screen of the calendar's keys; any key returns.
void show_help();

}  // namespace zem
