// The reminders of today's timed appointments, given while the calendar waits for a key: the wait
// sleeps until the next one is due, so no processor time goes by between them.
#include "zem/reminder.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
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

Moment reminder_moment(const Zem& zem, const desk::Appointment& appointment) {
  return moment_of(zem, appointment) - std::chrono::minutes(zem.reminders.minutes);
}

// Not given yet, after the start and not passed at the moment.
bool is_pending(const Zem& zem, const desk::Appointment& appointment, Moment now) {
  const Reminders& r = zem.reminders;
  const Moment at = moment_of(zem, appointment);
  return at > r.started && at >= now &&
         std::find(r.given.begin(), r.given.end(), appointment) == r.given.end();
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

// The appointments whose reminder is due at the moment, marked as given.
std::vector<desk::Appointment> take_due(Zem& zem, Moment now) {
  std::vector<desk::Appointment> due;
  for (const desk::Appointment& appointment : todays_timed(zem)) {
    if (is_pending(zem, appointment, now) && reminder_moment(zem, appointment) <= now) {
      due.push_back(appointment);
    }
  }
  zem.reminders.given.insert(zem.reminders.given.end(), due.begin(), due.end());
  return due;
}

// The moment of the next reminder after those due now were taken.
std::optional<Moment> next_reminder(const Zem& zem, Moment now) {
  std::optional<Moment> next;
  for (const desk::Appointment& appointment : todays_timed(zem)) {
    if (!is_pending(zem, appointment, now)) continue;
    const Moment at = reminder_moment(zem, appointment);
    if (!next || at < *next) next = at;
  }
  return next;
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
    const Moment now = console::clock_now();
    const std::vector<desk::Appointment> due = take_due(zem, now);
    if (!due.empty()) {
      console::beep();
      show_reminder(due);
    }
    const std::optional<Moment> next = next_reminder(zem, now);
    if (!next) return console::wait_key();
    std::string key = console::wait_key_until(*next);
    if (!key.empty()) return key;
  }
}

}  // namespace zem
