// The transfer of completed tasks into the done-file under an intent file, and its completion at
// the next start when it was cut short.
#include "jot/transfer.h"

#include <cctype>
#include <optional>
#include <sstream>
#include <string>

#include "console/intent_file.h"
#include "console/record_file.h"
#include "jot/done_file.h"
#include "jot/task_file.h"
#include "jot/task_list.h"

namespace jot {
namespace {

// What the intent file holds: the done-file's year, the done record the first task becomes, and
// the task records in the order they move.
struct Transfer {
  std::string year;
  std::int64_t first_done = 0;
  std::vector<std::int64_t> records;
};

std::string intent_text(const Transfer& transfer) {
  std::string text = "SUBTRACT\nYEAR " + transfer.year + "\nFIRST " +
                     std::to_string(transfer.first_done) + "\nTASKS";
  for (std::int64_t record : transfer.records) text += " " + std::to_string(record);
  return text + "\n";
}

bool is_year(const std::string& text) {
  return text.size() == 2 && std::isdigit(static_cast<unsigned char>(text[0])) &&
         std::isdigit(static_cast<unsigned char>(text[1]));
}

// The transfer an intent file tells of; none when the text is not one this program wrote for the
// task file as it is (a record number outside it, a year that is not two digits).
std::optional<Transfer> transfer_of(const std::string& text) {
  std::istringstream words(text);
  Transfer transfer;
  std::string kind, year_word, first_word, tasks_word;
  if (!(words >> kind >> year_word >> transfer.year >> first_word >> transfer.first_done >>
        tasks_word) ||
      kind != "SUBTRACT" || year_word != "YEAR" || first_word != "FIRST" || tasks_word != "TASKS" ||
      !is_year(transfer.year) || transfer.first_done < 1) {
    return std::nullopt;
  }
  const std::int64_t count = task_count();
  for (std::int64_t record; words >> record;) {
    if (record < 1 || record > count) return std::nullopt;
    transfer.records.push_back(record);
  }
  if (!words.eof()) return std::nullopt;
  return transfer;
}

// The task in the task buffer is the one the done_record in the done buffer was made from.
bool done_record_holds_task() {
  return console::field(done_file_number, done_initials) == task_field(initials) &&
         console::field(done_file_number, done_task) == task_field(task);
}

void blank_tasks_that_arrived(const Transfer& transfer) {
  const std::int64_t done_records = done_count();
  for (std::size_t k = 0; k < transfer.records.size(); ++k) {
    const std::int64_t done = transfer.first_done + static_cast<std::int64_t>(k);
    if (done > done_records) break;
    console::read_record(done_file_number, done);
    console::read_record(task_file_number, transfer.records[k]);
    if (is_marked(subtract_mark) && done_record_holds_task()) {
      write_blank_task(transfer.records[k]);
    }
  }
  console::flush_to_disk(task_file_number);
}

}  // namespace

void transfer_tasks(const std::vector<std::int64_t>& records, std::string_view done_year) {
  if (records.empty()) return;
  const Transfer transfer{std::string(done_year), done_count() + 1, records};
  console::write_intent(transfer_intent_name, intent_text(transfer));
  for (std::int64_t record : records) {
    console::read_record(task_file_number, record);
    append_done_record(task_field(initials), task_field(task));
    write_blank_task(record);
  }
  console::flush_to_disk(task_file_number);
  console::remove_intent(transfer_intent_name);
}

void finish_interrupted_transfer() {
  const std::optional<std::string> text = console::read_intent(transfer_intent_name);
  if (!text) return;
  if (const std::optional<Transfer> transfer = transfer_of(*text)) {
    // The done-file's name takes the last two characters of a date: the year alone names it.
    open_done_file(transfer->year);
    blank_tasks_that_arrived(*transfer);
    console::close_file(done_file_number);
  }
  console::remove_intent(transfer_intent_name);
}

}  // namespace jot
