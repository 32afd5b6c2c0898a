// The dates the calendar shows: the tasks falling due and the birthdays read from the other two
// programs' files, and a day's or a month's entries of all three kinds.
#include "zem/desk_dates.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "console/dates.h"
#include "console/record_file.h"
#include "desk_files/birthdays.h"
#include "desk_files/record_walk.h"
#include "desk_files/task_file.h"
#include "zem/held_repeats.h"

namespace zem {
namespace {

// The length of the text without its trailing blanks. Desk texts are mostly blanks at the end, so
// they are skipped eight at a time.
std::size_t trimmed_length(std::string_view bytes) {
  // A field of 27 bytes with a text of 5 goes from 27 to 19 to 11 in two block steps. The last
  // eight bytes then touch the text, so the second loop takes the remaining six blanks one by one.
  // The length test in each loop keeps the look-back inside the text, and a text of blanks alone
  // ends at 0.
  constexpr std::string_view eight_blanks = "        ";
  std::size_t length = bytes.size();
  while (length >= 8 && bytes.substr(length - 8, 8) == eight_blanks) length -= 8;
  while (length > 0 && bytes[length - 1] == ' ') --length;
  return length;
}

// Keeps a field's text without its trailing blanks among the desk texts.
DeskText keep(Zem& zem, std::string_view bytes) {
  // The text is kept as an offset and a length, not as a view, because desk_texts grows with every
  // call and may move its bytes. The offset must be taken before the append. The length has eight
  // bits, so a field may hold at most 255 bytes of text.
  const std::size_t length = trimmed_length(bytes);
  const DeskText kept{static_cast<std::uint32_t>(zem.desk_texts.size()),
                      static_cast<std::uint8_t>(length)};
  zem.desk_texts.append(bytes.substr(0, length));
  return kept;
}

// Room made before reading a file's records, so that they are kept without the copies of a growing
// vector or text; the system gives the memory only as it is filled. A file of more records than a
// desk holds gets no more room than that.
std::size_t room_for(std::int64_t records) {
  constexpr std::int64_t most_desk_records = 65'536;
  return static_cast<std::size_t>(std::clamp<std::int64_t>(records, 0, most_desk_records));
}

void reserve_texts(Zem& zem, std::int64_t records, int width) {
  zem.desk_texts.reserve(zem.desk_texts.size() +
                         room_for(records) * static_cast<std::size_t>(width));
}

// The due dates of the task file by the two-digit year rule. A desk's tasks fall on a few hundred
// days, so each date text is read once and its date kept under its six bytes.
class DueDates {
 public:
  explicit DueDates(int clock_year) : clock_year_(clock_year) {}

  std::optional<Date> of(std::string_view field) {
    static_assert(desk::task_layout.width(desk::date) == 6);
    std::uint64_t text = 0;
    std::memcpy(&text, field.data(), 6);
    Slot& slot = slots_[(text * 0x9E3779B97F4A7C15U) >> (64 - slot_bits)];
    if (!slot.used || slot.text != text)
      slot = {true, text, console::read_mmddyy(field, clock_year_)};
    return slot.date;
  }

