// The agenda on the command line: a table of desks and the lines printed for them, and the
// arguments that are refused before any file is read.
#include "zem/agenda_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/testing/session.h"
#include "desk_files/desk_testing.h"
#include "desk_files/repeats.h"
#include "zem/zem_testing.h"

namespace zem {
namespace {

using console::testing::Session;
using desk::testing::a_task;
using desk::testing::task_file_of;
using testing::event;
using testing::person;

struct File {
  std::string name;
  std::string bytes;
};

struct Printed {
  int status = -1;
  std::string text;
};

Printed agenda_of(const std::vector<File>& files, const console::Date& today, int days) {
  Session s;
  for (const File& file : files) s.put_file(file.name, file.bytes);
  Printed printed;
  std::ostringstream out;
  s.run("ZEM", [&] { printed.status = print_agenda(today, days, out); }, {});
  printed.text = out.str();
  return printed;
}

// A daily rule at 08:00 from 03-04-1991 with its occurrence of 03-06 taken away.
std::string daily_rule_with_a_day_taken_away() {
  desk::Rule rule;
  rule.first = {1991, 3, 4};
  rule.time = "0800";
  rule.text = "STAND-UP";
  desk::Exception taken_away;
  taken_away.rule = 1;
  taken_away.date = {1991, 3, 6};
  return desk::rule_record(rule) + desk::exception_record(taken_away);
}

std::string completed_task() {
  desk::testing::TaskFixture task = a_task("XY", "DONE ALREADY", "030591");
  task.subtract_mark = "Y";
  return task_file_of({task});
}

TEST(AgendaCommand, PrintsEachDayThatHasEntries) {
  const console::Date march_5{1991, 3, 5};
  const struct Case {
    const char* name;
    std::vector<File> files;
    console::Date today;
    int days;
    int status;
    const char* text;
  } cases[] = {
      {"an empty desk", {}, march_5, 7, 1, ""},
      {"a completed task and another day's appointment",
       {{"ZEM-TODO.FIL", completed_task()}, {"ZEMEVT91.FIL", event("03061230TOMORROW")}},
       march_5,
       1,
       1,
       ""},
      {"each kind, appointments in time order after the day's notes",
       {{"ZEMEVT91.FIL", event("03051230LUNCH WITH KH") + event("03050915TEAM MEETING") +
                             event("0305    BANK HOLIDAY")},
        {"ZEM-TODO.FIL", task_file_of({a_task("JS", "ORDER PAPER", "030591"),
                                       a_task("", "NO INITIALS", "030591")})},
        {"ZEMADRS.FIL", person("JOHN", "SMITH", "030560") + person("", "CHER", "030591")}},
       march_5,
       1,
       0,
       "Tue 05 Mar 1991\n"
       "  all day  BANK HOLIDAY\n"
       "  09:15  TEAM MEETING\n"
       "  12:30  LUNCH WITH KH\n"
       "  due  JS: ORDER PAPER\n"
       "  due  NO INITIALS\n"
       "  birthday  JOHN SMITH, 31\n"
       "  birthday  CHER\n"},
      {"several days, one of them empty, and a day past the last",
       {{"ZEMEVT91.FIL",
         event("03051000FIRST") + event("03071000THIRD") + event("03081000FOURTH")}},
       march_5,
       3,
       0,
       "Tue 05 Mar 1991\n  10:00  FIRST\nThu 07 Mar 1991\n  10:00  THIRD\n"},
      {"into the next year's file",
       {{"ZEMEVT91.FIL", event("12310900OLD YEAR")}, {"ZEMEVT92.FIL", event("01010900NEW YEAR")}},
       {1991, 12, 31},
       2,
       0,
       "Tue 31 Dec 1991\n  09:00  OLD YEAR\nWed 01 Jan 1992\n  09:00  NEW YEAR\n"},
      {"a repeating appointment after a one-off one of its time, a day taken away",
       {{"ZEMRPT.FIL", daily_rule_with_a_day_taken_away()},
        {"ZEMEVT91.FIL", event("03050800COFFEE")}},
       march_5,
       3,
       0,
       "Tue 05 Mar 1991\n  08:00  COFFEE\n  08:00  STAND-UP\nThu 07 Mar 1991\n  08:00  STAND-UP\n"},
      {"a birthday on 29 February on the 28th of a common year",
       {{"ZEMADRS.FIL", person("LEAP", "DAY", "022988")}},
       {1991, 2, 28},
       2,
       0,
       "Thu 28 Feb 1991\n  birthday  LEAP DAY, 3\n"},
      {"code page 437 texts in UTF-8",
       {{"ZEMEVT91.FIL", event("03051100M\x9ANCHEN \x9C"
                               "5")}},
       march_5,
       1,
       0,
       "Tue 05 Mar 1991\n  11:00  MÜNCHEN £5\n"},
  };
  for (const Case& c : cases) {
    const Printed printed = agenda_of(c.files, c.today, c.days);
    EXPECT_EQ(printed.status, c.status) << c.name;
    EXPECT_EQ(printed.text, c.text) << c.name;
  }
}

TEST(AgendaCommand, RefusesDaysOutsideOneTo366AndASecondFolder) {
  const std::vector<std::vector<const char*>> refused = {{"zem", "--agenda", "0"},
                                                         {"zem", "--agenda", "367"},
                                                         {"zem", "--agenda", "-1"},
                                                         {"zem", "--agenda", "1.5"},
                                                         {"zem", "--agenda", "7x"},
                                                         {"zem", "--agenda", "+"},
                                                         {"zem", "--agenda", "2", "one", "two"},
                                                         {"zem", "--agenda", "one", "two"}};
  for (const auto& argv : refused) {
    std::ostringstream out;
    std::ostringstream err;
    const auto status =
        answer_agenda(static_cast<int>(argv.size()), argv.data(), {1991, 3, 5}, out, err);
    EXPECT_EQ(status, 2) << argv[2];
    EXPECT_TRUE(err.str().starts_with("Usage: zem --agenda [DAYS] [FOLDER]")) << err.str();
    EXPECT_EQ(out.str(), "");
  }
  const std::vector<const char*> calendar = {"zem", "."};
  std::ostringstream ignored;
  EXPECT_FALSE(answer_agenda(2, calendar.data(), {1991, 3, 5}, ignored, ignored));
}

}  // namespace
}  // namespace zem
