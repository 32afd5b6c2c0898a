// The record rules of the scratch pad and the address book, checked write by write and at every
// key wait against the files as the watch saw them.
#include "tests/robustness/record_rules.h"

#include <algorithm>
#include <cstdlib>

#include "console/text.h"
#include "desk_files/address_files.h"
#include "desk_files/done_file.h"
#include "desk_files/events.h"
#include "desk_files/repeats.h"
#include "desk_files/task_file.h"

namespace zem::robustness {
namespace {

enum JotFile : std::size_t { task_file = 0, events_file = 1, done_file = 2 };
enum AdrsFile : std::size_t { address_file = 0, index_file = 1, comment_file = 2 };
enum ZemFile : std::size_t { calendar_events_file = 0, calendar_repeats_file = 3 };

constexpr auto at(int offset) {
  return static_cast<std::size_t>(offset);
}

constexpr std::size_t task_front =
    at(desk::task_layout.offset(desk::date));  // what a done record copies
constexpr std::size_t delete_mark_at = at(desk::task_layout.offset(desk::delete_mark));
constexpr std::size_t subtract_mark_at = at(desk::task_layout.offset(desk::subtract_mark));
constexpr std::size_t task_spares_at = at(desk::task_layout.offset(desk::spare_a));
constexpr std::size_t done_date_at = at(desk::done_layout.offset(desk::done_date));
constexpr std::size_t done_spare_at = at(desk::done_layout.offset(desk::done_spare));
constexpr std::size_t task_at = at(desk::task_layout.offset(desk::task));
constexpr std::size_t first_name_at = at(desk::address_layout.offset(desk::first_name));
constexpr std::size_t first_name_width = at(desk::address_layout.width(desk::first_name));
constexpr std::size_t last_name_at = at(desk::address_layout.offset(desk::last_name));
constexpr std::size_t last_name_width = at(desk::address_layout.width(desk::last_name));
constexpr std::size_t record_ref_at = at(desk::index_layout.offset(desk::record_ref));
constexpr std::size_t record_ref_width = at(desk::index_layout.width(desk::record_ref));
constexpr std::size_t event_date_at = at(desk::event_layout.offset(desk::event_date));
constexpr std::size_t event_date_width = at(desk::event_layout.width(desk::event_date));
constexpr std::size_t address_length = desk::address_record_length;
constexpr std::size_t entry_length = desk::index_entry_length;
constexpr std::size_t comment_spare_at = at(desk::comment_layout.offset(desk::comment_spare));
constexpr std::int64_t largest_record_ref = desk::max_record_number;

// Empty text counts as blank too, so a caller that needs a full blank record has to test the
// length as well.
bool all_spaces(std::string_view bytes) {
  return bytes.find_first_not_of(' ') == std::string_view::npos;
}

std::string record_text(std::int64_t record) {
  return "record " + std::to_string(record);
}

// ADD's record: the first whose task begins with three spaces, else the one after the last.
std::int64_t free_slot(const WatchedFile& tasks) {
  for (std::int64_t r = 1; r <= tasks.count(); ++r) {
    if (tasks.record(r).substr(task_at, 3) == "   ") return r;
  }
  return tasks.count() + 1;
}

// The address book's record for a new person: the first with both names blank, else the next.
std::int64_t free_record(const WatchedFile& addresses) {
  for (std::int64_t r = 1; r <= addresses.count(); ++r) {
    const std::string_view person = addresses.record(r);
    if (all_spaces(person.substr(first_name_at, first_name_width)) &&
        all_spaces(person.substr(last_name_at, last_name_width))) {
      return r;
    }
  }
  return addresses.count() + 1;
}

// The record an index entry names, 0 for an empty entry or one outside the address file.
std::int64_t named_record(std::string_view entry, std::int64_t address_count) {
  const std::int64_t record =
      console::whole_number(console::number_of_text(entry.substr(record_ref_at, record_ref_width)));
  return record >= 1 && record <= address_count ? record : 0;
}

std::set<std::int64_t> indexed_records(const FileWatch& watch) {
  const WatchedFile& index = watch.file(index_file);
  const std::int64_t people = watch.file(address_file).count();
  std::set<std::int64_t> records;
  for (std::int64_t p = 1; p <= index.count(); ++p) {
    // A result of 0 fails the condition, so empty and stale entries stay out of the set.
    if (const std::int64_t record = named_record(index.record(p), people)) records.insert(record);
  }
  return records;
}

// The position whose removal (the later entries moved up, an empty entry at the end) turns the
// index before into the index now; 0 when no removal does. A torn tail after the last whole entry
// is kept or cut away by the write.
std::int64_t removed_position(std::string_view before, std::string_view now) {
  const std::size_t whole = before.size() / entry_length * entry_length;
  const bool tail_cut = now.size() == whole;
  if (!tail_cut && now.size() != before.size()) return 0;
  if (whole == 0 || (!tail_cut && before.substr(whole) != now.substr(whole))) return 0;
  std::size_t p = 0;
  while (p < whole && before.substr(p, entry_length) == now.substr(p, entry_length)) {
    p += entry_length;
  }
  if (p == whole) return 0;
  const std::size_t last = whole - entry_length;
  if (now.substr(p, last - p) != before.substr(p + entry_length, last - p)) return 0;
  if (!all_spaces(now.substr(last, entry_length))) return 0;
  return static_cast<std::int64_t>(p / entry_length) + 1;
}

// The record a new appointment takes: the first whose date is four spaces, else the next.
std::int64_t free_event_record(const WatchedFile& events) {
  for (std::int64_t r = 1; r <= events.count(); ++r) {
    if (all_spaces(events.record(r).substr(event_date_at, event_date_width))) return r;
  }
  return events.count() + 1;
}

}  // namespace

// A run may end between the append to the done-file and the blanking of the task, and what it left
// here must not count against the next run.
void JotRules::start_run(const FileWatch& /*watch*/) {
  moving_.clear();
}

// An empty result means no fault. The watch still shows the files as they were before this write,
// and the tests on counts and free slots rely on that.
std::string JotRules::check_write(const FileWatch& watch, const RecordWrite& write) {
  switch (write.file) {
    case task_file:
      return check_task_write(watch, write);
    case done_file:
      return check_done_append(watch, write);
    default:
      return "had " + record_text(write.record) + " written; the scratch pad only opens it";
  }
}

// The order of the cases matters: first the blanking of a marked task, then a write to ADD's slot,
// then one past the end, and last a change to a record the user named by number.
std::string JotRules::check_task_write(const FileWatch& watch, const RecordWrite& write) {
  const WatchedFile& tasks = watch.file(task_file);
  const std::int64_t slot = free_slot(tasks);
  // The record before may be too short to hold the mark, so its size is tested before the byte is
  // read.
  const bool marked_for_moving =
      write.before.size() > subtract_mark_at && write.before[subtract_mark_at] == 'Y';
  const bool marked_for_deletion =
      write.before.size() > delete_mark_at && write.before[delete_mark_at] == 'Y';
  if (all_spaces(write.after) && (marked_for_moving || marked_for_deletion)) {
    const auto moved =
        std::find(moving_.begin(), moving_.end(), write.before.substr(0, task_front));
    if (moved != moving_.end()) {
      // Only one remembered copy is dropped, so two equal tasks need two appends before both may
      // be blanked.
      moving_.erase(moved);
    } else if (!marked_for_deletion && write.record != slot && !typed_.named(write.record)) {
      return record_text(write.record) + ", marked as completed, was blanked without a done record";
    }
    return "";
  }
  // This has to come before the test for writes past the end, because a full file's slot is itself
  // past the end: with 12 used records the slot is 13, and only a write to 14 or beyond is a
  // fault.
  if (write.record == slot) {
    if (!all_spaces(write.after.substr(task_spares_at))) {
      return record_text(write.record) + " was added with spare fields that are not blank";
    }
    return "";
  }
  if (write.record > tasks.count()) {
    return record_text(write.record) + " past the end was written, but ADD's slot was " +
           record_text(slot);
  }
  if (typed_.named(write.record)) return "";
  return record_text(write.record) +
         " was changed though no key named it, it is not ADD's slot and it was not marked";
}

std::string JotRules::check_done_append(const FileWatch& watch, const RecordWrite& write) {
  const WatchedFile& done = watch.file(done_file);
  // With seven done records, a write to record 7 is a rewrite and a fault, while record 8 is an
  // append.
  if (write.record <= done.count()) {
    return record_text(write.record) + " was rewritten; done records are only appended";
  }
  if (write.after.substr(done_date_at, clock_date_.size()) != clock_date_ ||
      write.after.substr(done_spare_at) != "  ") {
    return record_text(write.record) + " was appended without the date " + clock_date_ +
           " and two spaces";
  }
  const std::string_view front = write.after.substr(0, task_front);
  const WatchedFile& tasks = watch.file(task_file);
  // The task is appended before its own record is blanked, so the source must still be in the task
  // file with its mark. Its front part is remembered for check_task_write(), which drops it when
  // the blanking follows.
  for (std::int64_t r = 1; r <= tasks.count(); ++r) {
    const std::string_view task = tasks.record(r);
    if (task[subtract_mark_at] == 'Y' && task.substr(0, task_front) == front) {
      moving_.emplace_back(front);
      return "";
    }
  }
  return record_text(write.record) + " holds a task that no task record marked as completed has";
}

// The append and the blanking belong between the same two key waits, so anything still remembered
// here is a move left half done. Clearing it keeps the fault from being reported again at the next
// wait.
std::string JotRules::check_step(const FileWatch& /*watch*/) {
  if (moving_.empty()) return "";
  moving_.clear();
  return "a task was appended to the done-file but its task record was not blanked";
}

void AdrsRules::start_run(const FileWatch& watch) {
  index_before_ = watch.file(index_file).bytes;
  written_.clear();
  blanked_.clear();
  // A run that ended in the middle of an addition leaves its intent file: the next start blanks
  // the comment record the addition had not written yet.
  std::string intent;
  if (read_whole(watch.dir() / "ZEMADRS.JNL", intent)) {
    const auto note = intent.find("COMMENTS ");
    // The 9 skips the length of "COMMENTS ", so "COMMENTS 42" lets comment record 42 be written in
    // this run. Text without digits gives 0, which matches no record.
    if (note != std::string::npos) written_.insert(std::atoll(intent.c_str() + note + 9));
  }
}

std::int64_t AdrsRules::record_limit(const FileWatch& watch, std::size_t file) const {
  switch (file) {
    case index_file:  // a delete moves entries up and never lengthens the index
      return watch.file(index_file).count();
    case comment_file:  // comment records go by the number of the person's address record
      // With 10 comment records and 14 address records the limit is 15, which leaves room for the
      // comments of one new person.
      return std::max(watch.file(comment_file).count(), watch.file(address_file).count()) + 1;
    default:
      return RecordRules::record_limit(watch, file);
  }
}

std::string AdrsRules::check_write(const FileWatch& watch, const RecordWrite& write) {
  const std::int64_t r = write.record;
  if (write.file == index_file) {
    const WatchedFile& index = watch.file(index_file);
    // A delete copies each later entry one place up and empties the last, so each write is judged
    // alone here. Whether the writes add up to a proper removal is left to check_step().
    if (all_spaces(write.after) || write.after == index.record(r + 1)) return "";
    return "position " + std::to_string(r) + " was written with an entry that is neither the " +
           "next one nor empty";
  }
  const bool indexed = indexed_records(watch).count(r) != 0;
  if (write.file == comment_file) {
    // A new person's comments may be written before the index names the record. written_ is
    // cleared only at the start of a run, not at key waits, so comments typed several screens
    // after the save still pass.
    if (!indexed && written_.count(r) == 0) {
      return record_text(r) + " was written for a person neither indexed nor just saved";
    }
    if (!all_spaces(write.after.substr(comment_spare_at))) {
      return record_text(r) + " was written with a spare field that is not blank";
    }
    return "";
  }
  if (!indexed && r != free_record(watch.file(address_file))) {
    return record_text(r) + " was written though the index does not name it and it is not the " +
           "free record";
  }
  written_.insert(r);
  // Blanking a whole address record is how a delete shows up; check_step() then compares it with
  // the entry taken out of the index.
  if (all_spaces(write.after) && write.after.size() == address_length) blanked_.push_back(r);
  return "";
}

// Compares the index with its state at the last key wait. If it changed, the change must be
// explained; if not, a blanked record must no longer be named. The new state then becomes the base
// for the next wait, with the list of blanked records empty.
std::string AdrsRules::check_step(const FileWatch& watch) {
  const std::string now = watch.file(index_file).bytes;
  std::string fault;
  if (now != index_before_) {
    fault = check_index_change(watch, now);
  } else if (!blanked_.empty() && indexed_records(watch).count(blanked_.back()) != 0) {
    fault = record_text(blanked_.back()) + " was deleted but the index still names it";
  }
  index_before_ = now;
  blanked_.clear();
  return fault;
}

std::string AdrsRules::check_index_change(const FileWatch& watch, const std::string& now) const {
  // A full re-index is accepted first, since it may change the index in ways no single removal
  // can, and it needs no blanked record.
  if (now == reindexed(watch.file(address_file).bytes)) return "";
  const std::int64_t p = removed_position(index_before_, now);
  if (p == 0) return "the index changed in a way that neither a delete nor a re-index makes";
  // The removed entry has to be read from the old index, as the new one no longer holds it at that
  // position.
  const std::int64_t removed =
      named_record(std::string_view(index_before_)
                       .substr(static_cast<std::size_t>(p - 1) * entry_length, entry_length),
                   watch.file(address_file).count());
  const std::string position = "index position " + std::to_string(p);
  if (blanked_.empty()) return position + " was removed but no address record was blanked";
  // An empty or stale entry gives 0, which equals no blanked record, so removing one while a
  // person was blanked is a fault.
  if (blanked_.back() != removed) {
    return position + " (" + (removed == 0 ? "an empty entry" : record_text(removed)) +
           ") was removed, but " + record_text(blanked_.back()) + " was blanked";
  }
  return "";
}

std::string reindexed(std::string_view address_file) {
  struct Person {
    std::string key;
    std::int64_t record;
  };
  std::vector<Person> people;
  const auto count = static_cast<std::int64_t>(address_file.size() / address_length);
  for (std::int64_t r = 1; r <= std::min(count, largest_record_ref); ++r) {
    const std::string_view person =
        address_file.substr(static_cast<std::size_t>(r - 1) * address_length, address_length);
    const std::string_view last = person.substr(last_name_at, last_name_width);
    if (all_spaces(last)) continue;
    people.push_back(
        {std::string(last) + std::string(person.substr(first_name_at, first_name_width)), r});
  }
  std::stable_sort(people.begin(), people.end(), [](const Person& a, const Person& b) {
    return console::compare_text(a.key, b.key) < 0;
  });
  std::string index;
  for (const Person& person : people) {
    std::string entry = console::text_of_number(static_cast<double>(person.record));
    entry.resize(entry_length, ' ');
    index += entry;
  }
  return index;
}

namespace {

// A rule or an exception held by a record of the repeating appointments' file.
bool holds_repeat(std::string_view record) {
  const desk::RepeatRecord held = desk::read_repeat_record(record);
  return held.rule || held.exception;
}

// The record a new rule or exception takes: the first whose kind is a space, else the next.
std::int64_t free_repeat_record(const WatchedFile& repeats) {
  for (std::int64_t r = 1; r <= repeats.count(); ++r) {
    if (repeats.record(r).front() == ' ') return r;
  }
  return repeats.count() + 1;
}

// The calendar writes a rule or an exception into the first free record or over one, and blanks
// only a record that held one.
std::string check_repeat_write(const FileWatch& watch, const RecordWrite& write) {
  const bool held = holds_repeat(write.before);
  if (all_spaces(write.after)) {
    return held ? "" : "repeats " + record_text(write.record) + " was blanked, but held no rule";
  }
  if (!holds_repeat(write.after)) {
    return "repeats " + record_text(write.record) + " was written with no rule or exception";
  }
  if (held) return "";
  const std::int64_t free = free_repeat_record(watch.file(calendar_repeats_file));
  if (write.record == free) return "";
  return "repeats " + record_text(write.record) + " was added to, but the first free record was " +
         record_text(free);
}

}  // namespace

std::string ZemRules::check_write(const FileWatch& watch, const RecordWrite& write) {
  if (write.file == calendar_repeats_file) return check_repeat_write(watch, write);
  if (write.file != calendar_events_file) {
    return "had " + record_text(write.record) + " written; the calendar only reads it";
  }
  const bool held_appointment = desk::read_event_record(write.before, year_).has_value();
  if (all_spaces(write.after)) {
    return held_appointment ? ""
                            : record_text(write.record) + " was blanked, but held no appointment";
  }
  if (!desk::read_event_record(write.after, year_)) {
    return record_text(write.record) + " was written with no appointment of " +
           std::to_string(year_);
  }
  if (held_appointment) return "";
  const std::int64_t free = free_event_record(watch.file(calendar_events_file));
  if (write.record == free) return "";
  return record_text(write.record) + " was added to, but the first free record was " +
         record_text(free);
}

}  // namespace zem::robustness
