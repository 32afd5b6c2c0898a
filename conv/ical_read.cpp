// Reading the VEVENTs of an iCalendar file: the start date and time of each, its summary, and
// whether it repeats. The end, alarms and every other property are not kept.
#include <cctype>

#include "console/dates.h"
#include "conv/ical.h"
#include "conv/ical_events.h"

namespace conv {
namespace {

// The number of `count` digits at `at`, or -1 when they are not all digits.
int number_at(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t k = at; k < at + count; ++k) {
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) return -1;
    value = value * 10 + (text[k] - '0');
  }
  return value;
}

std::optional<console::Date> date_of(std::string_view value) {
  if (value.size() < 8) return std::nullopt;
  const console::Date date{number_at(value, 0, 4), number_at(value, 4, 2), number_at(value, 6, 2)};
  if (!console::is_real_date(date)) return std::nullopt;
  return date;
}

// "HHMMSS" with an optional "Z" after it; the seconds must be 00-60 (60: a leap second).
std::optional<TimeOfDay> time_of(std::string_view value) {
  if (value.size() != 6) return std::nullopt;
  const TimeOfDay time{number_at(value, 0, 2), number_at(value, 2, 2)};
  const int seconds = number_at(value, 4, 2);
  if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || seconds < 0 ||
      seconds > 60) {
    return std::nullopt;
  }
  return time;
}

// DTSTART as a DATE ("20261225") or a DATE-TIME ("20261225T093000", with "Z" for UTC).
void read_start(const IcalProperty& start, const LocalTimeOf& local_time_of, ImportedEvent& event) {
  std::string_view value = start.value;
  const bool utc = value.ends_with('Z') || value.ends_with('z');
  if (utc) value.remove_suffix(1);
  const std::optional<console::Date> date = date_of(value.substr(0, 8));
  const bool date_only = value.size() == 8;
  const bool has_time = value.size() > 9 && (value[8] == 'T' || value[8] == 't');
  const std::optional<TimeOfDay> time = has_time ? time_of(value.substr(9)) : std::nullopt;
  if (!date || (!date_only && !time) || (date_only && utc)) {
    event.problem = "DTSTART \"" + start.value + "\" is not a date or a date and time";
  } else if (time && utc) {
    const DateTime local = local_time_of({*date, *time});
    event.date = local.date;
    event.time = local.time;
  } else {
    event.date = date;
    event.time = time;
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
    read_start(*start, local_time_of, event);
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
