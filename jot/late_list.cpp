// LATE LIST: on a cleared screen, every task due today or earlier, one 80-column line each in
// record order, scrolling without a pause; Enter restarts the scratch pad. Only the lines that stay
// on the screen are drawn.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/dates.h"
#include "console/error.h"
#include "console/line_entry.h"
#include "console/record_file.h"
#include "console/text.h"
#include "desk_files/task_file.h"
#include "jot/jot.h"
#include "jot/task_list.h"

namespace jot {
namespace {

constexpr std::string_view heading =
    "### DATE     TASK                                                      CATEGORY";
constexpr int listed_task_width = 59;
constexpr int listed_initials_width = 5;
// Nothing is shown while the list scrolls by, so of a long list only the lines in the text window
// at its end are seen: a late line that has this many after it has scrolled off the screen.
constexpr int text_window_rows = console::screen_rows - 1;
// The records looked at together: one read of 64 KiB where the file is not held.
constexpr std::int64_t block_records = 512;

// Decides which due date fields are today or earlier: the field, read with the suite's two-digit
// year rule, is a real date not after today. The due number stays as stored but is not consulted:
// from 2000 on it is negative and would hide every late task. A field of six digits with a month
// and a day that every year has (by far the most common) is ordered without being read: the two
// year digits' place in the hundred years the rule spans, then the month and the day, against
// today's; any other field is read in full.
class LateCutoff {
 public:
  explicit LateCutoff(const console::Date& today) : today_(today) {
    const int earliest = today.year - years_before_today;
    for (int digits = 0; digits < 100; ++digits) {
      year_place_[static_cast<std::size_t>(digits)] =
          console::full_year(digits, today.year) - earliest;
    }
    today_order_ = order(years_before_today, today.month, today.day);
  }

  bool is_late(std::string_view field) const {
    const auto digit = [field](std::size_t at) { return field[at] - '0'; };
    const bool six_digits =
        field.size() >= 6 && std::all_of(field.begin(), field.begin() + 6,
                                         [](char ch) { return ch >= '0' && ch <= '9'; });
    if (six_digits) {
      const int month = digit(0) * 10 + digit(1);
      const int day = digit(2) * 10 + digit(3);
      if (month >= 1 && month <= 12 && day >= 1 && day <= days_every_month_has) {
        const int year_place = year_place_[static_cast<std::size_t>(digit(4) * 10 + digit(5))];
        return order(year_place, month, day) <= today_order_;
      }
    }
    const std::optional<console::Date> due = console::read_mmddyy(field, today_.year);
    return due && *due <= today_;
  }

 private:
  static constexpr int years_before_today = 50;  // today's year is this far into the span
  static constexpr int days_every_month_has = 28;

  static int order(int year_place, int month, int day) {
    return (year_place * 100 + month) * 100 + day;
  }

  console::Date today_;
  std::array<int, 100> year_place_{};
  int today_order_ = 0;
};

// The record numbers of the last late tasks read, as many as the text window has rows, oldest
// first.
class LastLateTasks {
 public:
  void add(std::int64_t record) {
    records_[static_cast<std::size_t>(count_++ % text_window_rows)] = record;
  }
  template <typename Visit>
  void each(Visit visit) const {
    const std::int64_t kept = std::min<std::int64_t>(count_, text_window_rows);
    for (std::int64_t i = count_ - kept; i < count_; ++i)
      visit(records_[static_cast<std::size_t>(i % text_window_rows)]);
  }

 private:
  std::array<std::int64_t, text_window_rows> records_{};
  std::int64_t count_ = 0;
};

void write_late_line(std::int64_t record) {
  console::read_record(desk::task_file_number, record);
  const std::string date_text = task_field(desk::date);
  console::print_formatted("###", static_cast<double>(record));
  write_date(date_text, " ", " ", console::print_text, console::stay);
  console::print_text(console::left_text(task_field(desk::task), listed_task_width));
  console::print_text(" ->");
  console::print_text(console::left_text(task_field(desk::initials), listed_initials_width),
                      console::newline);
}

}  // namespace

Next run_late_list(Jot& jot) {
  console::clear_screen();
  console::print_text(heading, console::newline);
  console::print_text(std::string(79, '-'), console::newline);
  // Opened afresh, so the list reads the file as it stands on the disk.
  console::close_file(desk::task_file_number);
  desk::open_task_file();
  const std::int64_t count = desk::task_count();
  LastLateTasks late;
  const LateCutoff cutoff(jot.today_date);
  // Writing the last lines after the heading scrolls the heading away exactly as writing every
  // line would; so does an error part way, which ends the program below them.
  try {
    std::string block;
    for (std::int64_t first = 1; first <= count; first += block_records) {
      const std::int64_t records = std::min(block_records, count - first + 1);
      console::read_records_into(desk::task_file_number, first, records, block);
      for (std::int64_t i = 0; i < records; ++i) {
        const std::string_view date_field = std::string_view(block).substr(
            static_cast<std::size_t>(i * desk::task_record_length +
                                     desk::task_layout.offset(desk::date)),
            static_cast<std::size_t>(desk::task_layout.width(desk::date)));
        if (cutoff.is_late(date_field)) late.add(first + i);
      }
    }
  } catch (const console::Error&) {
    late.each(write_late_line);
    throw;
  }
  late.each(write_late_line);
  console::close_file(desk::task_file_number);
  console::print_text("", console::newline);
  console::print_text("", console::newline);
  console::input_field("[CR] FOR CALENDAR...", console::newline);
  return Next::restart;
}

}  // namespace jot
