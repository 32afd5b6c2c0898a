// The dates the calendar shows besides its appointments, the tasks falling due and the birthdays
// read from the other two programs' files, and which entries of all three kinds a day or the
// month on show holds.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "desk_files/events.h"
#include "desk_files/repeats.h"
#include "zem/state.h"

namespace zem {

// Reads the due tasks and the birthdays, each file for reading alone under a shared lock and closed
// again at once. A missing file holds nothing and is not created.
void read_desk_dates(Zem& zem);

// The day a birthday falls on in a year: its month and day, 29 February on 28 February in the
// years that have none.
Date birthday_in(const Birthday& birthday, int year);
// A due task is late when its date is not after today.
bool is_late(const Zem& zem, const DueTask& task);

// An appointment of a day: a one-off of the year file with its record, or an occurrence of a rule
// (`rule` set, record 0) with the rule's time and text.
struct DayAppointment : desk::StoredAppointment {
  const desk::StoredRule* rule = nullptr;
};

// The entries of one day: appointments and occurrences in time order, day notes first (at the
// same time the one-offs before the occurrences), then the tasks due and the birthdays. The rules
// an occurrence points to are those of Zem::repeats.
struct DayEntries {
  std::vector<DayAppointment> appointments;
  std::vector<const DueTask*> tasks;
  std::vector<const Birthday*> birthdays;
  std::size_t size() const { return appointments.size() + tasks.size() + birthdays.size(); }
};
DayEntries entries_of(const Zem& zem, const Date& day);

// The kinds of entry a day of the shown month holds, by day of the month (index 1-31).
struct DayMarks {
  bool appointment = false;
  bool task = false;
  bool late = false;
  bool birthday = false;
};
std::array<DayMarks, 32> month_marks(const Zem& zem);

}  // namespace zem
