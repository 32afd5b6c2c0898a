// The import of repeating appointments as one change under "ZEMRPT.JNL": the intent's lines, the
// records written where they were placed (or where an equal or free one lies when another program
// took the place), and the finish of a change cut short.
#include "desk_files/repeats_import.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "console/error.h"
#include "console/intent_file.h"
#include "console/lifecycle.h"
#include "console/record_file.h"

namespace desk {
namespace {

constexpr const char* intent_name = "ZEMRPT.JNL";
constexpr std::string_view intent_change = "IMPORT";

std::string hex_of(std::string_view bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  for (const unsigned char byte : bytes) {
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

std::optional<std::string> bytes_of_hex(std::string_view text) {
  const auto digit = [](char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
  };
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t at = 0; at < text.size(); at += 2) {
    const int high = digit(text[at]), low = digit(text[at + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

// The intent: "IMPORT", a line "R record bytes" for each rule, "X record bytes" for each exception
// and "E year record bytes" for each appointment, the bytes of a record as hexadecimal digits.
std::string intent_text(const RepeatsImport& change) {
  std::string text = std::string(intent_change) + '\n';
  for (const PlacedRule& placed : change.rules) {
    text += "R " + std::to_string(placed.record) + ' ' + hex_of(rule_record(placed.rule)) + '\n';
  }
  for (const PlacedException& placed : change.exceptions) {
    text += "X " + std::to_string(placed.record) + ' ' +
            hex_of(exception_record(placed.exception)) + '\n';
  }
  for (const PlacedAppointment& placed : change.appointments) {
    text += "E " + std::to_string(placed.year) + ' ' + std::to_string(placed.record) + ' ' +
            hex_of(event_record(placed.appointment)) + '\n';
  }
  return text;
}

// The words of a line, split at single spaces.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  for (std::size_t end; (end = line.find(' ')) != std::string_view::npos;) {
    words.push_back(line.substr(0, end));
    line.remove_prefix(end + 1);
  }
  words.push_back(line);
  return words;
}

std::optional<std::int64_t> number_of(std::string_view word, std::int64_t highest) {
  std::int64_t value = 0;
  const auto [end, failure] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (failure != std::errc() || end != word.data() + word.size() || value < 1 || value > highest) {
    return std::nullopt;
  }
  return value;
}

// Reads one line of the intent into the change; false when it is not a line this program writes.
bool read_intent_line(std::string_view line, RepeatsImport& change) {
  const std::vector<std::string_view> words = words_of(line);
  if (words.size() == 3 && (words[0] == "R" || words[0] == "X")) {
    const auto record = number_of(words[1], max_repeat_records);
    const auto bytes = bytes_of_hex(words[2]);
    if (!record || !bytes || bytes->size() != repeat_record_length) return false;
    const RepeatRecord read = read_repeat_record(*bytes);
    if (words[0] == "R" && read.rule) change.rules.push_back({*record, *read.rule});
    if (words[0] == "X" && read.exception) change.exceptions.push_back({*record, *read.exception});
    return words[0] == "R" ? read.rule.has_value() : read.exception.has_value();
  }
  if (words.size() != 4 || words[0] != "E") return false;
  const auto year = number_of(words[1], 9999);
  const auto record = number_of(words[2], max_event_records);
  const auto bytes = bytes_of_hex(words[3]);
  if (!year || !record || !bytes || bytes->size() != event_record_length) return false;
  std::optional<Appointment> appointment = read_event_record(*bytes, static_cast<int>(*year));
  if (!appointment || event_record(*appointment) != *bytes) return false;
  change.appointments.push_back({static_cast<int>(*year), *record, std::move(*appointment)});
  return true;
}

RepeatsImport change_in_intent(std::string_view text) {
  RepeatsImport change;
  int number = 0;
  while (!text.empty() || number == 0) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    const bool read = ++number == 1 ? line == intent_change : read_intent_line(line, change);
    if (!read) {
      console::explain_ending(std::string("The intent file ") + intent_name +
                              " is damaged at line " + std::to_string(number) +
                              "; it was left as it is.");
      console::raise(console::ErrorCode::path_file_access_error);
    }
  }
  return change;
}

bool is_free(std::string_view record) {
  return record.front() == ' ';
}

// Neither free nor a rule or an exception: what a write cut short leaves.
bool is_torn(std::string_view record) {
  const RepeatRecord read = read_repeat_record(record);
  return !is_free(record) && !read.rule && !read.exception;
}

// Writes the records of the change into the open file where they were placed, or where an equal
// one or a free one lies, or after the last.
class RecordPlacer {
 public:
  RecordPlacer() : whole_(console::record_count(repeats_file_number)) {}

  // The record that holds the bytes once they are stored.
  std::int64_t place(std::int64_t planned, const std::string& bytes) {
    if (planned <= whole_) {
      const std::string now = console::read_records(repeats_file_number, planned, 1);
      if (now == bytes) return planned;
      if (is_free(now) || is_torn(now)) return write(planned, bytes);
      return elsewhere(bytes);
    }
    return write(whole_ + 1, bytes);
  }

 private:
  std::int64_t elsewhere(const std::string& bytes) {
    std::int64_t free_record = 0;
    for (std::int64_t record = 1; record <= whole_; ++record) {
      const std::string now = console::read_records(repeats_file_number, record, 1);
      if (now == bytes) return record;
      if (free_record == 0 && is_free(now)) free_record = record;
    }
    return write(free_record != 0 ? free_record : whole_ + 1, bytes);
  }

  std::int64_t write(std::int64_t record, const std::string& bytes) {
    if (record > max_repeat_records) {
      console::explain_ending("The repeating appointments' file holds at most " +
                              std::to_string(max_repeat_records) + " records; it is full.");
      console::raise(console::ErrorCode::disk_full);
    }
    console::write_records(repeats_file_number, record, bytes);
    whole_ = std::max(whole_, record);
    return record;
  }

  std::int64_t whole_;
};

// The records in the order of their places: the planner gives each exception a record after its
// rule's.
std::vector<std::pair<std::int64_t, const PlacedRule*>> in_record_order(
    const RepeatsImport& change) {
  std::vector<std::pair<std::int64_t, const PlacedRule*>> order;
  for (const PlacedRule& placed : change.rules) order.emplace_back(placed.record, &placed);
  for (const PlacedException& placed : change.exceptions) {
    order.emplace_back(placed.record, nullptr);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return order;
}

// Each record where it was placed, an exception following its rule wherever that now lies.
void store_repeat_records(const RepeatsImport& change) {
  console::open_record_file(repeats_file_name, repeats_file_number, repeat_record_length);
  if (console::record_count(repeats_file_number) > max_repeat_records) {
    console::close_file(repeats_file_number);
    console::explain_ending(std::string("The file ") + std::string(repeats_file_name) +
                            " holds more than " + std::to_string(max_repeat_records) +
                            " records; it was left as it is.");
    console::raise(console::ErrorCode::path_file_access_error);
  }
  std::map<std::int64_t, const PlacedException*> exception_at;
  for (const PlacedException& placed : change.exceptions) exception_at[placed.record] = &placed;
  RecordPlacer placer;
  std::map<std::int64_t, std::int64_t> rule_at;
  for (const auto& [record, rule] : in_record_order(change)) {
    if (rule != nullptr) {
      rule_at[record] = placer.place(record, rule_record(rule->rule));
      continue;
    }
    Exception exception = exception_at.at(record)->exception;
    if (const auto moved = rule_at.find(exception.rule); moved != rule_at.end()) {
      exception.rule = moved->second;
    }
    placer.place(record, exception_record(exception));
  }
  console::flush_to_disk(repeats_file_number);
  console::close_file(repeats_file_number);
}

// The appointments first: a calendar that opens the files before the change is finished shows
// the one-offs of changed occurrences beside the rules it has, never a changed occurrence hidden
// without its one-off.
void store(const RepeatsImport& change) {
  add_placed_appointments(change.appointments);
  store_repeat_records(change);
}

}  // namespace

std::int64_t repeat_record_for_addition(const RepeatsFile& file, std::size_t nth) {
  if (nth < file.free_records.size()) return file.free_records[nth];
  const std::int64_t record =
      file.whole_records + 1 + static_cast<std::int64_t>(nth - file.free_records.size());
  return record <= max_repeat_records ? record : 0;
}

void add_repeats_import(const RepeatsImport& change) {
  if (change.rules.empty() && change.exceptions.empty()) {
    add_placed_appointments(change.appointments);
    return;
  }
  console::write_intent(intent_name, intent_text(change));
  store(change);
  console::remove_intent(intent_name);
}

void finish_repeats_import() {
  const std::optional<std::string> intent = console::read_intent(intent_name);
  if (!intent) return;
  store(change_in_intent(*intent));
  console::remove_intent(intent_name);
}

}  // namespace desk
