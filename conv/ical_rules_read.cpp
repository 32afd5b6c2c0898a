// Reading a repeating event as a rule of the calendar: which parts of its RRULE a rule holds, the
// rule itself, its exceptions from EXDATE and the overrides, and the occurrences of two years for
// an event that no rule holds.
#include <algorithm>
#include <map>

#include "console/dates.h"
#include "conv/ical_repeat.h"
#include "conv/ical_rules.h"

namespace conv {
namespace {

constexpr const char* weekday_names[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
constexpr int max_interval = 999;
constexpr int max_times = 99'999'999;

std::optional<Moment> moment_property(const IcalComponent& event, std::string_view name) {
  const IcalProperty* property = event.property(name);
  return property ? moment_of(property->value) : std::nullopt;
}

std::vector<Moment> moments_of(const IcalComponent& event, std::string_view name) {
  std::vector<Moment> moments;
  for (const IcalProperty& property : event.properties) {
    if (property.name != name) continue;
    for (std::size_t at = 0; at <= property.value.size();) {
      const std::size_t end = std::min(property.value.find(',', at), property.value.size());
      const std::string_view value = std::string_view(property.value).substr(at, end - at);
      if (auto moment = moment_of(value.substr(0, value.find('/')))) moments.push_back(*moment);
      at = end + 1;
    }
  }
  return moments;
}

Moment local(const Moment& moment, const LocalTimeOf& local_time_of) {
  if (!moment.utc || !moment.time) return {moment.date, moment.time, false};
  const DateTime local = local_time_of({moment.date, *moment.time});
  return {local.date, local.time, false};
}

bool same_moment(const Moment& a, const Moment& b) {
  return a.date == b.date && a.time == b.time;
}

// The number of days from DTSTART to DTEND of an event of whole days; 0 for any other.
std::int64_t days_spanned(const IcalComponent& event) {
  const std::optional<Moment> start = moment_property(event, "DTSTART");
  const std::optional<Moment> end = moment_property(event, "DTEND");
  if (!start || !end || start->time || end->time) return 0;
  return desk::day_number(end->date) - desk::day_number(start->date);
}

std::string weekday_list(const std::vector<WeekdayRule>& days) {
  std::string list;
  for (const WeekdayRule& day : days) {
    if (!list.empty()) list += ',';
    if (day.ordinal != 0) list += std::to_string(day.ordinal);
    list += weekday_names[day.weekday];
  }
  return list;
}

// The parts a rule of the calendar never holds, named.
std::string parts_never_held(const RecurrenceRule& rule) {
  if (!rule.set_positions.empty()) return "BYSETPOS";
  if (!rule.hours.empty()) return "BYHOUR";
  if (!rule.minutes.empty()) return "BYMINUTE";
  if (!rule.year_days.empty()) return "BYYEARDAY";
  if (!rule.week_numbers.empty()) return "BYWEEKNO";
  if (rule.interval > max_interval) return "INTERVAL=" + std::to_string(rule.interval);
  if (rule.count && *rule.count > max_times) return "COUNT=" + std::to_string(*rule.count);
  return "";
}

// What of BYMONTH, BYMONTHDAY and BYDAY the rule of that frequency cannot hold, given its start.
std::string by_parts_not_held(const RecurrenceRule& rule, const console::Date& start) {
  const bool monthly = rule.frequency == IcalFrequency::monthly;
  const bool yearly = rule.frequency == IcalFrequency::yearly;
  if (rule.month_days.size() > 1) return "several BYMONTHDAY";
  if (!rule.month_days.empty() && (!(monthly || yearly) || rule.month_days[0] != start.day)) {
    return "BYMONTHDAY=" + std::to_string(rule.month_days[0]);
  }
  if (!rule.months.empty() && (!yearly || rule.months != std::vector{start.month})) {
    return "BYMONTH in this rule";
  }
  if (rule.days.empty()) return "";
  if (yearly || (!rule.month_days.empty()) ||
      (rule.frequency == IcalFrequency::daily && rule.interval > 1)) {
    return "BYDAY=" + weekday_list(rule.days);
  }
  if (monthly) {
    const WeekdayRule& day = rule.days[0];
    if (rule.days.size() > 1) return "several BYDAY";
    if (day.ordinal == 0 || day.ordinal > 4 || day.ordinal < -1) {
      return "BYDAY=" + weekday_list(rule.days);
    }
  }
  return "";
}

desk::Frequency frequency_of(const RecurrenceRule& rule) {
  switch (rule.frequency) {
    case IcalFrequency::daily:
      // Every day on some weekdays is every week on them.
      return rule.days.empty() ? desk::Frequency::daily : desk::Frequency::weekly;
    case IcalFrequency::weekly:
      return desk::Frequency::weekly;
    case IcalFrequency::monthly:
      return desk::Frequency::monthly;
    case IcalFrequency::yearly:
      return desk::Frequency::yearly;
  }
  return desk::Frequency::daily;
}

// The last day of a rule that ends at UNTIL: its day, or the day before when the start's time of
// that day would pass it; never before the first date, which always counts.
console::Date last_day(const Moment& until, const Moment& start) {
  console::Date last = until.date;
  if (until.time && start.time && *start.time > *until.time) {
    last = desk::date_of_day_number(desk::day_number(until.date) - 1);
  }
  return std::max(last, start.date);
}

// The rule of the calendar from the event's local start. `day_shift` is the days from the start's
// date in the file to its local one (a UTC time east or west of midnight), which moves the
// weekdays the rule names with it.
desk::Rule desk_rule_of(const RecurrenceRule& rule, const Moment& start, int day_shift,
                        std::string text, const LocalTimeOf& local_time_of) {
  desk::Rule made;
  made.first = start.date;
  made.time = time_field(start.time);
  made.text = std::move(text);
  made.frequency = frequency_of(rule);
  made.interval = rule.interval;
  for (const WeekdayRule& day : rule.days) {
    made.weekdays[static_cast<std::size_t>((day.weekday + day_shift + 7) % 7)] = true;
  }
  if (made.frequency == desk::Frequency::weekly && rule.days.empty()) {
    made.weekdays[static_cast<std::size_t>(console::weekday(start.date))] = true;
  }
  if (made.frequency == desk::Frequency::monthly && !rule.days.empty()) {
    made.ordinal = rule.days[0].ordinal;
  }
  if (rule.count) {
    made.end = desk::RepeatEnd::after_times;
    made.times = *rule.count;
  } else if (rule.until) {
    made.end = desk::RepeatEnd::on_date;
    made.last = last_day(local(*rule.until, local_time_of), start);
  }
  return made;
}

// Whether the calendar's rule falls on the same days as the event's over two years from its
// start, as it does unless a part such as WKST changes them.
bool falls_alike(const desk::Rule& made, const RecurrenceRule& rule, const Moment& start,
                 const LocalTimeOf& local_time_of) {
  const console::Date to = {made.first.year + 2, made.first.month, 1};
  std::vector<console::Date> followed;
  follow_rule(rule, start, [&](const Moment& occurrence) {
    const console::Date day = local(occurrence, local_time_of).date;
    if (day >= to) return false;
    followed.push_back(day);
    return true;
  });
  return desk::rule_dates(made, made.first, desk::date_of_day_number(desk::day_number(to) - 1)) ==
         followed;
}

// What the calendar's rules cannot hold of the event; empty when a rule holds it.
std::string not_held_by_rules(const IcalComponent& event, const std::optional<RecurrenceRule>& rule,
                              const Moment& start) {
  if (event.property("RDATE")) return "RDATE";
  if (!rule) return "";
  if (std::string never = parts_never_held(*rule); !never.empty()) return never;
  return by_parts_not_held(*rule, start.date);
}

// An override: the occurrence it stands for, and what it makes of it.
struct Override {
  Moment occurrence;  // as the file writes it
  bool cancelled = false;
  Appointment now;  // local
};

std::vector<Override> overrides_of(const std::vector<const IcalComponent*>& components,
                                   const std::string& text, const LocalTimeOf& local_time_of) {
  std::vector<Override> overrides;
  for (const IcalComponent* component : components) {
    const std::optional<Moment> occurrence = moment_property(*component, "RECURRENCE-ID");
    if (!occurrence) continue;
    const Moment start =
        local(moment_property(*component, "DTSTART").value_or(*occurrence), local_time_of);
    const IcalProperty* status = component->property("STATUS");
    std::string summary = summary_of(*component);
    overrides.push_back({*occurrence,
                         status && status->value == "CANCELLED",
                         {start.date, start.time, summary.empty() ? text : summary}});
  }
  return overrides;
}

const Override* override_of(const std::vector<Override>& overrides, const Moment& occurrence) {
  const auto found = std::find_if(overrides.begin(), overrides.end(), [&](const Override& entry) {
    return same_moment(entry.occurrence, occurrence);
  });
  return found == overrides.end() ? nullptr : &*found;
}

// The occurrences of the clock's year and the next, in the file's form, RDATEs among them.
std::vector<Moment> occurrences_of_two_years(const IcalComponent& event,
                                             const std::optional<RecurrenceRule>& rule,
                                             const Moment& start, int clock_year) {
  const console::Date from{clock_year, 1, 1}, to{clock_year + 1, 12, 31};
  std::vector<Moment> found;
  const auto take = [&](const Moment& occurrence) {
    if (occurrence.date > to) return false;
    if (occurrence.date >= from) found.push_back(occurrence);
    return true;
  };
  if (rule) {
    follow_rule(*rule, start, take);
  } else {
    take(start);
  }
  for (Moment rdate : moments_of(event, "RDATE")) {
    if (!start.time || !rdate.time) rdate.time = start.time, rdate.utc = start.utc;
    if (rdate.date >= from && rdate.date <= to && !same_moment(rdate, start)) {
      found.push_back(rdate);
    }
  }
  return found;
}

std::vector<Appointment> expanded(const IcalComponent& event,
                                  const std::optional<RecurrenceRule>& rule, const Moment& start,
                                  int clock_year, const std::vector<Override>& overrides,
                                  const std::string& text, const LocalTimeOf& local_time_of) {
  const std::vector<Moment> exdates = moments_of(event, "EXDATE");
  std::vector<Appointment> one_offs;
  for (const Moment& occurrence : occurrences_of_two_years(event, rule, start, clock_year)) {
    if (const Override* changed = override_of(overrides, occurrence)) {
      if (!changed->cancelled) one_offs.push_back(changed->now);
      continue;
    }
    if (taken_away(exdates, occurrence)) continue;
    const Moment at = local(occurrence, local_time_of);
    one_offs.push_back({at.date, at.time, text});
  }
  std::stable_sort(one_offs.begin(), one_offs.end(), [](const auto& a, const auto& b) {
    return std::tie(a.date, a.time) < std::tie(b.date, b.time);
  });
  return one_offs;
}

bool falls_on_day(const desk::Rule& rule, const console::Date& date) {
  return !desk::rule_dates(rule, date, date).empty();
}

// The exceptions of the rule from the overrides and EXDATE; each occurrence has one at most, and
// an override comes first. An override of a day the rule does not fall on is a one-off.
void add_exceptions(ImportedRule& made, const IcalComponent& event,
                    const std::vector<Override>& overrides, const LocalTimeOf& local_time_of) {
  RepeatingAppointment& appointment = *made.appointment;
  const desk::Rule& rule = appointment.rule;
  std::map<console::Date, desk::Exception> by_day;
  for (const Override& entry : overrides) {
    const console::Date day = local(entry.occurrence, local_time_of).date;
    if (!falls_on_day(rule, day)) {
      if (!entry.cancelled) made.one_offs.push_back(entry.now);
      continue;
    }
    const bool changed = !entry.cancelled && entry.now.date == day;
    if (!entry.cancelled && !changed) made.one_offs.push_back(entry.now);
    by_day.emplace(day, desk::Exception{0, day, changed, changed ? time_field(entry.now.time) : "",
                                        changed ? entry.now.text : ""});
  }
  for (const Moment& exdate : moments_of(event, "EXDATE")) {
    const Moment at = local(exdate, local_time_of);
    const bool other_time = at.time && !rule.time.empty() && time_field(at.time) != rule.time;
    if (!other_time && falls_on_day(rule, at.date)) {
      by_day.try_emplace(at.date, desk::Exception{0, at.date, false, "", ""});
    }
  }
  for (auto& [day, exception] : by_day) appointment.exceptions.push_back(std::move(exception));
}

}  // namespace

std::string summary_of(const IcalComponent& event) {
  const IcalProperty* summary = event.property("SUMMARY");
  std::string text = summary ? unescaped_text(summary->value) : "";
  for (char& ch : text) {
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool is_repeating(const IcalComponent& event) {
  if (const IcalProperty* rrule = event.property("RRULE")) {
    return recurrence_rule_of(rrule->value).has_value();
  }
  return event.property("RDATE") || days_spanned(event) > 1;
}

ImportedRule rule_of_event(const IcalComponent& event,
                           const std::vector<const IcalComponent*>& overrides, int clock_year,
                           const LocalTimeOf& local_time_of) {
  const Moment start = *moment_property(event, "DTSTART");
  const IcalProperty* rrule = event.property("RRULE");
  std::optional<RecurrenceRule> rule = rrule ? recurrence_rule_of(rrule->value) : std::nullopt;
  if (!rrule && !event.property("RDATE")) {
    // Whole days that span days: every day up to the one before DTEND.
    rule = RecurrenceRule{};
    rule->until =
        Moment{desk::date_of_day_number(desk::day_number(start.date) + days_spanned(event) - 1),
               std::nullopt, false};
  }
  const std::string text = summary_of(event);
  const std::vector<Override> changed = overrides_of(overrides, text, local_time_of);
  ImportedRule made;
  made.not_held = not_held_by_rules(event, rule, start);
  const Moment first = local(start, local_time_of);
  const int day_shift =
      static_cast<int>(desk::day_number(first.date) - desk::day_number(start.date));
  if (made.not_held.empty()) {
    desk::Rule desk_rule = desk_rule_of(*rule, first, day_shift, text, local_time_of);
    if (falls_alike(desk_rule, *rule, start, local_time_of)) {
      made.appointment = RepeatingAppointment{std::move(desk_rule), {}};
      add_exceptions(made, event, changed, local_time_of);
      return made;
    }
    // Else a UTC time on another local day moved the days (a monthly rule's numbered weekday, a
    // month's last days), or the start of the week tells a weekly rule's days from the
    // calendar's, whose weeks begin on Sunday.
    made.not_held = day_shift != 0
                        ? "a UTC time on another local day"
                        : "WKST=" + std::string(weekday_names[rule->week_start.value_or(1)]);
  }
  made.one_offs = expanded(event, rule, start, clock_year, changed, text, local_time_of);
  return made;
}

}  // namespace conv
