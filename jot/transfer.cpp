// The transfer of completed tasks into the done-file under an intent file, and its completion at
// the next start when it was cut short.
#include "jot/transfer.h"

#include <cctype>
#include <istream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "console/intent_file.h"
#include "console/record_file.h"
#include "desk_files/done_file.h"
#include "desk_files/task_file.h"
#include "jot/task_list.h"

namespace jot {
namespace {

// A task the transfer moves: its record and its initials, text and date as they stood when the
// transfer began. An intent file of the previous version recorded the record alone.
struct ListedTask {
  std::int64_t record = 0;
  std::optional<std::string> recorded;
};

// What the intent file holds: the done-file's year, the done record the first task becomes, and
// the tasks in the order they move.
struct Transfer {
  std::string year;
  std::int64_t first_done = 0;
  std::vector<ListedTask> tasks;
};

// Initials, task and date lead the record: the fields that tell one task from another.
constexpr std::size_t recorded_length = desk::task_layout.offset(desk::delete_mark);

std::string task_in_buffer() {
  return task_field(desk::initials) + task_field(desk::task) + task_field(desk::date);
}

constexpr std::string_view hex_digits = "0123456789ABCDEF";

// A task may hold any byte: the intent file writes each as two hexadecimal digits, so that it
// stays words on lines.
std::string hex_of(std::string_view bytes) {
  std::string hex;
  for (const unsigned char byte : bytes) {
    hex += hex_digits[byte >> 4];
    hex += hex_digits[byte & 0xF];
  }
  return hex;
}

std::optional<std::string> bytes_of_hex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t at = 0; at < hex.size(); at += 2) {
    const std::size_t high = hex_digits.find(hex[at]);
    const std::size_t low = hex_digits.find(hex[at + 1]);
    if (high == std::string_view::npos || low == std::string_view::npos) return std::nullopt;
    bytes += static_cast<char>(high << 4 | low);
  }
  return bytes;
}

// "SUBTRACT", "YEAR yy", "FIRST n", then one line "TASK record fields-in-hexadecimal" per task.
std::string intent_text(const Transfer& transfer) {
  std::string text =
      "SUBTRACT\nYEAR " + transfer.year + "\nFIRST " + std::to_string(transfer.first_done) + "\n";
  for (const ListedTask& listed : transfer.tasks) {
    text += "TASK " + std::to_string(listed.record) + " " + hex_of(*listed.recorded) + "\n";
  }
  return text;
}

bool is_year(const std::string& text) {
  return text.size() == 2 && std::isdigit(static_cast<unsigned char>(text[0])) &&
         std::isdigit(static_cast<unsigned char>(text[1]));
}

// The previous version's list after its word "TASKS": the record numbers alone.
bool read_record_numbers(std::istream& words, std::vector<ListedTask>& tasks) {
  for (std::int64_t record; words >> record;) tasks.push_back({record, std::nullopt});
  return words.eof();
}

// The lines of this version's tasks, `word` being the first word of the first.
bool read_recorded_tasks(std::istream& words, std::string word, std::vector<ListedTask>& tasks) {
  do {
    ListedTask listed;
    std::string hex;
    if (word != "TASK" || !(words >> listed.record >> hex)) return false;
    listed.recorded = bytes_of_hex(hex);
    if (!listed.recorded || listed.recorded->size() != recorded_length) return false;
    tasks.push_back(std::move(listed));
  } while (words >> word);
  return true;
}

// The transfer an intent file tells of, written by this version or the previous one; none when
// the text is not one of those written for the task file as it is (a record number outside it, a
// year that is not two digits).
std::optional<Transfer> transfer_of(const std::string& text) {
  std::istringstream words(text);
  Transfer transfer;
  std::string kind, year_word, first_word, tasks_word;
  if (!(words >> kind >> year_word >> transfer.year >> first_word >> transfer.first_done >>
        tasks_word) ||
      kind != "SUBTRACT" || year_word != "YEAR" || first_word != "FIRST" ||
      !is_year(transfer.year) || transfer.first_done < 1) {
    return std::nullopt;
  }
  const bool read = tasks_word == "TASKS" ? read_record_numbers(words, transfer.tasks)
                                          : read_recorded_tasks(words, tasks_word, transfer.tasks);
  if (!read) return std::nullopt;
  const std::int64_t count = desk::task_count();
  for (const ListedTask& listed : transfer.tasks) {
    if (listed.record < 1 || listed.record > count) return std::nullopt;
  }
  return transfer;
}

// The task in the task buffer is still the one listed: it holds what the intent file recorded of
// it, or, where the intent file recorded nothing of it, its done record decides alone.
bool still_holds_listed_task(const ListedTask& listed) {
  return !listed.recorded || task_in_buffer() == *listed.recorded;
}

// The task in the task buffer is the one the done_record in the done buffer was made from.
bool done_record_holds_task() {
  return console::field(desk::done_file_number, desk::done_initials) ==
             task_field(desk::initials) &&
         console::field(desk::done_file_number, desk::done_task) == task_field(desk::task);
}

// Its marks decide nothing: those written just before the transfer may not have reached the disk.
void blank_tasks_that_arrived(const Transfer& transfer) {
  const std::int64_t done_records = desk::done_count();
  for (std::size_t k = 0; k < transfer.tasks.size(); ++k) {
    const std::int64_t done = transfer.first_done + static_cast<std::int64_t>(k);
    if (done > done_records) break;
    const ListedTask& listed = transfer.tasks[k];
    console::read_record(desk::done_file_number, done);
    console::read_record(desk::task_file_number, listed.record);
    if (still_holds_listed_task(listed) && done_record_holds_task())
      desk::write_blank_task(listed.record);
  }
  console::flush_to_disk(desk::task_file_number);
}

}  // namespace

void transfer_tasks(const std::vector<std::int64_t>& records, std::string_view done_year) {
  if (records.empty()) return;
  Transfer transfer{std::string(done_year), desk::done_count() + 1, {}};
  for (std::int64_t record : records) {
    console::read_record(desk::task_file_number, record);
    transfer.tasks.push_back({record, task_in_buffer()});
  }
  console::write_intent(transfer_intent_name, intent_text(transfer));
  for (const ListedTask& listed : transfer.tasks) {
    console::read_record(desk::task_file_number, listed.record);
    desk::append_done_record(task_field(desk::initials), task_field(desk::task));
  }
  // Every done record is on the disk before the first task is blanked: a cut in between leaves
  // tasks in both files, which the next start finishes, never a task in neither.
  console::flush_to_disk(desk::done_file_number);
  for (const ListedTask& listed : transfer.tasks) desk::write_blank_task(listed.record);
  console::flush_to_disk(desk::task_file_number);
  console::remove_intent(transfer_intent_name);
}

void finish_interrupted_transfer() {
  const std::optional<std::string> text = console::read_intent(transfer_intent_name);
  if (!text) return;
  if (const std::optional<Transfer> transfer = transfer_of(*text)) {
    // The done-file's name takes the last two characters of a date: the year alone names it.
    desk::open_done_file(transfer->year);
    blank_tasks_that_arrived(*transfer);
    console::close_file(desk::done_file_number);
  }
  console::remove_intent(transfer_intent_name);
}

}  // namespace jot
