// The reminders of today's timed appointments, given while the calendar waits for a key: the wait
// sleeps until the next one is due, so no processor time goes by between them.
#include "zem/reminder.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/lifecycle.h"
#include "zem/drawing.h"
#include "zem/held_repeats.h"
#include "zem/kinds.h"
#include "zem/month_rows.h"
#include "zem/texts.h"

namespace zem {
namespace {

using console::Moment;

constexpr int reminder_row = today_row;
constexpr std::size_t reminder_width = 78;

std::vector<desk::Appointment> timed_appointments_of(
    const std::vector<desk::StoredAppointment>& appointments, const Date& day) {
  std::vector<desk::Appointment> timed;
  for (const desk::StoredAppointment& stored : appointments) {
    const desk::Appointment& a = stored.appointment;
    if (!a.time.empty() && a.month == day.month && a.day == day.day) timed.push_back(a);
  }
  return timed;
}

Moment moment_of(const Zem& zem, const desk::Appointment& appointment) {
  return console::local_moment(zem.today, std::stoi(appointment.time.substr(0, 2)),
                               std::stoi(appointment.time.substr(2, 2)));
}

// Today's timed appointments, the occurrences after the one-off ones.
std::vector<desk::Appointment> todays_timed(const Zem& zem) {
  std::vector<desk::Appointment> timed = zem.reminders.today;
  for (const desk::Occurrence& occurrence : occurrences_on(zem, zem.today)) {
    const desk::Rule& rule = occurrence.rule->rule;
    if (!rule.time.empty()) timed.push_back({zem.today.month, zem.today.day, rule.time, rule.text});
  }
  return timed;
}

// An appointment still to be reminded of, and when.
struct Pending {
  desk::Appointment appointment;
  Moment remind_at;
};

// Today's appointments not reminded of yet, after the start and not passed at the moment; the
// local time of each is worked out once.
std::vector<Pending> pending_reminders(const Zem& zem, Moment now) {
  const Reminders& r = zem.reminders;
  std::vector<Pending> pending;
  for (desk::Appointment& appointment : todays_timed(zem)) {
    const Moment at = moment_of(zem, appointment);
    if (at <= r.started || at < now ||
        std::find(r.given.begin(), r.given.end(), appointment) != r.given.end()) {
      continue;
    }
    pending.push_back({std::move(appointment), at - std::chrono::minutes(r.minutes)});
  }
  return pending;
}

// The appointments whose reminder is due at the moment, marked as given, and the moment of the
// next reminder after them.
std::vector<desk::Appointment> take_due(Zem& zem, Moment now, std::optional<Moment>& next) {
  std::vector<desk::Appointment> due;
  next.reset();
  for (Pending& pending : pending_reminders(zem, now)) {
    if (pending.remind_at <= now) {
      due.push_back(std::move(pending.appointment));
    } else if (!next || pending.remind_at < *next) {
      next = pending.remind_at;
    }
  }
  zem.reminders.given.insert(zem.reminders.given.end(), due.begin(), due.end());
  return due;
}

// "REMINDER 09:30 TEAM MEETING", the further ones due at the same time after it.
void show_reminder(std::vector<desk::Appointment> due) {
  std::sort(due.begin(), due.end(),
            [](const desk::Appointment& a, const desk::Appointment& b) { return a.time < b.time; });
  std::string text = "REMINDER";
  for (const desk::Appointment& appointment : due) {
    text += (text.size() > 8 ? ", " : " ") + appointment_text(appointment);
  }
  text.resize(std::min(text.size(), reminder_width));
  console::set_colour(colour_of(Kind::appointment), 1);
  print_at(reminder_row, 2, std::string(reminder_width, ' '));
  print_centred(reminder_row, text);
  console::set_colour(15, 1);
}

}  // namespace

int remind_minutes(const char* setting) {
  if (setting == nullptr || *setting == '\0' || std::string_view(setting).size() > 4) {
    return default_remind_minutes;
  }
  int minutes = 0;
  for (const char* ch = setting; *ch != '\0'; ++ch) {
    if (*ch < '0' || *ch > '9') return default_remind_minutes;
    minutes = minutes * 10 + (*ch - '0');
  }
  return minutes <= 24 * 60 ? minutes : default_remind_minutes;
}

Reminders start_reminders(Moment started) {
  Reminders reminders;
  reminders.minutes = remind_minutes(std::getenv("ZEM_REMIND"));
  reminders.started = started;
  return reminders;
}

void read_todays_appointments(Zem& zem) {
  if (zem.reminders.minutes == 0 || zem.cursor.year == zem.today.year) return;
  zem.reminders.today =
      timed_appointments_of(desk::read_year_file(zem.today.year).appointments, zem.today);
}

std::string wait_key_with_reminders(Zem& zem) {
  if (zem.reminders.minutes == 0) return console::wait_key();
  for (;;) {
    if (zem.events_year == zem.today.year) {
      zem.reminders.today = timed_appointments_of(zem.appointments, zem.today);
    }
    std::optional<Moment> next;
    const std::vector<desk::Appointment> due = take_due(zem, console::clock_now(), next);
    if (!due.empty()) {
      console::beep();
      show_reminder(due);
    }
    if (!next) return console::wait_key();
    std::string key = console::wait_key_until(*next);
    if (!key.empty()) return key;
  }
}

}  // namespace zem
