// Writing a repeating appointment as the VEVENT of its rule and the VEVENTs of its changed
// occurrences. Times are floating local times, as the rest of the export writes them.
#include <cstdio>

#include "conv/ical_repeat.h"
#include "conv/ical_rules.h"

namespace conv {
namespace {

constexpr const char* weekday_names[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

std::string frequency_name(desk::Frequency frequency) {
  switch (frequency) {
    case desk::Frequency::daily:
      return "DAILY";
    case desk::Frequency::weekly:
      return "WEEKLY";
    case desk::Frequency::monthly:
      return "MONTHLY";
    case desk::Frequency::yearly:
      return "YEARLY";
  }
  return "";
}

// "MO,WE" for a weekly rule, "2TU" or "-1FR" for a monthly rule by weekday; empty otherwise.
std::string weekdays_value(const desk::Rule& rule) {
  std::string days;
  for (int day = 0; day < 7; ++day) {
    if (!rule.weekdays[static_cast<std::size_t>(day)]) continue;
    if (!days.empty()) days += ',';
    if (rule.ordinal != 0) days += std::to_string(rule.ordinal);
    days += weekday_names[day];
  }
  return days;
}

std::string end_value(const desk::Rule& rule) {
  switch (rule.end) {
    case desk::RepeatEnd::never:
      return "";
    case desk::RepeatEnd::after_times:
      return ";COUNT=" + std::to_string(rule.times);
    case desk::RepeatEnd::on_date:
      return ";UNTIL=" + (rule.time.empty() ? date_value(rule.last)
                                            : date_time_value(rule.last, {23, 59}) + "");
  }
  return "";
}

// A date, or a date and time, with the VALUE=DATE parameter that a date alone takes.
std::string moment_line(std::string_view name, const console::Date& date,
                        const std::optional<TimeOfDay>& time) {
  if (!time) return std::string(name) + ";VALUE=DATE:" + date_value(date);
  return std::string(name) + ":" + date_time_value(date, *time);
}

std::string end_line(const console::Date& date, const std::optional<TimeOfDay>& time) {
  return std::string(time ? "DTEND:" : "DTEND;VALUE=DATE:") + value_an_hour_later(date, time);
}

void add_changed(std::vector<std::string>& lines, const desk::Rule& rule,
                 const desk::Exception& changed, std::string_view uid, std::string_view stamp) {
  const std::optional<TimeOfDay> time = time_of_field(changed.time);
  lines.push_back("BEGIN:VEVENT");
  lines.push_back("UID:" + std::string(uid));
  lines.push_back("DTSTAMP:" + std::string(stamp));
  lines.push_back(moment_line("RECURRENCE-ID", changed.date, time_of_field(rule.time)));
  lines.push_back(moment_line("DTSTART", changed.date, time));
  lines.push_back(end_line(changed.date, time));
  lines.push_back("SUMMARY:" + escaped_text(changed.text));
  lines.push_back("END:VEVENT");
}

}  // namespace

std::string rrule_value(const desk::Rule& rule) {
  std::string value = "FREQ=" + frequency_name(rule.frequency);
  if (rule.interval > 1) value += ";INTERVAL=" + std::to_string(rule.interval);
  const bool by_weekday = rule.frequency == desk::Frequency::weekly ||
                          (rule.frequency == desk::Frequency::monthly && rule.ordinal != 0);
  if (by_weekday) value += ";BYDAY=" + weekdays_value(rule);
  // The calendar's weeks begin on Sunday, which tells the weeks of a rule of every few weeks.
  if (rule.frequency == desk::Frequency::weekly && rule.interval > 1) value += ";WKST=SU";
  return value + end_value(rule);
}

std::vector<std::string> rule_as_vevents(const RepeatingAppointment& appointment,
                                         std::string_view uid, std::string_view stamp) {
  const desk::Rule& rule = appointment.rule;
  const std::optional<TimeOfDay> time = time_of_field(rule.time);
  std::vector<std::string> lines = {"BEGIN:VEVENT",
                                    "UID:" + std::string(uid),
                                    "DTSTAMP:" + std::string(stamp),
                                    moment_line("DTSTART", rule.first, time),
                                    end_line(rule.first, time),
                                    "RRULE:" + rrule_value(rule)};
  // A changed occurrence is taken away too, so that a reader that does not know RECURRENCE-ID
  // shows its override alone on that day.
  for (const desk::Exception& exception : appointment.exceptions) {
    lines.push_back(moment_line("EXDATE", exception.date, time));
  }
  lines.push_back("SUMMARY:" + escaped_text(rule.text));
  lines.push_back("END:VEVENT");
  for (const desk::Exception& exception : appointment.exceptions) {
    if (exception.changed) add_changed(lines, rule, exception, uid, stamp);
  }
  return lines;
}

}  // namespace conv
