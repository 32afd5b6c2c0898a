// The texts in which the calendar writes its entries and dates, on the screen and on paper.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "desk_files/events.h"
#include "desk_files/repeats.h"
#include "zem/desk_dates.h"
#include "zem/kinds.h"
#include "zem/state.h"

namespace zem {

// Entry texts without a kind mark: "12:30 LUNCH WITH KH" or "NOTE  BANK HOLIDAY", "JS: ORDER
// PAPER", "JOHN SMITH, 35" (the age reached in that year, when the birth year lies before it).
std::string appointment_text(const desk::Appointment& appointment);
// The same with the repeats mark before an occurrence: "\x12 09:00 STAFF MEETING".
std::string appointment_text(const DayAppointment& appointment);
std::string task_text(const Zem& zem, const DueTask& task);
// The person's first and last name, one blank between them.
std::string birthday_name(const Zem& zem, const Birthday& birthday);
std::string birthday_text(const Zem& zem, const Birthday& birthday, int year);

// One line of a day's agenda: its kind and its text with the kind mark before tasks and birthdays
// and the repeats mark before occurrences.
struct AgendaLine {
  Kind kind;
  std::string text;
};
std::vector<AgendaLine> agenda_lines(const Zem& zem, const DayEntries& entries);

// How a rule repeats: "EVERY 2 WEEKS ON -M-W-F-, UNTIL 06-28-1991", "EVERY MONTH ON THE LAST
// FRIDAY, 10 TIMES", "EVERY YEAR ON 03-05".
std::string rule_text(const desk::Rule& rule);
// The letters of the days of the week, Sunday first.
inline constexpr std::string_view weekday_letters = "SMTWTFS";
// The days of a week as SMTWTFS in their places, "-" for those left out: "-M-W-F-".
std::string weekdays_text(const std::array<bool, 7>& days);
// "1ST", "2ND", "3RD", "4TH", "11TH", "22ND".
std::string nth(int number);
// "TUESDAY".
std::string weekday_name(const Date& day);
// "TUESDAY 03-05-1991".
std::string long_date(const Date& day);
// "MARCH 1991".
std::string month_title(int year, int month);

}  // namespace zem
