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

// Due today or earlier: the task's date field, read with the suite's two-digit year rule, is a
// real date not after today. The due number stays as stored but is not consulted: from 2000 on it
// is negative and would hide every late task.
bool is_late(std::string_view date_field, const console::Date& today) {
  const std::optional<console::Date> due = console::read_mmddyy(date_field, today.year);
  return due && *due <= today;
}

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
  // Writing the last lines after the heading scrolls the heading away exactly as writing every
  // line would; so does an error part way, which ends the program below them.
  try {
    for (std::int64_t first = 1; first <= count; first += block_records) {
      const std::int64_t records = std::min(block_records, count - first + 1);
      const std::string block = console::read_records(desk::task_file_number, first, records);
      for (std::int64_t i = 0; i < records; ++i) {
        const std::string_view date_field = std::string_view(block).substr(
            static_cast<std::size_t>(i * desk::task_record_length +
                                     desk::task_layout.offset(desk::date)),
            static_cast<std::size_t>(desk::task_layout.width(desk::date)));
        if (is_late(date_field, jot.today_date)) late.add(first + i);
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
