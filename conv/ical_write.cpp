// Writing the desk's appointments, tasks and birthdays as one VCALENDAR. Times are floating local
// times: the calendar keeps wall times without a zone, and a reader shows them as they were typed.
#include <map>

#include "console/dates.h"
#include "conv/digest.h"
#include "conv/ical.h"
#include "conv/ical_events.h"
#include "conv/ical_repeat.h"
#include "conv/ical_rules.h"

namespace conv {
namespace {

// Part of each UID, so changing it would make each entry of a new export look unknown to a program
// that holds an earlier one.
constexpr const char* uid_domain = "@zem-desk";

// Makes the UIDs: the kind and a digest of the contents, and for the second and later of equal
// contents their number among them, so that every UID of the file differs.
class Uids {
 public:
  std::string of(std::string_view kind, const std::string& contents) {
    const std::string key = std::string(kind) + '\x1f' + contents;
    const int seen = seen_[key]++;
    const std::string number = seen == 0 ? "" : "-" + std::to_string(seen + 1);
    return std::string(kind) + "-" + digest_of(key) + number + uid_domain;
  }

 private:
  std::map<std::string, int> seen_;
};

class Writer {
 public:
  explicit Writer(std::string_view stamp) : stamp_(stamp) {}

  void appointment(const Appointment& entry) {
    const std::string start =
        entry.time ? date_time_value(entry.date, *entry.time) : date_value(entry.date);
    begin("VEVENT", uids_.of("appointment", start + '\x1f' + entry.text));
    if (entry.time) {
      line("DTSTART:" + start);
      line("DTEND:" + value_an_hour_later(entry.date, entry.time));
    } else {
      whole_day(entry.date);
    }
    line("SUMMARY:" + escaped_text(entry.text));
    line("END:VEVENT");
  }

  void repeating(const RepeatingAppointment& entry) {
    const std::string uid = uids_.of("rule", desk::rule_record(entry.rule));
    for (const std::string& text : rule_as_vevents(entry, uid, stamp_)) line(text);
  }

  void birthday(const Birthday& entry) {
    begin("VEVENT", uids_.of("birthday", date_value(entry.born) + '\x1f' + entry.name));
    whole_day(entry.born);
    line("RRULE:FREQ=YEARLY");
    line("SUMMARY:" + escaped_text("Birthday: " + entry.name));
    line("TRANSP:TRANSPARENT");
    // The import recognises the birthdays of the address book by this line and refuses them;
    // without it they would be added as appointments.
    line("X-ZEM-KIND:BIRTHDAY");
    line("END:VEVENT");
  }

  void task(const Task& entry) {
    const std::string due = entry.due ? date_value(*entry.due) : "";
    // Whether the task is completed is left out, so that ticking it off updates the same to-do in
    // the reader's program.
    begin("VTODO", uids_.of("task", entry.initials + '\x1f' + entry.text + '\x1f' + due));
    if (entry.due) line("DUE;VALUE=DATE:" + due);
    line("SUMMARY:" + escaped_text(entry.text));
    if (!entry.initials.empty()) line("CATEGORIES:" + escaped_text(entry.initials));
    line(entry.completed ? "STATUS:COMPLETED" : "STATUS:NEEDS-ACTION");
    line("END:VTODO");
  }

  void line(std::string_view text) { add_content_line(out_, text); }
  std::string& text() { return out_; }

 private:
  // Opens the component only; the caller must write the matching END line after its own
  // properties.
  void begin(std::string_view component, const std::string& uid) {
    line("BEGIN:" + std::string(component));
    line("UID:" + uid);
    line("DTSTAMP:" + stamp_);
  }

  void whole_day(const console::Date& date) {
    line("DTSTART;VALUE=DATE:" + date_value(date));
    // DTEND is exclusive, so one whole day ends on the date after it.
    line("DTEND;VALUE=DATE:" + date_value(next_day(date)));
  }

  std::string stamp_;
  std::string out_;
  Uids uids_;
};

}  // namespace

std::string calendar_as_ical(const DeskCalendar& desk, std::string_view stamp) {
  Writer writer(stamp);
  writer.line("BEGIN:VCALENDAR");
  writer.line("VERSION:2.0");
  writer.line("PRODID:-//ZEM desk suite//zemconv 1.0.0//EN");
  writer.line("CALSCALE:GREGORIAN");
  for (const Appointment& entry : desk.appointments) writer.appointment(entry);
  for (const RepeatingAppointment& entry : desk.repeating) writer.repeating(entry);
  for (const Birthday& entry : desk.birthdays) writer.birthday(entry);
  for (const Task& entry : desk.tasks) writer.task(entry);
  writer.line("END:VCALENDAR");
  return std::move(writer.text());
}

}  // namespace conv
