// The calendar's appointments as the sync sees them: an appointment's form is its year and its
// 35-byte record, taken from a VEVENT as `import ical` takes one, and stored in the year's file.
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "console/cp437.h"
#include "conv/desk_calendar.h"
#include "conv/ical.h"
#include "conv/ical_events.h"
#include "conv/ical_import.h"
#include "conv/sync_kinds.h"
#include "desk_files/events.h"
#include "desk_files/repeats.h"
#include "desk_files/repeats_import.h"

namespace conv {
namespace {

struct Placement {
  int year = 0;
  std::int64_t record = 0;
};

Placement placement_of(const std::string& key) {
  const std::size_t colon = key.find(':');
  return {std::stoi(key.substr(0, colon)), std::stoll(key.substr(colon + 1))};
}

std::string key_of(int year, std::int64_t record) {
  return std::to_string(year) + ":" + std::to_string(record);
}

std::string form_of(int year, const desk::Appointment& appointment) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04d", year % 10000);
  return digits + desk::event_record(appointment);
}

int year_of(const std::string& form) {
  return std::stoi(form.substr(0, 4));
}

desk::Appointment appointment_of(const std::string& form) {
  return *desk::read_event_record(std::string_view(form).substr(4), year_of(form));
}

// The one-offs that stand for changed occurrences of the repeating appointments: they belong to
// their rules, which the sync leaves alone.
void leave_out_changed_occurrences(std::vector<DeskItem>& items) {
  desk::finish_repeats_import();
  const desk::RepeatsFile repeats = desk::read_repeats_file();
  if (!repeats.refusal.empty()) throw SyncRefusal(repeats.refusal);
  for (const desk::StoredException& stored : repeats.exceptions) {
    const desk::Exception& exception = stored.exception;
    if (!exception.changed) continue;
    const std::string form = form_of(exception.date.year, {exception.date.month, exception.date.day,
                                                           exception.time, exception.text});
    const auto one_off = std::find_if(items.begin(), items.end(),
                                      [&](const DeskItem& item) { return item.form == form; });
    if (one_off != items.end()) items.erase(one_off);
  }
}

// The one VEVENT of the file that the sync pairs: none beside it but time zones, no repetition.
const IcalComponent* single_event(const IcalFile& file) {
  const IcalComponent* event = nullptr;
  for (const IcalComponent& calendar : file.calendars) {
    for (const IcalComponent& component : calendar.components) {
      if (component.name == "VTIMEZONE") continue;
      if (component.name != "VEVENT" || event != nullptr) return nullptr;
      event = &component;
    }
  }
  if (event == nullptr || event->property("RRULE") || event->property("RDATE") ||
      event->property("RECURRENCE-ID")) {
    return nullptr;
  }
  return event;
}

const MappedProperties vevent_properties{"VEVENT",
                                         {"SUMMARY", "DTSTART", "DTEND", "DURATION"},
                                         {{"SUMMARY"}, {"DTSTART"}, {"DTEND", "DURATION"}},
                                         {}};

class EventsKind : public DeskKind {
 public:
  explicit EventsKind(const console::Date& today) : clock_year_(today.year) {}

  std::string_view collection() const override { return "calendar"; }
  std::string_view extension() const override { return ".ics"; }
  const MappedProperties& mapped() const override { return vevent_properties; }

  std::vector<DeskItem> read_desk(bool) override {
    std::vector<DeskItem> items;
    for (int year : event_years(clock_year_)) {
      desk::YearFile file = desk::read_year_file(year);
      if (!file.refusal.empty()) throw SyncRefusal(file.refusal);
      for (const desk::StoredAppointment& stored : file.appointments) {
        items.push_back({key_of(year, stored.record), form_of(year, stored.appointment)});
      }
    }
    leave_out_changed_occurrences(items);
    return items;
  }

