// Repeating events through zemconv on the files of a folder: an import stores each rule, its
// exceptions and its one-offs once, as one change that a later run finishes when it was cut
// short, and the export of those files imports into the same files again.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "console/fault_injection.h"
#include "console/testing/power_cut.h"
#include "console/testing/session.h"
#include "conv/conv_testing.h"
#include "desk_files/desk_testing.h"
#include "desk_files/repeats.h"
#include "zem/zem_testing.h"

namespace conv {
namespace {

using testing::event;
using testing::zemconv;

using IcalRulesFolder = console::testing::LayerFixture;

const console::Date clock_date{2026, 3, 1};

const std::string imported = R"(BEGIN:VCALENDAR
VERSION:2.0
BEGIN:VEVENT
UID:team
DTSTART:20260302T090000
RRULE:FREQ=WEEKLY;BYDAY=MO
EXDATE:20260309T090000
SUMMARY:Team
END:VEVENT
BEGIN:VEVENT
UID:team
RECURRENCE-ID:20260316T090000
DTSTART:20260316T140000
SUMMARY:Team later
END:VEVENT
BEGIN:VEVENT
UID:trip
DTSTART;VALUE=DATE:20260720
DTEND;VALUE=DATE:20260725
SUMMARY:Days away in Rome
END:VEVENT
BEGIN:VEVENT
UID:report
DTSTART:20261130T170000
RRULE:FREQ=MONTHLY;BYDAY=MO;BYSETPOS=-1;COUNT=3
SUMMARY:Report
END:VEVENT
END:VCALENDAR
)";

desk::Rule team_rule() {
  return desk::testing::weekly_rule({2026, 3, 2}, "0900", "Team", 1);
}

desk::Rule trip_rule() {
  desk::Rule rule;
  rule.first = {2026, 7, 20};
  rule.text = "Days away in Rome";
  rule.end = desk::RepeatEnd::on_date;
  rule.last = {2026, 7, 24};
  return rule;
}

// The files the import makes of `imported`.
std::string repeats() {
  return desk::rule_record(team_rule()) + desk::exception_record({1, {2026, 3, 9}, false, "", ""}) +
         desk::exception_record({1, {2026, 3, 16}, true, "1400", "Team later"}) +
         desk::rule_record(trip_rule());
}
const std::string year_2026 = event("0316", "1400", "Team later") +
                              event("1130", "1700", "Report") + event("1228", "1700", "Report");
const std::string year_2027 = event("0125", "1700", "Report");

TEST_F(IcalRulesFolder, AnImportStoresEachRuleItsExceptionsAndItsOneOffsOnce) {
  testing::write_file(dir() / "in.ics", imported);
  const testing::ConvRun run = zemconv({"import", "ical", "in.ics"}, clock_date);
  EXPECT_EQ(run.status, exit_refused) << run.err;
  EXPECT_EQ(run.out, "3 added, 0 refused\n");
  EXPECT_EQ(run.err,
            "in.ics:22: Report: repeats by BYSETPOS, which the calendar's rules cannot hold: its 3 "
            "occurrence(s) of 2026-2027 were added one by one\n");
  EXPECT_BYTES(file("ZEMRPT.FIL"), repeats());
  EXPECT_BYTES(file("ZEMEVT26.FIL"), year_2026);
  EXPECT_BYTES(file("ZEMEVT27.FIL"), year_2027);

  const testing::ConvRun again = zemconv({"import", "ical", "in.ics"}, clock_date);
  EXPECT_EQ(again.out, "0 added, 3 refused\n");
  EXPECT_BYTES(file("ZEMRPT.FIL"), repeats());
  EXPECT_BYTES(file("ZEMEVT26.FIL"), year_2026);
  EXPECT_BYTES(file("ZEMEVT27.FIL"), year_2027);
}

// The changed occurrence's one-off goes out only as the override of its rule, so that the files
// come back as they were.
TEST_F(IcalRulesFolder, TheExportOfRulesImportsIntoTheSameFilesAgain) {
  put_file("ZEMRPT.FIL", repeats());
  put_file("ZEMEVT26.FIL", year_2026);
  put_file("ZEMEVT27.FIL", year_2027);
  const testing::ConvRun exported = zemconv({"export", "ical"}, clock_date);
  ASSERT_EQ(exported.status, exit_success) << exported.err;
  std::ptrdiff_t events = 0;
  for (std::size_t at = 0; (at = exported.out.find("BEGIN:VEVENT", at)) != std::string::npos;
       ++at) {
    ++events;
  }
  EXPECT_EQ(events, 3 + 3) << "the appointments, the rules and the one override\n" << exported.out;
  EXPECT_EQ(exported.out.find("SUMMARY:Team later"), exported.out.rfind("SUMMARY:Team later"));

  std::filesystem::create_directory(dir() / "again");
  std::filesystem::current_path(dir() / "again");
  testing::write_file("desk.ics", exported.out);
  const testing::ConvRun run = zemconv({"import", "ical", "desk.ics"}, clock_date);
  std::filesystem::current_path(dir());
  EXPECT_EQ(run.status, exit_success) << run.err;
  EXPECT_EQ(run.out, "5 added, 0 refused\n");
  EXPECT_BYTES(testing::read_file(dir() / "again/ZEMRPT.FIL"), repeats());
  // The one-off of the changed occurrence comes with its rule, after the appointments.
  EXPECT_BYTES(
      testing::read_file(dir() / "again/ZEMEVT26.FIL"),
      year_2026.substr(desk::event_record_length) + year_2026.substr(0, desk::event_record_length));
  EXPECT_BYTES(testing::read_file(dir() / "again/ZEMEVT27.FIL"), year_2027);
}

// The import stopped at each of its steps in turn, the program ending there or the disk then
// holding only what was forced onto it: whoever comes next, the calendar at its start or the next
// run of zemconv, finds the files as they were or finishes the import, each rule and appointment
// stored once, and no intent file is left.
TEST(IcalRulesPowerCut, AnImportCutShortIsFinishedByTheNextProgramOrNeverBegan) {
  const std::vector<std::function<void(console::testing::Session&)>> next_programs = {
      [](console::testing::Session& s) {
        EXPECT_EQ(zem::testing::run_calendar(s, {}).error_line, "");
      },
      [](console::testing::Session& s) {
        const auto old_dir = std::filesystem::current_path();
        std::filesystem::current_path(s.dir());
        const testing::ConvRun next = zemconv({"export", "ical"}, clock_date);
        std::filesystem::current_path(old_dir);
        EXPECT_EQ(next.status, exit_success) << next.err;
      },
  };
  for (const auto& run_next_program : next_programs) {
    const int steps = console::testing::stop_the_disk_at_each_step(
        [](console::testing::Session& s) { s.put_file("in.ics", imported); },
        [](console::testing::Session& s) {
          const auto old_dir = std::filesystem::current_path();
          std::filesystem::current_path(s.dir());
          zemconv({"import", "ical", "in.ics"}, clock_date);
          std::filesystem::current_path(old_dir);
        },
        [&run_next_program](console::testing::Session& s, const console::testing::DiskStop&) {
          run_next_program(s);
          EXPECT_FALSE(s.has_file("ZEMRPT.JNL"));
          EXPECT_FALSE(s.has_file("ZEMEVT.JNL"));
          if (s.file("ZEMRPT.FIL").empty()) {
            EXPECT_EQ(s.file("ZEMEVT26.FIL"), "");
            EXPECT_EQ(s.file("ZEMEVT27.FIL"), "");
          } else {
            EXPECT_BYTES(s.file("ZEMRPT.FIL"), repeats());
            EXPECT_BYTES(s.file("ZEMEVT26.FIL"), year_2026);
            EXPECT_BYTES(s.file("ZEMEVT27.FIL"), year_2027);
          }
        });
    EXPECT_GT(steps, 10);
  }
}

}  // namespace
}  // namespace conv
