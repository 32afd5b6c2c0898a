// The repeating appointments' file as the calendar holds it: the occurrences of the month on show
// worked out in memory, and the day page's changes of rules and occurrences written through.
#include "zem/held_repeats.h"

#include <algorithm>

#include "console/dates.h"
#include "zem/held_year.h"

namespace zem {
namespace {

int month_index(int year, int month) {
  return year * 12 + month;
}

void read_repeats_again(Zem& zem) {
  zem.repeats = desk::read_open_repeats();
  zem.occurrences_month = 0;
  follow_shown_month(zem);
}

void create_file_when_missing(Zem& zem) {
  if (zem.repeats_file_open) return;
  desk::create_repeats_file();
  zem.repeats_file_open = true;
}

Date day_before(const Date& day) {
  return desk::date_of_day_number(desk::day_number(day) - 1);
}

// The rule with no occurrence left from the day on: ended the day before, or blanked with its
// exceptions when the day is its first.
void end_rule_before(const Zem& zem, const desk::StoredRule& stored, const Date& day) {
  if (const auto cut = desk::rule_ended_before(stored.rule, day)) {
    desk::replace_rule(stored.record, *cut);
  } else {
    desk::delete_rule(stored.record, zem.repeats);
  }
}

// "This and all later" of a change: a new rule from the day on with the changed time and text (and
// the times left of a rule that ends after a number of times), which takes over the exceptions
// from the day on; then the old rule ends before the day. Each step is stored before the step that
// undoes what it replaces, so that a change cut short leaves an occurrence twice rather than none.
void start_again_from(const Zem& zem, const desk::StoredRule& stored, const Date& day,
                      const desk::Appointment& changed) {
  desk::Rule later = stored.rule;
  later.first = day;
  later.time = changed.time;
  later.text = changed.text;
  if (later.end == desk::RepeatEnd::after_times) {
    const auto before = desk::rule_dates(stored.rule, stored.rule.first, day_before(day));
    later.times -= static_cast<std::int64_t>(before.size());
  }
  const std::int64_t record = desk::add_rule(later);
  for (const desk::StoredException& stored_exception : zem.repeats.exceptions) {
    desk::Exception moved = stored_exception.exception;
    if (moved.rule != stored.record || moved.date < day) continue;
    moved.rule = record;
    desk::add_exception(moved);
    desk::delete_exception(stored_exception.record);
  }
  end_rule_before(zem, stored, day);
}

}  // namespace

void hold_repeats(Zem& zem) {
  zem.repeats_file_open = desk::open_repeats_file();
  zem.repeats = zem.repeats_file_open ? desk::read_open_repeats() : desk::RepeatsFile{};
  zem.occurrences_month = 0;
  follow_shown_month(zem);
}

void follow_shown_month(Zem& zem) {
  const int shown = month_index(zem.cursor.year, zem.cursor.month);
  if (zem.occurrences_month == shown) return;
  zem.occurrences_month = 0;
  zem.occurrences = occurrences_in_month(zem, zem.cursor.year, zem.cursor.month);
  zem.occurrences_month = shown;
}

std::vector<desk::Occurrence> occurrences_in_month(const Zem& zem, int year, int month) {
  if (zem.occurrences_month == month_index(year, month)) return zem.occurrences;
  return desk::occurrences_between(zem.repeats, {year, month, 1},
                                   {year, month, console::days_in_month(year, month)});
}

std::vector<desk::Occurrence> occurrences_on(const Zem& zem, const Date& day) {
  if (zem.occurrences_month != month_index(day.year, day.month)) {
    return desk::occurrences_between(zem.repeats, day, day);
  }
  std::vector<desk::Occurrence> on_day;
  std::copy_if(zem.occurrences.begin(), zem.occurrences.end(), std::back_inserter(on_day),
               [&day](const desk::Occurrence& occurrence) { return occurrence.date == day; });
  return on_day;
}

void make_repeating(Zem& zem, std::int64_t record, const desk::Rule& rule) {
  add_rule_to_desk(zem, rule);
  delete_from_held_year(zem, record);
}

void add_rule_to_desk(Zem& zem, const desk::Rule& rule) {
  create_file_when_missing(zem);
  desk::add_rule(rule);
  read_repeats_again(zem);
}

void replace_rule_of_desk(Zem& zem, std::int64_t record, const desk::Rule& rule) {
  desk::replace_rule(record, rule);
  read_repeats_again(zem);
}

void change_occurrence(Zem& zem, const desk::StoredRule& rule, const Date& day, Reach reach,
                       const desk::Appointment& changed) {
  const desk::StoredRule stored = rule;  // the reference may point into what is read again
  switch (reach) {
    case Reach::this_one:
      add_to_held_year(zem, changed);
      desk::add_exception({stored.record, day, true, changed.time, changed.text});
      break;
    case Reach::this_and_later:
      start_again_from(zem, stored, day, changed);
      break;
    case Reach::all: {
      desk::Rule all = stored.rule;
      all.time = changed.time;
      all.text = changed.text;
      desk::replace_rule(stored.record, all);
      break;
    }
  }
  read_repeats_again(zem);
}

void delete_occurrence(Zem& zem, const desk::StoredRule& rule, const Date& day, Reach reach) {
  const desk::StoredRule stored = rule;
  switch (reach) {
    case Reach::this_one:
      desk::add_exception({stored.record, day, false, "", ""});
      break;
    case Reach::this_and_later:
      end_rule_before(zem, stored, day);
      break;
    case Reach::all:
      desk::delete_rule(stored.record, zem.repeats);
      break;
  }
  read_repeats_again(zem);
}

}  // namespace zem
