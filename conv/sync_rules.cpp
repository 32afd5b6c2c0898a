// The calendar's repeating appointments as the sync sees them: a rule's form is its record and
// the records of its exceptions (by date), taken from a VEVENT with its RRULE and the VEVENTs of
// its UID that override occurrences, as `import ical` takes them. A rule is changed by storing it
// afresh: its old records go in the first stage, the new ones come as an addition.
#include <algorithm>
#include <map>
#include <set>

#include "console/cp437.h"
#include "conv/ical.h"
#include "conv/ical_events.h"
#include "conv/ical_rules.h"
#include "conv/sync_kinds.h"
#include "conv/utf8.h"
#include "desk_files/events.h"
#include "desk_files/repeats.h"
#include "desk_files/repeats_import.h"

namespace conv {
namespace {

constexpr auto record_length = static_cast<std::size_t>(desk::repeat_record_length);

struct StoredForm {
  desk::Rule rule;
  std::vector<desk::Exception> exceptions;  // by date; their `rule` 1
};

std::string form_of(const desk::Rule& rule, std::vector<desk::Exception> exceptions) {
  std::sort(exceptions.begin(), exceptions.end(),
            [](const auto& a, const auto& b) { return a.date < b.date; });
  std::string form = desk::rule_record(rule);
  for (desk::Exception& exception : exceptions) {
    exception.rule = 1;
    form += desk::exception_record(exception);
  }
  return form;
}

StoredForm stored_form(std::string_view form) {
  StoredForm stored{*desk::read_repeat_record(form.substr(0, record_length)).rule, {}};
  for (std::size_t at = record_length; at + record_length <= form.size(); at += record_length) {
    stored.exceptions.push_back(
        *desk::read_repeat_record(form.substr(at, record_length)).exception);
  }
  return stored;
}

// The text in code page 437, cut to the record's 27 characters with a note.
std::string stored_text(const std::string& text, std::vector<std::string>& notes) {
  std::string replaced;
  std::string bytes = console::utf8_to_cp437(with_cp437_characters(text, replaced));
  if (!replaced.empty()) notes.push_back(replaced + " replaced by \"?\"");
  if (bytes.size() > desk::event_text_length) {
    bytes.resize(desk::event_text_length);
    notes.push_back("text cut to 27 characters: \"" + console::cp437_to_utf8(bytes) + "\"");
  }
  bytes.erase(bytes.find_last_not_of(' ') + 1);
  return bytes;
}

desk::Appointment one_off_of(const desk::Exception& exception) {
  return {exception.date.month, exception.date.day, exception.time, exception.text};
}

const MappedProperties rule_properties{
    "VEVENT",
    {"SUMMARY", "DTSTART", "DTEND", "DURATION", "RRULE", "EXDATE"},
    {{"SUMMARY"}, {"DTSTART"}, {"DTEND", "DURATION"}, {"RRULE"}},
    {}};

class RulesKind : public DeskKind {
 public:
  explicit RulesKind(const console::Date& today) : clock_year_(today.year) {}

  std::string_view collection() const override { return "calendar"; }
  std::string_view name() const override { return "repeating"; }
  std::string_view extension() const override { return ".ics"; }
  const MappedProperties& mapped() const override { return rule_properties; }

  std::vector<DeskItem> read_desk(bool) override {
    desk::finish_repeats_import();
    file_ = desk::read_repeats_file();
    if (!file_.refusal.empty()) throw SyncRefusal(file_.refusal);
    std::map<std::int64_t, std::vector<desk::Exception>> exceptions;
    for (const desk::StoredException& stored : file_.exceptions) {
      exceptions[stored.exception.rule].push_back(stored.exception);
    }
    std::vector<DeskItem> items;
    for (const desk::StoredRule& stored : file_.rules) {
      items.push_back(
          {std::to_string(stored.record), form_of(stored.rule, exceptions[stored.record])});
    }
    return items;
  }

