// The events file of a year: its name, the record layout, the bound on its length, the reads and
// durable writes of its appointments on the layer's record file, and the addition of many at once
// under an intent file.
#include "desk_files/events.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <tuple>
#include <unordered_set>

#include "console/dates.h"
#include "console/error.h"
#include "console/intent_file.h"
#include "console/lifecycle.h"
#include "console/record_file.h"
#include "console/text.h"
#include "desk_files/record_walk.h"

namespace desk {
namespace {

constexpr std::string_view name_front = "ZEMEVT";
constexpr std::string_view name_end = ".FIL";
constexpr const char* intent_name = "ZEMEVT.JNL";
constexpr std::string_view intent_change = "ADD";

const std::string free_record(event_record_length, ' ');

bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

int two_digits(std::string_view text) {
  return (text[0] - '0') * 10 + (text[1] - '0');
}

std::string two_digit_text(int value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

std::string trimmed(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return std::string(end == text.npos ? std::string_view() : text.substr(0, end + 1));
}

void write_durably(std::int64_t record, std::string_view bytes) {
  console::write_records(events_file_number, record, bytes);
  console::flush_to_disk(events_file_number);
}

std::int64_t whole_records() {
  return console::record_count(events_file_number);
}

bool is_free(std::string_view record) {
  return record.starts_with("    ");
}

std::int64_t first_free_record() {
  const std::int64_t count = whole_records();
  for (std::int64_t record = 1; record <= count; ++record) {
    console::read_record(events_file_number, record);
    if (is_free(console::record_buffer(events_file_number))) return record;
  }
  return count + 1;
}

// Opens the year's file as events_file_number, as it stands: nothing is finished or checked.
bool open_year(int year, bool create) {
  if (!create) {
    return console::open_existing_record_file(events_file_name(year), events_file_number,
                                              event_record_length, false);
  }
  console::open_record_file(events_file_name(year), events_file_number, event_record_length);
  return true;
}

// Why the open file cannot be the year's file; empty when it can.
std::string bound_refusal(int year) {
  const std::int64_t records = whole_records();
  if (records <= max_event_records) return "";
  return events_file_name(year) + " holds " + std::to_string(records) + " records, more than the " +
         std::to_string(max_event_records) + " a year's events file can hold";
}

// Ends the program when the open file holds more than a year's file can, before it is read.
void refuse_past_bound(int year) {
  const std::string refusal = bound_refusal(year);
  if (refusal.empty()) return;
  close_events_file();
  console::explain_ending("The file " + refusal + "; it was left as it is.");
  console::raise(console::ErrorCode::path_file_access_error);
}

// Ends the program instead of an addition that would take the open file past max_event_records.
[[noreturn]] void refuse_addition_to_full_file() {
  console::explain_ending("A year's events file holds at most " +
                          std::to_string(max_event_records) + " appointments; this one is full.");
  console::raise(console::ErrorCode::disk_full);
}

// The appointments of the open file, and its free records when asked for, in record order.
std::vector<StoredAppointment> read_open_file(int year, std::vector<std::int64_t>* free_records) {
  std::vector<StoredAppointment> appointments;
  walk_records(events_file_number, event_record_length, whole_records(),
               [&](std::int64_t record, std::string_view bytes) {
                 if (free_records != nullptr && is_free(bytes)) free_records->push_back(record);
                 if (auto appointment = read_event_record(bytes, year)) {
                   appointments.push_back({record, std::move(*appointment)});
                 }
               });
  return appointments;
}

// The records of an addition in the intent file: "ADD", then one line for each record, its year,
// its number and its 35 bytes as hexadecimal digits (the text may hold any byte of code page 437).
std::string intent_text(const std::vector<PlacedAppointment>& placed) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text(intent_change);
  text += '\n';
  for (const PlacedAppointment& entry : placed) {
    text += std::to_string(entry.year) + ' ' + std::to_string(entry.record) + ' ';
    for (const unsigned char byte : event_record(entry.appointment)) {
      text += digits[byte >> 4];
      text += digits[byte & 15];
    }
    text += '\n';
  }
  return text;
}

int hex_digit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

template <typename Number>
bool read_number(std::string_view& line, Number& value) {
  const auto [end, failure] = std::from_chars(line.data(), line.data() + line.size(), value);
  if (failure != std::errc() || end == line.data() + line.size() || *end != ' ') return false;
  line.remove_prefix(static_cast<std::size_t>(end - line.data()) + 1);
  return true;
}

// One line of the intent file; empty when it is not one this program wrote.
std::optional<PlacedAppointment> placed_of(std::string_view line) {
  PlacedAppointment entry;
  if (!read_number(line, entry.year) || !read_number(line, entry.record)) return std::nullopt;
  if (entry.year < 1 || entry.year > 9999 || entry.record < 1 || entry.record > max_event_records ||
      line.size() != 2 * event_record_length) {
    return std::nullopt;
  }
  std::string bytes;
  for (std::size_t at = 0; at < line.size(); at += 2) {
    const int high = hex_digit(line[at]);
    const int low = hex_digit(line[at + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  std::optional<Appointment> appointment = read_event_record(bytes, entry.year);
  if (!appointment || event_record(*appointment) != bytes) return std::nullopt;
  entry.appointment = std::move(*appointment);
  return entry;
}

std::string_view next_line(std::string_view& text) {
  const std::size_t end = std::min(text.find('\n'), text.size());
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(std::min(end + 1, text.size()));
  return line;
}

[[noreturn]] void refuse_damaged_intent(int line_number) {
  console::explain_ending(std::string("The intent file ") + intent_name + " is damaged at line " +
                          std::to_string(line_number) + "; it was left as it is.");
  console::raise(console::ErrorCode::path_file_access_error);
}

bool comes_before(const PlacedAppointment& a, const PlacedAppointment& b) {
  return std::tie(a.year, a.record) < std::tie(b.year, b.record);
}

// The records an intent file lists, in order of year and record. One that this program did not
// write as it stands ends the program, with the intent file and the events files left as they are.
std::vector<PlacedAppointment> placed_in_intent(std::string_view text) {
  if (next_line(text) != intent_change) refuse_damaged_intent(1);
  std::vector<PlacedAppointment> placed;
  for (int line_number = 2; !text.empty(); ++line_number) {
    std::optional<PlacedAppointment> entry = placed_of(next_line(text));
    if (!entry || (!placed.empty() && !comes_before(placed.back(), *entry))) {
      refuse_damaged_intent(line_number);
    }
    placed.push_back(std::move(*entry));
  }
  return placed;
}

// A planned record that holds the start of its new bytes and then what a free record or the end
// of the file held there (spaces, zero bytes), or those and then the rest of its new bytes: a
// write of it that was cut short.
bool is_cut_write_of(std::string_view now, std::string_view bytes) {
  const auto old = [](char ch) { return ch == ' ' || ch == '\0'; };
  std::size_t front = 0;
  while (front < bytes.size() && now[front] == bytes[front]) ++front;
  if (std::all_of(now.begin() + static_cast<std::ptrdiff_t>(front), now.end(), old)) return true;
  std::size_t back = bytes.size();
  while (back > 0 && now[back - 1] == bytes[back - 1]) --back;
  return std::all_of(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(back), old);
}

// Stores the appointments whose planned records another program took meanwhile: each in the
// first free record, else after the last, unless the open file holds it already.
void store_displaced(int year, const std::vector<std::string>& displaced) {
  YearFile now;
  now.appointments = read_open_file(year, &now.free_records);
  now.whole_records = whole_records();
  std::unordered_set<std::string> held;
  for (const StoredAppointment& stored : now.appointments) {
    held.insert(event_record(stored.appointment));
  }
  std::size_t added = 0;
  for (const std::string& bytes : displaced) {
    if (!held.insert(bytes).second) continue;
    const std::int64_t record = record_for_addition(now, added++);
    if (record == 0) refuse_addition_to_full_file();
    console::write_records(events_file_number, record, bytes);
  }
}

// Writes the year's planned records (in record order) and forces the file onto the disk once.
// Records that already hold their bytes stay as they are, so that finishing again changes nothing.
void store_year(int year, std::span<const PlacedAppointment> placed) {
  open_year(year, true);
  refuse_past_bound(year);
  const std::int64_t whole = whole_records();
  std::vector<std::pair<std::int64_t, std::string>> in_place;
  std::string appended;
  std::vector<std::string> displaced;
  for (const PlacedAppointment& entry : placed) {
    std::string bytes = event_record(entry.appointment);
    if (entry.record > whole) {
      appended += bytes;
      continue;
    }
    const std::string now = console::read_records(events_file_number, entry.record, 1);
    if (now == bytes) continue;
    if (is_free(now) || is_cut_write_of(now, bytes)) {
      in_place.emplace_back(entry.record, std::move(bytes));
    } else {
      displaced.push_back(std::move(bytes));
    }
  }
  if (whole + static_cast<std::int64_t>(appended.size() / event_record_length) >
      max_event_records) {
    refuse_addition_to_full_file();
  }
  for (const auto& [record, bytes] : in_place) {
    console::write_records(events_file_number, record, bytes);
  }
  // Past the end the records follow the last whole one, over a torn tail.
  if (!appended.empty()) console::write_records(events_file_number, whole + 1, appended);
  if (!displaced.empty()) store_displaced(year, displaced);
  console::flush_to_disk(events_file_number);
  close_events_file();
}

// Stores the records, given in order of year and record, one year's file after the other.
void store_placed(const std::vector<PlacedAppointment>& placed) {
  for (auto first = placed.begin(); first != placed.end();) {
    const auto next = std::find_if(first, placed.end(), [&](const PlacedAppointment& entry) {
      return entry.year != first->year;
    });
    store_year(first->year, std::span(first, next));
    first = next;
  }
}

// Finishes an addition that was cut short, before any events file is read or written.
void finish_interrupted_addition() {
  const std::optional<std::string> intent = console::read_intent(intent_name);
  if (!intent) return;
  store_placed(placed_in_intent(*intent));
  console::remove_intent(intent_name);
}

}  // namespace

std::string events_file_name(int year) {
  return events_file_name(two_digit_text(year % 100));
}

std::string events_file_name(std::string_view date_text) {
  return std::string(name_front) + console::right_text(date_text, 2) + std::string(name_end);
}

std::optional<int> year_digits_of_events_file(std::string_view file_name) {
  if (file_name.size() != name_front.size() + 2 + name_end.size()) return std::nullopt;
  const std::string_view digits = file_name.substr(name_front.size(), 2);
  if (!all_digits(digits) || file_name != events_file_name(digits)) return std::nullopt;
  return two_digits(digits);
}

bool is_real_time(std::string_view time) {
  return time.size() == 4 && all_digits(time) && two_digits(time) < 24 &&
         two_digits(time.substr(2)) < 60;
}

std::string event_record(const Appointment& appointment) {
  std::string record = two_digit_text(appointment.month) + two_digit_text(appointment.day);
  record += appointment.time.empty() ? "    " : appointment.time.substr(0, 4);
  record += appointment.text.substr(0, event_text_length);
  record.resize(event_record_length, ' ');
  return record;
}

std::optional<Appointment> read_event_record(std::string_view record, int year) {
  if (record.size() != event_record_length) return std::nullopt;
  const std::string_view date = field_in<event_layout, event_date>(record);
  const std::string_view time = field_in<event_layout, event_time>(record);
  if (!all_digits(date) || (time != "    " && !is_real_time(time))) return std::nullopt;
  Appointment appointment{two_digits(date), two_digits(date.substr(2)), "", ""};
  if (!console::is_real_date({year, appointment.month, appointment.day})) return std::nullopt;
  if (time != "    ") appointment.time = std::string(time);
  appointment.text = trimmed(field_in<event_layout, event_text>(record));
  return appointment;
}

bool open_events_file(int year) {
  finish_interrupted_addition();
  if (!open_year(year, false)) return false;
  refuse_past_bound(year);
  return true;
}

void create_events_file(int year) {
  finish_interrupted_addition();
  open_year(year, true);
  refuse_past_bound(year);
}

void close_events_file() {
  console::close_file(events_file_number);
}

void hold_events_file(std::string_view clock_date) {
  console::open_record_file(events_file_name(clock_date), held_events_file_number,
                            event_record_length);
  console::declare_fields(held_events_file_number, {event_record_length});
}

std::vector<StoredAppointment> read_appointments(int year) {
  return read_open_file(year, nullptr);
}

std::int64_t add_appointment(const Appointment& appointment) {
  const std::int64_t record = first_free_record();
  if (record > max_event_records) refuse_addition_to_full_file();
  write_durably(record, event_record(appointment));
  return record;
}

void replace_appointment(std::int64_t record, const Appointment& appointment) {
  write_durably(record, event_record(appointment));
}

void delete_appointment(std::int64_t record) {
  write_durably(record, free_record);
}

void sort_by_time(std::vector<StoredAppointment>& appointments) {
  std::stable_sort(appointments.begin(), appointments.end(),
                   [](const StoredAppointment& a, const StoredAppointment& b) {
                     const Appointment& x = a.appointment;
                     const Appointment& y = b.appointment;
                     if (x.month != y.month || x.day != y.day) {
                       return x.month * 100 + x.day < y.month * 100 + y.day;
                     }
                     return x.time < y.time;  // the empty time of a day note sorts first
                   });
}

YearFile read_year_file(int year) {
  finish_interrupted_addition();
  YearFile file;
  if (!open_year(year, false)) return file;
  file.refusal = bound_refusal(year);
  if (file.refusal.empty()) {
    file.whole_records = whole_records();
    file.appointments = read_open_file(year, &file.free_records);
  }
  close_events_file();
  return file;
}

std::int64_t record_for_addition(const YearFile& file, std::size_t nth) {
  if (nth < file.free_records.size()) return file.free_records[nth];
  const std::int64_t record =
      file.whole_records + 1 + static_cast<std::int64_t>(nth - file.free_records.size());
  return record <= max_event_records ? record : 0;
}

void add_placed_appointments(std::vector<PlacedAppointment> placed) {
  if (placed.empty()) return;
  std::sort(placed.begin(), placed.end(), comes_before);
  console::write_intent(intent_name, intent_text(placed));
  store_placed(placed);
  console::remove_intent(intent_name);
}

}  // namespace desk
