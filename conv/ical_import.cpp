// The checks of an imported event, in the order a reader of the report expects them: what the
// event lacks, what the calendar cannot hold, and last whether it is already there.
#include "conv/ical_import.h"

#include <algorithm>
#include <cstdio>
#include <map>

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

// The summary as the calendar stores it, with a note when it had to be cut.
std::string stored_text(const std::string& summary, Outcome& outcome) {
  std::string text = console::utf8_to_cp437(summary);
  if (text.size() > zem::event_text_length) {
    text.resize(zem::event_text_length);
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
  if (const std::optional<std::string> outside = first_outside_cp437(event.summary)) {
    return "character " + *outside + " is not in code page 437";
  }
  return "";
}

class Planner {
 public:
  Planner(int clock_year, const StoredAppointments& stored)
      : clock_year_(clock_year), stored_(stored) {}

  Outcome take(const ImportedEvent& event) {
    Outcome outcome;
    outcome.refusal = refusal_of(event, clock_year_);
    if (!outcome.refusal.empty()) return outcome;
    const zem::Appointment entry{event.date->month, event.date->day, time_field(event.time),
                                 stored_text(event.summary, outcome)};
    std::vector<zem::Appointment>& year = appointments_of(event.date->year);
    if (std::find(year.begin(), year.end(), entry) != year.end()) {
      return {"already in the calendar", {}};
    }
    if (event.recurring) {
      outcome.notes.push_back("repeats; only its first occurrence was added");
    }
    year.push_back(entry);
    additions_.push_back({event.date->year, entry});
    return outcome;
  }

  std::vector<YearAppointment> additions() { return std::move(additions_); }

 private:
  std::vector<zem::Appointment>& appointments_of(int year) {
    const auto found = years_.find(year);
    if (found != years_.end()) return found->second;
    return years_.emplace(year, stored_(year)).first->second;
  }

  int clock_year_;
  const StoredAppointments& stored_;
  std::map<int, std::vector<zem::Appointment>> years_;
  std::vector<YearAppointment> additions_;
};

}  // namespace

ImportPlan plan_import(const std::vector<ImportedEvent>& events, int clock_year,
                       const StoredAppointments& stored) {
  Planner planner(clock_year, stored);
  ImportPlan plan;
  for (const ImportedEvent& event : events) plan.outcomes.push_back(planner.take(event));
  plan.additions = planner.additions();
  return plan;
}

}  // namespace conv