  TakenItem take(std::string_view text) const override {
    TakenItem taken;
    const IcalEvents read = events_from_ical(text, system_local_time, clock_year_);
    if (!read.error.empty() || read.todos > 0 || read.events.size() != 1 ||
        !read.events.front().rule) {
      return taken;
    }
    taken.ours = true;
    const ImportedEvent& event = read.events.front();
    const ImportedRule& imported = *event.rule;
    taken.name = event.summary.empty() ? "(no summary)" : event.summary;
    if (!imported.appointment) {
      taken.refusal = "the calendar's rules cannot hold " + imported.not_held;
    } else if (!imported.one_offs.empty()) {
      taken.refusal = "an occurrence is moved to another day";
    } else {
      desk::Rule rule = imported.appointment->rule;
      rule.text = stored_text(rule.text, taken.notes);
      std::vector<desk::Exception> exceptions = imported.appointment->exceptions;
      for (desk::Exception& exception : exceptions) {
        exception.text = stored_text(exception.text, taken.notes);
      }
      taken.form = form_of(rule, exceptions);
    }
    return taken;
  }

  std::string item_text(const std::string& form) const override {
    StoredForm stored = stored_form(form);
    RepeatingAppointment appointment{stored.rule, stored.exceptions};
    appointment.rule.text = console::cp437_to_utf8(appointment.rule.text);
    for (desk::Exception& exception : appointment.exceptions) {
      exception.text = console::cp437_to_utf8(exception.text);
    }
    std::string text;
    for (const char* line : {"BEGIN:VCALENDAR", "VERSION:2.0"}) add_content_line(text, line);
    for (const std::string& line : rule_as_vevents(appointment, "-", utc_stamp_now())) {
      add_content_line(text, line);
    }
    add_content_line(text, "END:VCALENDAR");
    return text;
  }
  std::string name_of(const std::string& form) const override {
    return console::cp437_to_utf8(stored_form(form).rule.text);
  }

  bool changes_in_place(const std::string&, const std::string&) const override { return false; }
  std::string change(const std::string&, const std::string&) override { return ""; }

  // The rule, its exceptions, and the one-offs of its changed occurrences in the year files.
  void remove(const std::string& key) override {
    const std::int64_t record = std::stoll(key);
    for (const desk::StoredException& stored : file_.exceptions) {
      if (stored.exception.rule == record && stored.exception.changed) {
        remove_one_off(stored.exception);
      }
    }
    desk::open_repeats_file();
    desk::delete_rule(record, file_);
    desk::close_repeats_file();
  }

  void end_changes() override {}

  std::vector<DeskAddition> add(const std::vector<std::string>& forms) override {
    const desk::RepeatsFile file = desk::read_repeats_file();
    if (!file.refusal.empty()) throw SyncRefusal(file.refusal);
    desk::RepeatsImport change;
    std::vector<DeskAddition> results;
    std::size_t records = 0;
    std::map<int, std::pair<desk::YearFile, std::size_t>> years;
    for (const std::string& form : forms) {
      const StoredForm stored = stored_form(form);
      const std::int64_t rule_record = desk::repeat_record_for_addition(file, records++);
      if (rule_record == 0) {
        results.push_back({"", "the repeating appointments' file is full"});
        continue;
      }
      change.rules.push_back({rule_record, stored.rule});
      for (desk::Exception exception : stored.exceptions) {
        exception.rule = rule_record;
        change.exceptions.push_back({desk::repeat_record_for_addition(file, records++), exception});
        if (exception.changed) change.appointments.push_back(placed_one_off(exception, years));
      }
      results.push_back({std::to_string(rule_record), ""});
    }
    desk::add_repeats_import(change);
    return results;
  }

  void close() override {}

 private:
  static desk::PlacedAppointment placed_one_off(
      const desk::Exception& exception,
      std::map<int, std::pair<desk::YearFile, std::size_t>>& years) {
    const int year = exception.date.year;
    if (!years.contains(year)) years[year] = {desk::read_year_file(year), 0};
    auto& [file, added] = years[year];
    return {year, desk::record_for_addition(file, added++), one_off_of(exception)};
  }

  static void remove_one_off(const desk::Exception& exception) {
    const desk::YearFile file = desk::read_year_file(exception.date.year);
    for (const desk::StoredAppointment& stored : file.appointments) {
      if (stored.appointment == one_off_of(exception) &&
          desk::open_events_file(exception.date.year)) {
        desk::delete_appointment(stored.record);
        desk::close_events_file();
        return;
      }
    }
  }

  int clock_year_;
  desk::RepeatsFile file_;
};

}  // namespace

std::unique_ptr<DeskKind> rules_kind(const console::Date& today) {
  return std::make_unique<RulesKind>(today);
}

}  // namespace conv