  TakenItem take(std::string_view text) const override {
    TakenItem taken;
    if (single_event(parse_ical(text)) == nullptr) return taken;
    const IcalEvents read = events_from_ical(text, system_local_time, clock_year_);
    if (read.events.size() != 1 || read.events.front().rule) return taken;  // a rule's
    taken.ours = true;
    const ImportedEvent& event = read.events.front();
    taken.name = event.summary.empty() ? "(no summary)" : event.summary;
    const ImportPlan plan = plan_import(
        read.events, clock_year_, [](int) { return desk::YearFile{}; },
        [] { return desk::RepeatsFile{}; });
    taken.refusal = plan.outcomes.front().refusal;
    taken.notes = plan.outcomes.front().notes;
    if (taken.refusal.empty() && !plan.additions.empty()) {
      const desk::PlacedAppointment& placed = plan.additions.front();
      taken.form = form_of(placed.year, placed.appointment);
    }
    return taken;
  }

  std::string item_text(const std::string& form) const override {
    const desk::Appointment entry = appointment_of(form);
    std::optional<TimeOfDay> time;
    if (!entry.time.empty()) {
      time = TimeOfDay{std::stoi(entry.time.substr(0, 2)), std::stoi(entry.time.substr(2, 2))};
    }
    DeskCalendar calendar;
    calendar.appointments.push_back(
        {{year_of(form), entry.month, entry.day}, time, console::cp437_to_utf8(entry.text)});
    return calendar_as_ical(calendar, utc_stamp_now());
  }
  std::string name_of(const std::string& form) const override {
    return console::cp437_to_utf8(appointment_of(form).text);
  }

  bool changes_in_place(const std::string& key, const std::string& form) const override {
    return placement_of(key).year == year_of(form);
  }

  std::string change(const std::string& key, const std::string& form) override {
    const Placement at = placement_of(key);
    if (!desk::open_events_file(at.year)) return "the events file is gone";
    desk::replace_appointment(at.record, appointment_of(form));
    desk::close_events_file();
    return "";
  }

  void remove(const std::string& key) override {
    const Placement at = placement_of(key);
    if (!desk::open_events_file(at.year)) return;
    desk::delete_appointment(at.record);
    desk::close_events_file();
  }

  void end_changes() override {}

  std::vector<DeskAddition> add(const std::vector<std::string>& forms) override {
    std::vector<DeskAddition> results;
    std::vector<desk::PlacedAppointment> placed;
    for (const std::string& form : forms) {
      YearPlan& year = year_plan(year_of(form));
      DeskAddition result;
      const std::string record = form.substr(4);
      const std::int64_t number = desk::record_for_addition(year.file, year.added);
      if (year.records.contains(record)) {
        result.refusal = "already in the calendar";
      } else if (number == 0) {
        result.refusal = "the events file of " + std::to_string(year_of(form)) + " is full";
      } else {
        ++year.added;
        year.records.insert(record);
        placed.push_back({year_of(form), number, appointment_of(form)});
        result.key = key_of(year_of(form), number);
      }
      results.push_back(std::move(result));
    }
    desk::add_placed_appointments(std::move(placed));
    years_.clear();
    return results;
  }

  void close() override {}

 private:
  struct YearPlan {
    desk::YearFile file;
    std::set<std::string> records;
    std::size_t added = 0;
  };

  YearPlan& year_plan(int year) {
    const auto found = years_.find(year);
    if (found != years_.end()) return found->second;
    YearPlan& plan = years_[year];
    plan.file = desk::read_year_file(year);
    if (!plan.file.refusal.empty()) throw SyncRefusal(plan.file.refusal);
    for (const desk::StoredAppointment& stored : plan.file.appointments) {
      plan.records.insert(desk::event_record(stored.appointment));
    }
    return plan;
  }

  int clock_year_;
  std::map<int, YearPlan> years_;
};

}  // namespace

std::unique_ptr<DeskKind> events_kind(const console::Date& today) {
  return std::make_unique<EventsKind>(today);
}

}  // namespace conv
