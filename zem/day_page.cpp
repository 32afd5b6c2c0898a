// The day page: every entry of the cursor's day, numbered, with the additions, edits and deletions
// of its appointments and of the occurrences of repeating ones, and R, which makes one repeat;
// tasks and birthdays are shown but changed only in their own programs.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "console/text.h"
#include "desk_files/events.h"
#include "zem/answer_row.h"
#include "zem/desk_dates.h"
#include "zem/drawing.h"
#include "zem/held_repeats.h"
#include "zem/held_year.h"
#include "zem/input.h"
#include "zem/kinds.h"
#include "zem/reminder.h"
#include "zem/rule_questions.h"
#include "zem/screens.h"
#include "zem/state.h"
#include "zem/texts.h"

namespace zem {
namespace {

constexpr int date_row = 3;
constexpr int first_entry_row = 5;
constexpr int last_entry_row = 20;
constexpr int scroll_row = 23;  // which entries are shown, when they do not all fit
constexpr int entry_width = 72;
constexpr std::size_t page_size = last_entry_row - first_entry_row + 1;

std::string number_column(std::size_t number) {
  std::string text = std::to_string(number);
  return std::string(text.size() < 3 ? 3 - text.size() : 0, ' ') + text + "  ";
}

// The index of the first entry shown when the page stands at the end of the list.
std::size_t last_top(std::size_t count) {
  return count > page_size ? count - page_size : 0;
}

// The entries from index `top` on, as many as fit, numbered from 1 for the day's first entry.
void draw_day_page(const Zem& zem, const std::vector<AgendaLine>& lines, std::size_t top) {
  draw_frame();
  print_centred(date_row, long_date(zem.cursor));
  const std::size_t end = std::min(lines.size(), top + page_size);
  for (std::size_t i = top; i < end; ++i) {
    console::set_colour(colour_of(lines[i].kind), 1);
    print_at(first_entry_row + static_cast<int>(i - top), 3,
             number_column(i + 1) + lines[i].text.substr(0, entry_width));
  }
  console::set_colour(15, 1);
  if (lines.size() > page_size) {
    print_centred(scroll_row, "ENTRIES " + std::to_string(top + 1) + "-" + std::to_string(end) +
                                  " OF " + std::to_string(lines.size()) +
                                  "   [UP] [DOWN] [PGUP] [PGDN] SCROLL");
  }
  if (lines.empty()) print_at(first_entry_row, 3, "NOTHING ON THIS DAY");
  print_centred(day_keys_row,
                "[N] ADD  [NUMBER] EDIT  [D] DELETE  [R] REPEAT  [ESC] BACK TO THE MONTH");
}

// How far a key scrolls the entries: one with Up and Down, a page with PgUp and PgDn; none for
// any other key.
std::optional<std::ptrdiff_t> scroll_step(std::string_view key) {
  namespace key_name = console::key;
  const auto page = static_cast<std::ptrdiff_t>(page_size);
  if (key == key_name::up) return -1;
  if (key == key_name::down) return 1;
  if (key == key_name::page_up) return -page;
  if (key == key_name::page_down) return page;
  return std::nullopt;
}

// The first entry shown after the step, never past either end of the list; the bell when the
// page cannot move.
std::size_t scrolled(std::size_t top, std::ptrdiff_t step, std::size_t count) {
  const auto last = static_cast<std::ptrdiff_t>(last_top(count));
  const std::ptrdiff_t moved =
      std::clamp(static_cast<std::ptrdiff_t>(top) + step, std::ptrdiff_t{0}, last);
  if (moved == static_cast<std::ptrdiff_t>(top)) console::beep();
  return static_cast<std::size_t>(moved);
}

Answer read_time(std::string_view prompt) {
  return ask_on_answer_row(prompt, [](const std::string& answer) {
    return answer.empty() || desk::is_real_time(answer);
  });
}

// A text of at most 27 characters, its blanks kept; a longer one stays on the line with the bell,
// for correction. One of blanks alone counts as Enter.
Answer read_text(std::string_view prompt) {
  show_question_keys();
  Answer text = read_line_at(answer_row, 3, prompt, false, [](std::string_view line) {
    return line.size() <= static_cast<std::size_t>(desk::event_text_length);
  });
  if (text && text->find_first_not_of(' ') == std::string::npos) text->clear();
  return text;
}

// The rule of an appointment of the cursor's day, before its pattern is asked.
desk::Rule rule_from(const Zem& zem, const desk::Appointment& appointment) {
  desk::Rule rule;
  rule.first = zem.cursor;
  rule.time = appointment.time;
  rule.text = appointment.text;
  return rule;
}

// After the text, the last day or the rule; Esc at any question there abandons the addition.
void add_appointment_of_day(Zem& zem) {
  const Answer time = read_time("TIME [HHMM], ENTER FOR A DAY NOTE: ");
  if (!time) return;
  const Answer text = read_text("TEXT: ");
  if (!text || text->empty()) return;  // nothing to note: Enter at the text abandons the addition
  const desk::Appointment added{zem.cursor.month, zem.cursor.day, *time, *text};
  const Repetition repetition = ask_repetition(rule_from(zem, added));
  if (repetition.cancelled) return;
  if (repetition.rule) return add_rule_to_desk(zem, *repetition.rule);
  add_to_held_year(zem, added);
}

// The appointment an entry number names: none for Enter alone or Esc; the bell and the question
// again for a number that is not one of the day's appointments.
const DayAppointment* read_appointment_number(const DayEntries& entries, std::string_view prompt) {
  const Answer answer = ask_on_answer_row(prompt, [&entries](const std::string& typed) {
    if (typed.empty()) return true;
    const double number = console::number_of_text(typed);
    return number >= 1 && number <= static_cast<double>(entries.appointments.size()) &&
           number == static_cast<double>(static_cast<std::size_t>(number));
  });
  if (!answer || answer->empty()) return nullptr;
  return &entries.appointments[static_cast<std::size_t>(console::number_of_text(*answer)) - 1];
}

// "NOW:" and the appointment, and how an occurrence's rule repeats.
void show_appointment(const DayAppointment& appointment) {
  std::string text = "NOW: " + appointment_text(appointment);
  if (appointment.rule != nullptr) text += "   " + rule_text(appointment.rule->rule);
  blank_row(shown_row);
  print_at(shown_row, 3, text.substr(0, 76));
}

// Which occurrences of its rule a change of the occurrence on the cursor's day is about; "AND
// LATER" is offered except on the rule's first date, where it would be all of them.
std::optional<Reach> ask_reach(const Zem& zem, const desk::StoredRule& stored) {
  const bool later = zem.cursor != stored.rule.first;
  const Answer answer = ask_on_answer_row(
      later ? "THIS ONE, THIS AND LATER, OR ALL (T/L/A)? " : "THIS ONE, OR ALL (T/A)? ",
      [later](const std::string& typed) { return is_one_of(typed, later ? "TLA" : "TA"); });
  if (!answer) return std::nullopt;
  if (is_one_of(*answer, "T")) return Reach::this_one;
  return is_one_of(*answer, "L") ? Reach::this_and_later : Reach::all;
}

// The time and the text, each kept with Enter; none after Esc at either.
std::optional<desk::Appointment> ask_changes(desk::Appointment edited) {
  const Answer time = read_time("TIME [HHMM], ENTER KEEPS IT: ");
  if (!time) return std::nullopt;
  if (!time->empty()) edited.time = *time;
  const Answer text = read_text("TEXT, ENTER KEEPS IT: ");
  if (!text) return std::nullopt;
  if (!text->empty()) edited.text = *text;
  return edited;
}

// Esc at any question leaves the appointment as it was; an occurrence left as it was writes
// nothing.
void edit_appointment_of_day(Zem& zem, const DayEntries& entries) {
  const DayAppointment* chosen = read_appointment_number(entries, "NUMBER TO EDIT: ");
  if (chosen == nullptr) return;
  show_appointment(*chosen);
  if (chosen->rule == nullptr) {
    const auto edited = ask_changes(chosen->appointment);
    if (edited) replace_in_held_year(zem, chosen->record, *edited);
    return;
  }
  const auto reach = ask_reach(zem, *chosen->rule);
  if (!reach) return;
  const auto edited = ask_changes(chosen->appointment);
  if (!edited || *edited == chosen->appointment) return;
  change_occurrence(zem, *chosen->rule, zem.cursor, *reach, *edited);
}

void delete_appointment_of_day(Zem& zem, const DayEntries& entries) {
  const DayAppointment* chosen = read_appointment_number(entries, "NUMBER TO DELETE: ");
  if (chosen == nullptr) return;
  show_appointment(*chosen);
  std::optional<Reach> reach;
  if (chosen->rule != nullptr) {
    reach = ask_reach(zem, *chosen->rule);
    if (!reach) return;
  }
  if (read_line_at(answer_row, 3, "DELETE IT (Y/N)? ", true) != "Y") return;
  if (reach) return delete_occurrence(zem, *chosen->rule, zem.cursor, *reach);
  delete_from_held_year(zem, chosen->record);
}

// R: a one-off appointment of the day becomes a rule from the day on; an occurrence's rule is
// asked again from its first date, its time and text kept.
void repeat_appointment_of_day(Zem& zem, const DayEntries& entries) {
  const DayAppointment* chosen = read_appointment_number(entries, "NUMBER TO REPEAT: ");
  if (chosen == nullptr) return;
  show_appointment(*chosen);
  if (chosen->rule == nullptr) {
    const auto rule = ask_rule(rule_from(zem, chosen->appointment));
    if (rule) make_repeating(zem, chosen->record, *rule);
    return;
  }
  const desk::StoredRule stored = *chosen->rule;
  const auto rule = ask_rule(stored.rule);
  if (rule && *rule != stored.rule) replace_rule_of_desk(zem, stored.record, *rule);
}

}  // namespace

Next run_day_page(Zem& zem) {
  std::size_t top = 0;  // the index of the first entry shown
  for (;;) {
    const DayEntries entries = entries_of(zem, zem.cursor);
    const std::vector<AgendaLine> lines = agenda_lines(zem, entries);
    top = std::min(top, last_top(lines.size()));
    draw_day_page(zem, lines, top);
    const std::string key = wait_key_with_reminders(zem);
    if (key == std::string(1, console::key::esc)) return Next::menu;
    if (const auto step = scroll_step(key)) top = scrolled(top, *step, lines.size());
    if (is_letter_key(key, 'N') || key == console::key::ins) add_appointment_of_day(zem);
    if (is_letter_key(key, 'D')) delete_appointment_of_day(zem, entries);
    if (is_letter_key(key, 'R')) repeat_appointment_of_day(zem, entries);
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
      console::unread_key(key[0]);
      edit_appointment_of_day(zem, entries);
    }
  }
}

}  // namespace zem
