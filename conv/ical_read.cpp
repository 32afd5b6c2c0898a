// Reading the VEVENTs of an iCalendar file: the date and time of each one's first occurrence, its
// summary, and whether it repeats. The end, alarms and every other property are not kept.
#include "conv/ical.h"
#include "conv/ical_events.h"
#include "conv/ical_repeat.h"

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

std::string summary_of(const IcalComponent& component) {
  const IcalProperty* summary = component.property("SUMMARY");
  std::string text = summary ? unescaped_text(summary->value) : "";
  for (char& ch : text) {
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

ImportedEvent event_of(const IcalComponent& component, const LocalTimeOf& local_time_of) {
  ImportedEvent event;
  event.line = component.line;
  event.summary = summary_of(component);
  event.recurring = component.property("RRULE") || component.property("RDATE");
  const IcalProperty* kind = component.property("X-ZEM-KIND");
  event.birthday_of_book = kind && kind->value == "BIRTHDAY";
  if (const IcalProperty* start = component.property("DTSTART")) {
    read_start(component, *start, local_time_of, event);
  } else {
    event.problem = "no DTSTART";
  }
  return event;
}

}  // namespace

IcalEvents events_from_ical(std::string_view text, const LocalTimeOf& local_time_of) {
  IcalFile file = parse_ical(text);
  if (!file.error.empty()) return {{}, 0, file.error};
  IcalEvents read;
  for (const IcalComponent& calendar : file.calendars) {
    for (const IcalComponent& component : calendar.components) {
      if (component.name == "VEVENT") read.events.push_back(event_of(component, local_time_of));
      if (component.name == "VTODO") ++read.todos;
    }
  }
  return read;
}

}  // namespace conv
