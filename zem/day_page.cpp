// The day page: every entry of the cursor's day, numbered, with the additions, edits and deletions
// of its appointments; tasks and birthdays are shown but changed only in their own programs.
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/keys.h"
#include "console/text.h"
#include "zem/zem.h"

namespace zem {
namespace {

constexpr int date_row = 3;
constexpr int first_entry_row = 5;
constexpr int last_entry_row = 20;
constexpr int shown_row = 21;  // the appointment an edit or a deletion is about
constexpr int answer_row = 22;
constexpr int keys_row = 24;
constexpr int entry_width = 72;

void blank_row(int row) {
  print_at(row, 2, std::string(78, ' '));
}

std::string number_column(std::size_t number) {
  std::string text = std::to_string(number);
  return std::string(text.size() < 3 ? 3 - text.size() : 0, ' ') + text + "  ";
}

void draw_day_page(const Zem& zem, const DayEntries& entries) {
  draw_frame();
  print_centred(date_row, long_date(zem.cursor));
  const std::vector<AgendaLine> lines = agenda_lines(zem, entries);
  const int room = last_entry_row - first_entry_row + 1;
  const bool all_fit = static_cast<int>(lines.size()) <= room;
  const int shown = all_fit ? static_cast<int>(lines.size()) : room - 1;
  for (int i = 0; i < shown; ++i) {
    console::set_colour(colour_of(lines[i].kind), 1);
    print_at(first_entry_row + i, 3,
             number_column(static_cast<std::size_t>(i) + 1) + lines[i].text.substr(0, entry_width));
  }
  console::set_colour(15, 1);
  if (!all_fit) {
    print_at(last_entry_row, 3,
             "+" + std::to_string(lines.size() - static_cast<std::size_t>(shown)) + " MORE");
  }
  if (lines.empty()) print_at(first_entry_row, 3, "NOTHING ON THIS DAY");
  print_centred(keys_row, "[N] ADD   [NUMBER] EDIT   [D] DELETE   [ESC] BACK TO THE MONTH");
}

void show_question_keys() {
  blank_row(keys_row);
  print_centred(keys_row, "[ENTER] ANSWER   [ESC] CANCEL");
}

// Reads an answer without the blanks around it on the answer row until `accepted` takes it; each
// refusal sounds the bell and asks again. Esc cancels: no answer.
template <typename Accepted>
Answer read_on_answer_row(std::string_view prompt, Accepted accepted) {
  show_question_keys();
  for (;;) {
    const Answer answer = read_line_at(answer_row, 3, prompt, true);
    if (!answer || accepted(*answer)) return answer;
    console::beep();
  }
}

Answer read_time(std::string_view prompt) {
  return read_on_answer_row(
      prompt, [](const std::string& answer) { return answer.empty() || is_real_time(answer); });
}

// A text of at most 27 characters, its blanks kept; a longer one stays on the line with the bell,
// for correction. One of blanks alone counts as Enter.
Answer read_text(std::string_view prompt) {
  show_question_keys();
  Answer text = read_line_at(answer_row, 3, prompt, false, [](std::string_view line) {
    return line.size() <= static_cast<std::size_t>(event_text_length);
  });
  if (text && text->find_first_not_of(' ') == std::string::npos) text->clear();
  return text;
}

void add_appointment_of_day(Zem& zem) {
  const Answer time = read_time("TIME [HHMM], ENTER FOR A DAY NOTE: ");
  if (!time) return;
  const Answer text = read_text("TEXT: ");
  if (!text || text->empty()) return;  // nothing to note: Enter at the text abandons the addition
  add_to_held_year(zem, {zem.cursor.month, zem.cursor.day, *time, *text});
}

// The appointment an entry number names: none for Enter alone or Esc; the bell and the question
// again for a number that is not one of the day's appointments.
const StoredAppointment* read_appointment_number(const DayEntries& entries,
                                                 std::string_view prompt) {
  const Answer answer = read_on_answer_row(prompt, [&entries](const std::string& typed) {
    if (typed.empty()) return true;
    const double number = console::number_of_text(typed);
    return number >= 1 && number <= static_cast<double>(entries.appointments.size()) &&
           number == static_cast<double>(static_cast<std::size_t>(number));
  });
  if (!answer || answer->empty()) return nullptr;
  return &entries.appointments[static_cast<std::size_t>(console::number_of_text(*answer)) - 1];
}

void show_appointment(const StoredAppointment& stored) {
  blank_row(shown_row);
  print_at(shown_row, 3, "NOW: " + appointment_text(stored.appointment));
}

// Esc at either question leaves the appointment as it was.
void edit_appointment_of_day(Zem& zem, const DayEntries& entries) {
  const StoredAppointment* chosen = read_appointment_number(entries, "NUMBER TO EDIT: ");
  if (chosen == nullptr) return;
  show_appointment(*chosen);
  Appointment edited = chosen->appointment;
  const Answer time = read_time("TIME [HHMM], ENTER KEEPS IT: ");
  if (!time) return;
  if (!time->empty()) edited.time = *time;
  const Answer text = read_text("TEXT, ENTER KEEPS IT: ");
  if (!text) return;
  if (!text->empty()) edited.text = *text;
  replace_in_held_year(zem, chosen->record, edited);
}

void delete_appointment_of_day(Zem& zem, const DayEntries& entries) {
  const StoredAppointment* chosen = read_appointment_number(entries, "NUMBER TO DELETE: ");
  if (chosen == nullptr) return;
  show_appointment(*chosen);
  if (read_line_at(answer_row, 3, "DELETE IT (Y/N)? ", true) == "Y") {
    delete_from_held_year(zem, chosen->record);
  }
}

}  // namespace

void run_day_page(Zem& zem) {
  for (;;) {
    const DayEntries entries = entries_of(zem, zem.cursor);
    draw_day_page(zem, entries);
    const std::string key = console::wait_key();
    if (key == std::string(1, console::key::esc)) return;
    if (is_letter_key(key, 'N') || key == console::key::ins) add_appointment_of_day(zem);
    if (is_letter_key(key, 'D')) delete_appointment_of_day(zem, entries);
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
      console::unread_key(key[0]);
      edit_appointment_of_day(zem, entries);
    }
  }
}

}  // namespace zem
