// zemconv's iCalendar export and import on the files of a folder: what the export takes from the
// events files, the task file and the address book, what the import writes into the events files,
// refuses and notes, and the bound on an events file's length.
#include <gtest/gtest.h>

#include "console/fault_injection.h"
#include "console/testing/power_cut.h"
#include "console/testing/session.h"
#include "conv/conv_testing.h"
#include "conv/desk_calendar.h"
#include "conv/ical.h"
#include "conv/ical_events.h"
#include "desk_files/desk_testing.h"

namespace conv {
namespace {

using desk::testing::a_task;
using testing::calendar_of;
using testing::event;
using testing::vevent;
using testing::zemconv;

using IcalFolder = console::testing::LayerFixture;

const std::string free_event = desk::testing::free_event();

// Each event as "YYYYMMDD HHMM summary" ("----" for a whole day), with "yearly" when it repeats.
std::vector<std::string> listed_events(const std::string& ical) {
  const IcalEvents read = events_from_ical(ical, system_local_time, 1991);
  EXPECT_EQ(read.error, "");
  std::vector<std::string> listed;
  for (const ImportedEvent& entry : read.events) {
    char start[32];
    std::snprintf(start, sizeof start, "%04d%02d%02d ", entry.date->year, entry.date->month,
                  entry.date->day);
    std::string time = "----";
    if (entry.time) {
      time = std::to_string(entry.time->hour * 100 + entry.time->minute);
      time.insert(0, 4 - time.size(), '0');
    }
    listed.push_back(start + time + " " + entry.summary + (entry.recurring ? " yearly" : ""));
  }
  return listed;
}

// Each to-do as "DUE|SUMMARY|CATEGORIES|STATUS", a missing property as "".
std::vector<std::string> listed_todos(const std::string& ical) {
  const IcalFile file = parse_ical(ical);
  std::vector<std::string> listed;
  // A text that does not parse gives no calendars, and at() then throws, so the test fails instead
  // of reading past the end of an empty vector.
  for (const IcalComponent& component : file.calendars.at(0).components) {
    if (component.name != "VTODO") continue;
    std::string line;
    for (const char* name : {"DUE", "SUMMARY", "CATEGORIES", "STATUS"}) {
      const IcalProperty* property = component.property(name);
      // Each field brings its own bar in front, so a missing property still keeps its place; the
      // bar before DUE is dropped when the line is stored.
      line += "|" + (property ? unescaped_text(property->value) : "");
    }
    listed.push_back(line.substr(1));
  }
  return listed;
}

TEST_F(IcalFolder, ExportTakesEveryEventsFileTheTasksAndTheBirthdays) {
  put_file("ZEMEVT91.FIL", event("0306", "", "Fair all day") + event("0305", "1400", "Caf\x82") +
                               free_event + event("1332", "0900", "damaged date") +
                               event("0305", "0930", "Budget, plan"));
  put_file("ZEMEVT92.FIL", event("0102", "1000", "New year meeting"));
  put_file("ZEMEVT9.FIL", event("0101", "1000", "not an events file"));
  desk::testing::TaskFixture completed = a_task("AB", "Call the printer", "031091");
  completed.subtract_mark = "Y ";
  put_file("ZEM-TODO.FIL", completed.bytes() + desk::testing::blank_task() +
                               a_task("", "Someday; maybe", "999999").bytes());
  testing::book_of({{{first_name, "Ann"}, {last_name, "Smith"}, {birth_date, "042360"}},
                    {{last_name, "Leap"}, {birth_date, "022940"}},
                    {{last_name, "Unknown"}, {birth_date, "13 160"}}},
                   {1, 2, 3})
      .put(dir());

  const testing::ConvRun run = zemconv({"export", "ical"});
  EXPECT_EQ(run.status, exit_success);
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> events = {
      "19910305 0930 Budget, plan",
      "19910305 1400 Café",
      "19910306 ---- Fair all day",
      "19920102 1000 New year meeting",
      "19600423 ---- Birthday: Ann Smith yearly",
      // Read as 02-29-2040, after the clock's date: the birthdays start in the last leap year.
      "19880229 ---- Birthday: Leap yearly",
  };
  EXPECT_EQ(listed_events(run.out), events);
  const std::vector<std::string> todos = {
      "19910310|Call the printer|AB|COMPLETED",
      "|Someday; maybe||NEEDS-ACTION",
  };
  EXPECT_EQ(listed_todos(run.out), todos);
}

TEST_F(IcalFolder, ExportOfAnEmptyFolderIsAnEmptyCalendarAndCreatesNothing) {
  const testing::ConvRun run = zemconv({"export", "ical"});
  EXPECT_EQ(run.status, exit_success);
  EXPECT_EQ(listed_events(run.out), std::vector<std::string>{});
  // The export only reads: it must not create the files it looked for and did not find.
  EXPECT_TRUE(std::filesystem::is_empty(dir()));
}

constexpr std::string_view imported = R"(BEGIN:VCALENDAR
VERSION:2.0
BEGIN:VEVENT
DTSTART:19910305T093000
SUMMARY:Budget\, plan
END:VEVENT
BEGIN:VEVENT
DTSTART;VALUE=DATE:19910307
SUMMARY:Fair
END:VEVENT
BEGIN:VEVENT
DTSTART:19920102T100000
SUMMARY:Quarterly review with the printing house
END:VEVENT
BEGIN:VEVENT
DTSTART:19910311T080000
RRULE:FREQ=WEEKLY
SUMMARY:Staff meeting
END:VEVENT
BEGIN:VEVENT
DTSTART:20410101T080000
SUMMARY:Far ahead
END:VEVENT
BEGIN:VEVENT
DTSTART:19910308T080000
SUMMARY:Konzert – Dvořák 5 €
END:VEVENT
BEGIN:VEVENT
SUMMARY:No start
END:VEVENT
BEGIN:VEVENT
DTSTART;VALUE=DATE:19910307
SUMMARY:Fair
END:VEVENT
BEGIN:VTODO
SUMMARY:Call Bob
END:VTODO
END:VCALENDAR
)";

TEST_F(IcalFolder, ImportAddsEachNewEventToTheFileOfItsYear) {
  const std::string before = event("0305", "0930", "Budget, plan") + free_event;
  put_file("ZEMEVT91.FIL", before);
  testing::write_file(dir() / "in.ics", imported);

  const testing::ConvRun run = zemconv({"import", "ical", "in.ics"});
  EXPECT_EQ(run.status, exit_refused);
  EXPECT_EQ(run.out, "4 added, 4 refused\n");
  EXPECT_EQ(run.err,
            "zemconv: in.ics: 1 to-do(s) left out: the calendar takes events only\n"
            "in.ics:3: Budget, plan: refused: already in the calendar\n"
            "in.ics:11: Quarterly review with the printing house: text cut to 27 characters: "
            "\"Quarterly review with the p\"\n"
            "in.ics:20: Far ahead: refused: the year 2041 is outside the calendar's years "
            "1941-2040\n"
            "in.ics:24: Konzert – Dvořák 5 €: 1991-03-08 08:00: U+0159 (ř) replaced by \"?\"\n"
            "in.ics:28: No start: refused: no DTSTART\n"
            "in.ics:31: Fair: refused: already in the calendar\n");
  const std::string after = event("0305", "0930", "Budget, plan") + event("0307", "", "Fair") +
                            event("0308", "0800", "Konzert - Dvo?\xA0k 5 EUR");
  EXPECT_EQ(file("ZEMEVT91.FIL"), after);
  EXPECT_EQ(file("ZEMEVT92.FIL"), event("0102", "1000", "Quarterly review with the p"));
  const std::string rules =
      desk::rule_record(desk::testing::weekly_rule({1991, 3, 11}, "0800", "Staff meeting", 1));
  EXPECT_EQ(file("ZEMRPT.FIL"), rules);

  const testing::ConvRun again = zemconv({"import", "ical", "in.ics"});
  EXPECT_EQ(again.status, exit_refused);
  EXPECT_EQ(again.out, "0 added, 8 refused\n");
  EXPECT_EQ(file("ZEMEVT91.FIL"), after);
  EXPECT_EQ(file("ZEMEVT92.FIL"), event("0102", "1000", "Quarterly review with the p"));
  EXPECT_EQ(file("ZEMRPT.FIL"), rules);
}

TEST_F(IcalFolder, ImportOfOurOwnExportAddsNothingAndLeavesTheBirthdaysToTheBook) {
  put_file("ZEMEVT91.FIL", event("0305", "0930", "Budget, plan") + event("0306", "", "Fair"));
  testing::book_of({{{first_name, "Ann"}, {last_name, "Smith"}, {birth_date, "042360"}}}, {1})
      .put(dir());
  // The calendar goes through a real file, so this covers what the export prints as well as what
  // the import reads.
  testing::write_file(dir() / "desk.ics", zemconv({"export", "ical"}).out);
  const testing::ConvRun run = zemconv({"import", "ical", "desk.ics"});
  EXPECT_EQ(run.out, "0 added, 3 refused\n");
  EXPECT_NE(run.err.find("Birthday: Ann Smith: refused: a birthday of the address book"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(file("ZEMEVT91.FIL"),
            event("0305", "0930", "Budget, plan") + event("0306", "", "Fair"));
  // 1960 lies within the calendar's years, so without the X-ZEM-KIND mark the birthday would have
  // been added as an appointment in this file.
  EXPECT_FALSE(std::filesystem::exists(dir() / "ZEMEVT60.FIL"));
}

TEST_F(IcalFolder, AFileThatIsNotACalendarImportsNothing) {
  testing::write_file(dir() / "in.ics", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:19910305\r\n");
  const testing::ConvRun run = zemconv({"import", "ical", "in.ics"});
  // A file that cannot be parsed is a failure, unlike a readable file with refused events, which
  // ends with exit_refused.
  EXPECT_EQ(run.status, exit_failure);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "zemconv: in.ics: line 2: BEGIN:VEVENT has no END; nothing was imported\n");
  EXPECT_FALSE(std::filesystem::exists(dir() / "ZEMEVT91.FIL"));
}

// An events file of one record more than a year's file can hold, in a hole after its first record.
void put_too_long_file(const std::filesystem::path& path) {
  testing::write_file(path, event("0305", "0930", "Budget, plan"));
  std::filesystem::resize_file(path, (desk::max_event_records + 1) * desk::event_record_length);
}

TEST_F(IcalFolder, AnEventsFileLongerThanAYearCanHoldStopsTheImportAndTheExport) {
  put_too_long_file(dir() / "ZEMEVT91.FIL");
  testing::write_file(dir() / "in.ics", calendar_of(vevent("19920102T100000", "New year") +
                                                    vevent("19910307T100000", "Fair")));
  const std::string refusal =
      "zemconv: ZEMEVT91.FIL holds 105409 records, more than the 105408 a year's events file "
      "can hold; nothing was ";

  const testing::ConvRun import = zemconv({"import", "ical", "in.ics"});
  EXPECT_EQ(import.status, exit_failure);
  EXPECT_EQ(import.out, "");
  EXPECT_EQ(import.err, refusal + "imported\n");
  const testing::ConvRun exported = zemconv({"export", "ical"});
  EXPECT_EQ(exported.status, exit_failure);
  EXPECT_EQ(exported.out, "");
  EXPECT_EQ(exported.err, refusal + "exported\n");

  EXPECT_FALSE(std::filesystem::exists(dir() / "ZEMEVT92.FIL"));
  EXPECT_EQ(std::filesystem::file_size(dir() / "ZEMEVT91.FIL"),
            (desk::max_event_records + 1) * desk::event_record_length);
}

TEST_F(IcalFolder, ImportFillsAYearsFileUpToItsBound) {
  std::string nearly_full;
  for (std::int64_t k = 1; k < desk::max_event_records; ++k) {
    nearly_full += event("0305", "0930", "Budget, plan");
  }
  put_file("ZEMEVT91.FIL", nearly_full);
  testing::write_file(
      dir() / "in.ics",
      calendar_of(vevent("19910305T093000", "Budget, plan") + vevent("19910307T100000", "Fair") +
                  vevent("19910308T100000", "Trip") + vevent("19910308T100000", "Trip")));
  const testing::ConvRun run = zemconv({"import", "ical", "in.ics"});
  EXPECT_EQ(run.out, "1 added, 3 refused\n");
  const std::string full =
      ": Trip: refused: the events file of 1991 is full (105408 appointments)\n";
  EXPECT_EQ(run.err, "in.ics:3: Budget, plan: refused: already in the calendar\nin.ics:11" + full +
                         "in.ics:15" + full);
  EXPECT_BYTES(file("ZEMEVT91.FIL"), nearly_full + event("0307", "1000", "Fair"));
}

}  // namespace
}  // namespace conv
