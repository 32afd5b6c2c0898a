// The scratch pad's tasks as the sync sees them: a task's form is its initials, text, due date
// and completion mark as the task record holds them, taken from a VTODO (CATEGORIES the initials,
// SUMMARY the text, DUE the date, STATUS or COMPLETED the mark).
#include <cstdio>

#include "console/cp437.h"
#include "console/dates.h"
#include "console/record_file.h"
#include "console/text.h"
#include "conv/ical.h"
#include "conv/ical_events.h"
#include "conv/ical_repeat.h"
#include "conv/person.h"
#include "conv/sync_kinds.h"
#include "conv/utf8.h"
#include "desk_files/record_walk.h"
#include "desk_files/task_file.h"

namespace conv {
namespace {

constexpr desk::TaskField form_fields[] = {desk::initials, desk::task, desk::date,
                                           desk::subtract_mark};

std::size_t offset_in_form(desk::TaskField field) {
  std::size_t offset = 0;
  for (desk::TaskField before : form_fields) {
    if (before == field) break;
    offset += static_cast<std::size_t>(desk::task_layout.width(before));
  }
  return offset;
}

std::string_view form_field(std::string_view form, desk::TaskField field) {
  return form.substr(offset_in_form(field),
                     static_cast<std::size_t>(desk::task_layout.width(field)));
}

std::string padded(std::string text, desk::TaskField field) {
  text.resize(static_cast<std::size_t>(desk::task_layout.width(field)), ' ');
  return text;
}

std::string form_of(std::string_view initials, std::string_view text, std::string_view date,
                    bool completed) {
  return padded(std::string(initials), desk::initials) + padded(std::string(text), desk::task) +
         padded(std::string(date), desk::date) + padded(completed ? "Y" : "", desk::subtract_mark);
}

std::string form_of_record(std::string_view record) {
  const auto field = [&](desk::TaskField name) {
    return record.substr(static_cast<std::size_t>(desk::task_layout.offset(name)),
                         static_cast<std::size_t>(desk::task_layout.width(name)));
  };
  return form_of(field(desk::initials), field(desk::task), field(desk::date),
                 desk::is_marked(field(desk::subtract_mark)));
}

std::string text_of(std::string_view bytes) {
  return trim_trailing_spaces(console::cp437_to_utf8(bytes));
}

// The one VTODO of the file, alone in it and not repeating.
const IcalComponent* single_todo(const IcalFile& file) {
  const IcalComponent* todo = nullptr;
  for (const IcalComponent& calendar : file.calendars) {
    for (const IcalComponent& component : calendar.components) {
      if (component.name == "VTIMEZONE") continue;
      if (component.name != "VTODO" || todo != nullptr) return nullptr;
      todo = &component;
    }
  }
  if (todo == nullptr || todo->property("RRULE") || todo->property("RECURRENCE-ID")) return nullptr;
  return todo;
}

// The text in code page 437, cut to `width` with a note.
std::string stored_text(std::string text, int width, const char* what,
                        std::vector<std::string>& notes) {
  for (char& ch : text) {
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  }
  std::string replaced;
  std::string bytes = console::utf8_to_cp437(with_cp437_characters(text, replaced));
  if (!replaced.empty())
    notes.push_back(std::string(what) + ": " + replaced + " replaced by \"?\"");
  if (bytes.size() > static_cast<std::size_t>(width)) {
    bytes.resize(static_cast<std::size_t>(width));
    notes.push_back(std::string(what) + " cut to " + std::to_string(width) + " characters: \"" +
                    console::cp437_to_utf8(bytes) + "\"");
  }
  return bytes;
}

std::string mmddyy(const console::Date& date) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d%02d%02d", date.month, date.day, date.year % 100);
  return text;
}

bool is_completed(const IcalComponent& todo) {
  if (const IcalProperty* status = todo.property("STATUS")) return status->value == "COMPLETED";
  return todo.property("COMPLETED") != nullptr;
}

const MappedProperties vtodo_properties{"VTODO",
                                        {"SUMMARY", "DUE", "STATUS", "CATEGORIES"},
                                        {{"SUMMARY"}, {"DUE"}, {"STATUS"}, {"CATEGORIES"}},
                                        {{"STATUS", "COMPLETED"}, {"STATUS", "PERCENT-COMPLETE"}}};

class TasksKind : public DeskKind {
 public:
  explicit TasksKind(const console::Date& today) : clock_year_(today.year) {}

  std::string_view collection() const override { return "tasks"; }
  std::string_view extension() const override { return ".ics"; }
  const MappedProperties& mapped() const override { return vtodo_properties; }