 private:
  static constexpr int slot_bits = 10;
  struct Slot {
    bool used = false;
    std::uint64_t text = 0;
    std::optional<Date> date;
  };
  int clock_year_;
  std::array<Slot, std::size_t{1} << slot_bits> slots_{};
};

void read_tasks(Zem& zem) {
  if (!desk::open_task_file_to_read()) return;
  const std::int64_t count = desk::task_count();
  zem.tasks.reserve(room_for(count));
  reserve_texts(zem, count,
                desk::task_layout.width(desk::initials) + desk::task_layout.width(desk::task));
  auto due_dates = std::make_unique<DueDates>(zem.today.year);
  desk::walk_records(
      desk::task_file_number, desk::task_record_length, count,
      [&zem, &due_dates](std::int64_t, std::string_view record) {
        using desk::task_layout;
        if (desk::is_marked(desk::field_in<desk::task_layout, desk::subtract_mark>(record))) return;
        const auto due = due_dates->of(desk::field_in<desk::task_layout, desk::date>(record));
        if (!due) return;
        const DeskText initials =
            keep(zem, desk::field_in<desk::task_layout, desk::initials>(record));
        zem.tasks.push_back(
            {*due, initials, keep(zem, desk::field_in<desk::task_layout, desk::task>(record))});
      });
  console::close_file(desk::task_file_number);
}

void read_birthdays(Zem& zem) {
  std::error_code no_file;
  const std::uintmax_t bytes = std::filesystem::file_size(desk::address_file_name, no_file);
  if (!no_file) {
    const std::int64_t people = static_cast<std::int64_t>(bytes) / desk::address_record_length;
    zem.birthdays.reserve(room_for(people));
    reserve_texts(
        zem, people,
        desk::address_layout.width(desk::first_name) + desk::address_layout.width(desk::last_name));
  }
  desk::walk_birthdays(zem.today.year,
                       [&zem](const Date& born, std::string_view first, std::string_view last) {
                         const DeskText first_kept = keep(zem, first);
                         zem.birthdays.push_back({born, first_kept, keep(zem, last)});
                       });
}

}  // namespace

// The three are cleared together because tasks and birthdays hold offsets into desk_texts.
// Pointers handed out earlier by entries_of are no longer valid after this call.
void read_desk_dates(Zem& zem) {
  zem.tasks.clear();
  zem.birthdays.clear();
  zem.desk_texts.clear();
  read_tasks(zem);
  read_birthdays(zem);
}

// Someone born on 29 February 1960 has the birthday on 28 February in 1991 and on 29 February in
// 1992. entries_of and month_marks both ask here, so the day page and the month agree on the day.
Date birthday_in(const Birthday& birthday, int year) {
  // The birth date is a real date, so only 29 February can miss in another year.
  const bool leap_day = birthday.born.month == 2 && birthday.born.day == 29;
  return {year, birthday.born.month,
          leap_day && !console::is_leap_year(year) ? 28 : birthday.born.day};
}

// The day itself counts: with today at 5 March, a task due on 5 March is late and one due on 6
// March is not.
bool is_late(const Zem& zem, const DueTask& task) {
  return task.due <= zem.today;
}

namespace {

// The one-off appointments of a day of the held year, in time order, then its occurrences, the
// two merged by time with the one-offs first among equals.
std::vector<DayAppointment> appointments_of(const Zem& zem, const Date& day) {
  std::vector<desk::StoredAppointment> one_offs;
  if (day.year == zem.events_year) {
    for (const desk::StoredAppointment& stored : zem.appointments) {
      const desk::Appointment& a = stored.appointment;
      if (a.month == day.month && a.day == day.day) one_offs.push_back(stored);
    }
    desk::sort_by_time(one_offs);
  }
  std::vector<DayAppointment> appointments;
  for (const desk::StoredAppointment& stored : one_offs) appointments.push_back({stored, nullptr});
  for (const desk::Occurrence& occurrence : occurrences_on(zem, day)) {
    const desk::Rule& rule = occurrence.rule->rule;
    appointments.push_back({{0, {day.month, day.day, rule.time, rule.text}}, occurrence.rule});
  }
  std::stable_sort(appointments.begin(), appointments.end(),
                   [](const DayAppointment& one, const DayAppointment& other) {
                     const std::string& a = one.appointment.time;
                     const std::string& b = other.appointment.time;
                     return a.empty() != b.empty() ? a.empty() : a < b;
                   });
  return appointments;
}

}  // namespace

DayEntries entries_of(const Zem& zem, const Date& day) {
  DayEntries entries;
  entries.appointments = appointments_of(zem, day);
  for (const DueTask& task : zem.tasks) {
    if (task.due == day) entries.tasks.push_back(&task);
  }
  for (const Birthday& birthday : zem.birthdays) {
    if (birthday_in(birthday, day.year) == day) entries.birthdays.push_back(&birthday);
  }
  return entries;
}

std::array<DayMarks, 32> month_marks(const Zem& zem) {
  std::array<DayMarks, 32> marks{};
  const Date& shown = zem.cursor;
  if (shown.year == zem.events_year) {
    for (const desk::StoredAppointment& stored : zem.appointments) {
      if (stored.appointment.month == shown.month) marks[stored.appointment.day].appointment = true;
    }
  }
  for (const desk::Occurrence& occurrence : occurrences_in_month(zem, shown.year, shown.month)) {
    marks[occurrence.date.day].appointment = true;
  }
  for (const DueTask& task : zem.tasks) {
    if (task.due.year != shown.year || task.due.month != shown.month) continue;
    marks[task.due.day].task = true;
    if (is_late(zem, task)) marks[task.due.day].late = true;
  }
  for (const Birthday& birthday : zem.birthdays) {
    const Date day = birthday_in(birthday, shown.year);
    if (day.month == shown.month) marks[day.day].birthday = true;
  }
  return marks;
}

}  // namespace zem
