// Reading the VEVENTs of an iCalendar file: the date and time of each one's first occurrence, its
// summary, whether it repeats and how, with the overrides of its occurrences. Alarms and every
// other property are not kept.
#include <map>

#include "conv/ical.h"
#include "conv/ical_events.h"
#include "conv/ical_repeat.h"
#include "conv/ical_rules.h"

namespace conv {
namespace {

// DTSTART as a DATE ("20261225") or a DATE-TIME ("20261225T093000", with "Z" for UTC), and the
// first occurrence from it.
void read_start(const IcalComponent& component, const IcalProperty& start,
                const LocalTimeOf& local_time_of, ImportedEvent& event) {
  const std::optional<Moment> moment = moment_of(start.value);
  if (!moment) {
    event.problem = "DTSTART \"" + start.value + "\" is not a date or a date and time";
    return;
  }
  const FirstOccurrence first = first_occurrence(component, *moment);
  if (!first.moment) {
    event.problem = first.problem;
  } else if (first.moment->time && first.moment->utc) {
    const DateTime local = local_time_of({first.moment->date, *first.moment->time});
    event.date = local.date;
    event.time = local.time;
  } else {
    event.date = first.moment->date;
    event.time = first.moment->time;
  }
}

ImportedEvent event_of(const IcalComponent& component,
                       const std::vector<const IcalComponent*>& overrides, int clock_year,
                       const LocalTimeOf& local_time_of) {
  ImportedEvent event;
  event.line = component.line;
  event.summary = summary_of(component);
  event.recurring = component.property("RRULE") || component.property("RDATE");
  const IcalProperty* kind = component.property("X-ZEM-KIND");
  event.birthday_of_book = kind && kind->value == "BIRTHDAY";
  if (const IcalProperty* start = component.property("DTSTART")) {
    read_start(component, *start, local_time_of, event);
    if (event.problem.empty() && !event.birthday_of_book && is_repeating(component)) {
      event.rule = rule_of_event(component, overrides, clock_year, local_time_of);
    }
  } else {
    event.problem = "no DTSTART";
  }
  return event;
}

std::string uid_of(const IcalComponent& component) {
  const IcalProperty* uid = component.property("UID");
  return uid ? uid->value : "";
}

bool is_override(const IcalComponent& component) {
  return component.name == "VEVENT" && component.property("RECURRENCE-ID") &&
         !uid_of(component).empty();
}

// The UIDs of the calendar's repeating events, each with the VEVENTs that override one of its
// occurrences.
std::map<std::string, std::vector<const IcalComponent*>> overrides_by_uid(
    const IcalComponent& calendar) {
  std::map<std::string, std::vector<const IcalComponent*>> by_uid;
  for (const IcalComponent& component : calendar.components) {
    const IcalProperty* start = component.property("DTSTART");
    if (component.name == "VEVENT" && !component.property("RECURRENCE-ID") && start &&
        moment_of(start->value) && is_repeating(component)) {
      by_uid[uid_of(component)];
    }
  }
  for (const IcalComponent& component : calendar.components) {
    const auto found = is_override(component) ? by_uid.find(uid_of(component)) : by_uid.end();
    if (found != by_uid.end()) found->second.push_back(&component);
  }
  return by_uid;
}

}  // namespace

IcalEvents events_from_ical(std::string_view text, const LocalTimeOf& local_time_of,
                            int clock_year) {
  IcalFile file = parse_ical(text);
  if (!file.error.empty()) return {{}, 0, file.error};
  IcalEvents read;
  for (const IcalComponent& calendar : file.calendars) {
    const auto overrides = overrides_by_uid(calendar);
    for (const IcalComponent& component : calendar.components) {
      if (component.name == "VTODO") ++read.todos;
      if (component.name != "VEVENT") continue;
      const auto master = overrides.find(uid_of(component));
      if (master == overrides.end()) {
        read.events.push_back(event_of(component, {}, clock_year, local_time_of));
      } else if (!is_override(component)) {
        read.events.push_back(event_of(component, master->second, clock_year, local_time_of));
      }
    }
  }
  return read;
}

}  // namespace conv
