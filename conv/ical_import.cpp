// The checks of an imported event, in the order a reader of the report expects them: what the
// event lacks, what the calendar cannot hold, and last whether it is already there.
#include "conv/ical_import.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <unordered_set>

#include "console/cp437.h"
#include "console/dates.h"
#include "conv/utf8.h"

namespace conv {
namespace {

std::string time_field(const std::optional<TimeOfDay>& time) {
  if (!time) return "";
  char text[8];
  std::snprintf(text, sizeof text, "%02d%02d", time->hour % 100, time->minute % 100);
  return text;
}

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

// The summary as the calendar stores it: each character in its code page 437 form, cut to the
// record's text, with a note when a character became "?" or the text was cut.
std::string stored_text(const ImportedEvent& event, Outcome& outcome) {
  std::string replaced;
  std::string text = console::utf8_to_cp437(with_cp437_characters(event.summary, replaced));
  if (!replaced.empty()) {
    outcome.notes.push_back(when_of(event) + ": " + replaced + " replaced by \"?\"");
  }
  if (text.size() > desk::event_text_length) {
    text.resize(desk::event_text_length);
    outcome.notes.push_back("text cut to 27 characters: \"" + console::cp437_to_utf8(text) + "\"");
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Why the event cannot become an appointment, whatever the calendar holds; empty when it can.
std::string refusal_of(const ImportedEvent& event, int clock_year) {
  if (!event.problem.empty()) return event.problem;
  if (event.birthday_of_book) return "a birthday of the address book, which the calendar shows";
  if (!year_has_file(event.date->year, clock_year)) {
    return "the year " + std::to_string(event.date->year) + " is outside the calendar's years " +
           year_range(clock_year);
  }
  return "";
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
  Planner(int clock_year, const StoredYear& stored) : clock_year_(clock_year), stored_(stored) {}

  Outcome take(const ImportedEvent& event) {
    Outcome outcome;
    outcome.refusal = refusal_of(event, clock_year_);
    if (!outcome.refusal.empty()) return outcome;
    const desk::Appointment entry{event.date->month, event.date->day, time_field(event.time),
                                  stored_text(event, outcome)};
    YearPlan& year = plan_of(event.date->year);
    if (!year.file.refusal.empty()) return {year.file.refusal, {}};
    std::string record_bytes = desk::event_record(entry);
    if (year.records.contains(record_bytes)) return {"already in the calendar", {}};
    const std::int64_t record = desk::record_for_addition(year.file, year.added);
    if (record == 0) {
      return {"the events file of " + std::to_string(event.date->year) + " is full (" +
                  std::to_string(desk::max_event_records) + " appointments)",
              {}};
    }
    if (event.recurring) {
      outcome.notes.push_back("repeats; only its first occurrence was added");
    }
    year.records.insert(std::move(record_bytes));
    ++year.added;
    additions_.push_back({event.date->year, record, entry});
    return outcome;
  }

  // The refusal of the first year whose file could not be read, else the additions.
  void finish(ImportPlan& plan) {
    for (const auto& [number, year] : years_) {
      if (!year.file.refusal.empty()) {
        plan.refusal = year.file.refusal;
        return;
      }
    }
    plan.additions = std::move(additions_);
  }

 private:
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
  std::map<int, YearPlan> years_;
  std::vector<desk::PlacedAppointment> additions_;
};

}  // namespace

ImportPlan plan_import(const std::vector<ImportedEvent>& events, int clock_year,
                       const StoredYear& stored) {
  Planner planner(clock_year, stored);
  ImportPlan plan;
  for (const ImportedEvent& event : events) plan.outcomes.push_back(planner.take(event));
  planner.finish(plan);
  return plan;
}

}  // namespace conv