  std::vector<DeskItem> read_desk(bool read_only) override {
    if (read_only) {
      if (!desk::open_task_file_to_read()) return {};
    } else {
      desk::open_task_file();
    }
    std::vector<DeskItem> items;
    desk::walk_records(desk::task_file_number, desk::task_record_length, desk::task_count(),
                       [&](std::int64_t record, std::string_view bytes) {
                         const std::string_view task = bytes.substr(
                             static_cast<std::size_t>(desk::task_layout.offset(desk::task)),
                             static_cast<std::size_t>(desk::task_layout.width(desk::task)));
                         if (desk::is_free_slot(task)) {
                           free_slots_.push_back(record);
                         } else {
                           items.push_back({std::to_string(record), form_of_record(bytes)});
                         }
                       });
    return items;
  }

  TakenItem take(std::string_view text) const override {
    TakenItem taken;
    const IcalFile file = parse_ical(text);
    const IcalComponent* todo = single_todo(file);
    if (todo == nullptr) return taken;
    taken.ours = true;
    const IcalProperty* summary = todo->property("SUMMARY");
    std::string task_text = summary ? unescaped_text(summary->value) : "";
    task_text.erase(0, task_text.find_first_not_of(' '));
    taken.name = task_text.empty() ? "(no summary)" : task_text;
    if (task_text.find_first_not_of(' ') == std::string::npos) {
      taken.refusal = "no summary";
      return taken;
    }
    const IcalProperty* categories = todo->property("CATEGORIES");
    std::string initials = categories ? unescaped_text(categories->value) : "";
    initials = initials.substr(0, initials.find(','));
    std::string date;
    if (const IcalProperty* due = todo->property("DUE")) {
      if (const std::optional<Moment> moment = moment_of(due->value)) {
        date = mmddyy(moment->date);
      } else {
        taken.notes.push_back("DUE \"" + due->value + "\" is no date; the task has none");
      }
    }
    taken.form = form_of(
        stored_text(initials, desk::task_layout.width(desk::initials), "initials", taken.notes),
        stored_text(task_text, desk::task_layout.width(desk::task), "text", taken.notes), date,
        is_completed(*todo));
    return taken;
  }

  std::string item_text(const std::string& form) const override {
    DeskCalendar calendar;
    calendar.tasks.push_back({text_of(form_field(form, desk::initials)),
                              text_of(form_field(form, desk::task)),
                              console::read_mmddyy(form_field(form, desk::date), clock_year_),
                              desk::is_marked(form_field(form, desk::subtract_mark))});
    return calendar_as_ical(calendar, utc_stamp_now());
  }
  std::string name_of(const std::string& form) const override {
    return text_of(form_field(form, desk::task));
  }

  bool changes_in_place(const std::string&, const std::string&) const override { return true; }

  std::string change(const std::string& key, const std::string& form) override {
    const std::int64_t record = std::stoll(key);
    console::read_record(desk::task_file_number, record);
    write_task(record, form);
    return "";
  }

  void remove(const std::string& key) override {
    desk::write_blank_task(std::stoll(key));
    written_ = true;
  }

  void end_changes() override {
    if (written_) console::flush_to_disk(desk::task_file_number);
    written_ = false;
  }

  std::vector<DeskAddition> add(const std::vector<std::string>& forms) override {
    std::vector<DeskAddition> results;
    std::int64_t next_new = desk::task_count() + 1;
    std::size_t next_free = 0;
    for (const std::string& form : forms) {
      const std::int64_t record =
          next_free < free_slots_.size() ? free_slots_[next_free++] : next_new++;
      for (int field = 0; field < desk::task_layout.field_count; ++field) {
        console::set_field(desk::task_file_number, field, "");
      }
      write_task(record, form);
      results.push_back({std::to_string(record), ""});
    }
    end_changes();
    return results;
  }

  void close() override { console::close_file(desk::task_file_number); }

 private:
  // Writes the form's fields over the record in the buffer, the due number with them; the
  // deletion mark and the spare fields stay.
  void write_task(std::int64_t record, const std::string& form) {
    for (desk::TaskField field : form_fields) {
      console::set_field(desk::task_file_number, field, form_field(form, field));
    }
    const std::string date(form_field(form, desk::date));
    console::set_field(desk::task_file_number, desk::due_number,
                       console::number_of_text(date) <= 0
                           ? ""
                           : console::text_of_number(desk::due_number_of(date)));
    console::write_record(desk::task_file_number, record);
    written_ = true;
  }

  int clock_year_;
  std::vector<std::int64_t> free_slots_;  // in record order
  bool written_ = false;
};

}  // namespace

std::unique_ptr<DeskKind> tasks_kind(const console::Date& today) {
  return std::make_unique<TasksKind>(today);
}

}  // namespace conv
