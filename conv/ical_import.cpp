// The checks of an imported event, in the order a reader of the report expects them: what the
// event lacks, what the calendar cannot hold, and last whether it is already there.
#include "conv/ical_import.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <unordered_set>

#include "console/cp437.h"
#include "console/dates.h"
#include "conv/ical_repeat.h"
#include "conv/utf8.h"

namespace conv {
namespace {

std::string year_range(int clock_year) {
  // The earliest year ends in the digits of the clock's year less 50.
  const int earliest = console::full_year((clock_year + 50) % 100, clock_year);
  return std::to_string(earliest) + "-" + std::to_string(earliest + 99);
}

bool year_has_file(int year, int clock_year) {
  return console::full_year(year % 100, clock_year) == year;
}

// When the event is, for the notes: "1991-03-08 08:00", or the date alone for a whole day.
std::string when_of(const ImportedEvent& event) {
  char text[64];
  const console::Date& date = *event.date;
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  std::string when = text;
  if (event.time) {
    std::snprintf(text, sizeof text, " %02d:%02d", event.time->hour, event.time->minute);
    when += text;
  }
  return when;
}

// A text as the calendar stores it: each character in its code page 437 form, cut to the record's
// text; `replaced` tells the characters that became "?".
std::string cp437_text(std::string_view text, std::string& replaced) {
  std::string stored = console::utf8_to_cp437(with_cp437_characters(text, replaced));
  if (stored.size() > desk::event_text_length) stored.resize(desk::event_text_length);
  stored.erase(stored.find_last_not_of(' ') + 1);
  return stored;
}

std::string cp437_text(std::string_view text) {
  std::string replaced;
  return cp437_text(text, replaced);
}

// The summary as the calendar stores it, with a note when a character became "?" or the text was
// cut.
std::string stored_text(const ImportedEvent& event, Outcome& outcome) {
  std::string replaced;
  const std::string whole = console::utf8_to_cp437(with_cp437_characters(event.summary, replaced));
  std::string text = cp437_text(event.summary);
  if (!replaced.empty()) {
    outcome.notes.push_back(when_of(event) + ": " + replaced + " replaced by \"?\"");
  }
  if (whole.size() > desk::event_text_length) {
    outcome.notes.push_back("text cut to 27 characters: \"" +
                            console::cp437_to_utf8(whole.substr(0, desk::event_text_length)) +
                            "\"");
  }
  return text;
}

// Why the event cannot be taken, whatever the calendar holds; empty when it can.
std::string problem_of(const ImportedEvent& event) {
  if (!event.problem.empty()) return event.problem;
  if (event.birthday_of_book) return "a birthday of the address book, which the calendar shows";
  return "";
}

std::string year_refusal(int year, int clock_year) {
  if (year_has_file(year, clock_year)) return "";
  return "the year " + std::to_string(year) + " is outside the calendar's years " +
         year_range(clock_year);
}

std::string date_text(const console::Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// A year the import adds to: what its file holds, and the records of its appointments, stored
// and added, by which an equal one is found.
struct YearPlan {
  desk::YearFile file;
  std::unordered_set<std::string> records;
  std::size_t added = 0;
};

class Planner {
 public:
  Planner(int clock_year, const StoredYear& stored, const StoredRepeats& stored_repeats)
      : clock_year_(clock_year), stored_(stored), stored_repeats_(stored_repeats) {}

  Outcome take(const ImportedEvent& event) {
    if (std::string problem = problem_of(event); !problem.empty()) return {problem, {}};
    if (event.rule && event.rule->appointment) return take_rule(event, *event.rule->appointment);
    if (event.rule) return take_occurrences(event, *event.rule);
    Outcome outcome;
    outcome.refusal = year_refusal(event.date->year, clock_year_);
    if (!outcome.refusal.empty()) return outcome;
    const std::string refusal = add({*event.date, event.time, ""}, stored_text(event, outcome));
    if (!refusal.empty()) return {refusal, {}};
    if (event.recurring) {
      outcome.notes.push_back("repeats; only its first occurrence was added");
    }
    return outcome;
  }

  // The refusal of the first file that could not be read, else the additions.
  void finish(ImportPlan& plan) {
    if (repeats_ && !repeats_->refusal.empty()) {
      plan.refusal = repeats_->refusal;
      return;
    }
    for (const auto& [number, year] : years_) {
      if (!year.file.refusal.empty()) {
        plan.refusal = year.file.refusal;
        return;
      }
    }
    plan.additions = std::move(additions_);
    plan.rules = std::move(rules_);
    plan.exceptions = std::move(exceptions_);
  }

 private:
  // Adds the appointment (its text in code page 437) unless its year's file cannot take it or
  // holds it already: the refusal, or empty.
  std::string add(const Appointment& entry, std::string text) {
    if (std::string refusal = year_refusal(entry.date.year, clock_year_); !refusal.empty()) {
      return refusal;
    }
    const desk::Appointment stored{entry.date.month, entry.date.day, time_field(entry.time),
                                   std::move(text)};
    YearPlan& year = plan_of(entry.date.year);
    if (!year.file.refusal.empty()) return year.file.refusal;
    std::string record_bytes = desk::event_record(stored);
    if (year.records.contains(record_bytes)) return "already in the calendar";
    const std::int64_t record = desk::record_for_addition(year.file, year.added);
    if (record == 0) {
      return "the events file of " + std::to_string(entry.date.year) + " is full (" +
             std::to_string(desk::max_event_records) + " appointments)";
    }
    year.records.insert(std::move(record_bytes));
    ++year.added;
    additions_.push_back({entry.date.year, record, stored});
    return "";
  }

  // A one-off that goes with a rule: noted when it cannot be added, passed over when it is there.
  void add_one_off(const Appointment& entry, Outcome& outcome) {
    const std::string refusal = add(entry, cp437_text(entry.text));
    if (!refusal.empty() && refusal != "already in the calendar") {
      outcome.notes.push_back("its occurrence of " + date_text(entry.date) +
                              " was not added: " + refusal);
    }
  }

  Outcome take_rule(const ImportedEvent& event, const RepeatingAppointment& appointment) {
    Outcome outcome;
    desk::Rule rule = appointment.rule;
    rule.text = stored_text(event, outcome);
    desk::RepeatsFile& file = repeats();
    if (!file.refusal.empty()) return {file.refusal, {}};
    std::string record_bytes = desk::rule_record(rule);
    if (rule_records_.contains(record_bytes)) return {"already in the calendar", {}};
    if (desk::repeat_record_for_addition(file, repeats_added_ + appointment.exceptions.size()) ==
        0) {
      return {"the repeating appointments' file is full", {}};
    }
    rule_records_.insert(std::move(record_bytes));
    const std::int64_t rule_record = desk::repeat_record_for_addition(file, repeats_added_++);
    rules_.push_back({rule_record, rule});
    for (desk::Exception exception : appointment.exceptions) {
      exception.rule = rule_record;
      if (exception.changed) {
        add_one_off({exception.date, time_of_field(exception.time), exception.text}, outcome);
        exception.text = cp437_text(exception.text);
      }
      exceptions_.push_back({desk::repeat_record_for_addition(file, repeats_added_++), exception});
    }
    for (const Appointment& moved : event.rule->one_offs) add_one_off(moved, outcome);
    return outcome;
  }

  // The occurrences of the clock's year and the next of an event no rule holds.
  Outcome take_occurrences(const ImportedEvent& event, const ImportedRule& rule) {
    Outcome outcome;
    const std::string text = stored_text(event, outcome);
    const std::string years = std::to_string(clock_year_) + "-" + std::to_string(clock_year_ + 1);
    int added = 0;
    std::string refusal = "it has no occurrence in " + years;
    for (const Appointment& occurrence : rule.one_offs) {
      const bool own_text = occurrence.text == event.summary;
      refusal = add(occurrence, own_text ? text : cp437_text(occurrence.text));
      added += refusal.empty();
    }
    if (added == 0) return {refusal, {}};
    outcome.notes.push_back(
        "repeats by " + rule.not_held + ", which the calendar's rules cannot hold: its " +
        std::to_string(added) + " occurrence(s) of " + years + " were added one by one");
    return outcome;
  }

  desk::RepeatsFile& repeats() {
    if (!repeats_) {
      repeats_ = stored_repeats_();
      for (const desk::StoredRule& stored : repeats_->rules) {
        rule_records_.insert(desk::rule_record(stored.rule));
      }
    }
    return *repeats_;
  }

  YearPlan& plan_of(int year) {
    const auto found = years_.find(year);
    if (found != years_.end()) return found->second;
    YearPlan& plan = years_[year];
    plan.file = stored_(year);
    for (const desk::StoredAppointment& stored : plan.file.appointments) {
      plan.records.insert(desk::event_record(stored.appointment));
    }
    return plan;
  }

  int clock_year_;
  const StoredYear& stored_;
  const StoredRepeats& stored_repeats_;
  std::map<int, YearPlan> years_;
  std::optional<desk::RepeatsFile> repeats_;
  std::unordered_set<std::string> rule_records_;
  std::size_t repeats_added_ = 0;
  std::vector<desk::PlacedAppointment> additions_;
  std::vector<desk::PlacedRule> rules_;
  std::vector<desk::PlacedException> exceptions_;
};

}  // namespace

ImportPlan plan_import(const std::vector<ImportedEvent>& events, int clock_year,
                       const StoredYear& stored, const StoredRepeats& stored_repeats) {
  Planner planner(clock_year, stored, stored_repeats);
  ImportPlan plan;
  for (const ImportedEvent& event : events) plan.outcomes.push_back(planner.take(event));
  planner.finish(plan);
  return plan;
}

}  // namespace conv
