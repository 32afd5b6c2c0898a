// iCalendar text without files: folding and escaping, the component tree and its errors, the
// export of the desk's dates and the events read back, including the forms other programs write.
#include "conv/ical.h"

#include <gtest/gtest.h>

#include "conv/ical_events.h"

namespace conv {
namespace {

// The last line gets its CRLF too, so the result can be compared with a whole export as well as
// parsed.
std::string lines_of(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) out.append(line).append("\r\n");
  return out;
}

// A fixed zone two hours east of UTC, for the UTC times of the tests.
DateTime two_hours_east(const DateTime& utc) {
  DateTime local = utc;
  local.time.hour += 2;
  // Only the day is carried, not the month, so a UTC time used with this zone must not pass
  // midnight on the last day of a month.
  if (local.time.hour >= 24) local.time.hour -= 24, ++local.date.day;
  return local;
}

TEST(IcalText, LongLinesFoldAt75OctetsWithoutSplittingACharacterAndUnfoldAgain) {
  // 74 ASCII characters put the two bytes of "é" across the 75th octet.
  const std::string value = std::string(74, 'a') + "é" + std::string(200, 'b') + "ü";
  std::string out;
  add_content_line(out, "SUMMARY:" + value);
  std::size_t start = 0;
  // Each turn measures one physical line without its CRLF, then moves start past the CRLF to the
  // next line.
  for (std::size_t end; (end = out.find("\r\n", start)) != std::string::npos; start = end + 2) {
    EXPECT_LE(end - start, 75u) << "line at offset " << start;
    if (start > 0) {
      EXPECT_EQ(out[start], ' ');
    }
    // In UTF-8 a byte of the form 10xxxxxx continues a character. The test looks at the first byte
    // of content, which on a continued line comes after the folding space.
    EXPECT_NE(static_cast<unsigned char>(out[start + (start > 0)]) & 0xC0, 0x80)
        << "a continued line starts inside a character at offset " << start;
  }
  // The loop stops at the last CRLF, so start equals the size only when nothing follows it.
  EXPECT_EQ(start, out.size()) << "the last line has no CRLF";
  // The parser has to remove each CRLF together with the one space after it; a space left in or an
  // octet lost would change the value.
  const IcalFile file =
      parse_ical("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n" + out + "END:VEVENT\r\nEND:VCALENDAR\r\n");
  // This must be an ASSERT: after a parse error there are no calendars, and the next line would
  // index an empty vector.
  ASSERT_EQ(file.error, "");
  EXPECT_EQ(file.calendars[0].components[0].property("SUMMARY")->value, value);
}

TEST(IcalText, AFoldInsideACharacterIsJoinedBeforeTheTextIsChecked) {
  // Folded at 75 octets as writers that count octets do: between the two bytes of "ü".
  const std::string folded = "SUMMARY:" + std::string(66, 'a') + "\xC3\r\n \xBC" + "ber";
  ASSERT_EQ(folded.find("\r\n"), 75u);
  const IcalEvents read =
      events_from_ical(lines_of({"BEGIN:VCALENDAR", "BEGIN:VEVENT", "DTSTART:20260302", folded,
                                 "END:VEVENT", "END:VCALENDAR"}),
                       two_hours_east, 2026);
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.events.size(), 1u);
  EXPECT_EQ(read.events[0].summary, std::string(66, 'a') + "über");
}

TEST(IcalText, TextValuesEscapeAndUnescape) {
  // Each row is checked in both directions, so it must hold the one form that the export writes.
  const struct {
    std::string_view text, value;
  } cases[] = {
      {"plain", "plain"},
      {"Lunch, then; more", "Lunch\\, then\\; more"},
      {"C:\\DESK", "C:\\\\DESK"},
      {"two\nlines", "two\\nlines"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(escaped_text(row.text), row.value) << row.text;
    EXPECT_EQ(unescaped_text(row.value), row.text) << row.value;
  }
  // These forms are only read, never written: a capital \N is also a line break and \: gives a
  // colon, while an unknown escape and a lone backslash at the end are kept as they are.
  EXPECT_EQ(unescaped_text("A\\NB\\:C\\x\\"), "A\nB:C\\x\\");
}

TEST(IcalText, PropertiesKeepTheirParametersAndQuotedColons) {
  // The first line is in lower case because names match without regard to case. The quoted values
  // hold a colon and a semicolon, which would otherwise end the parameter.
  const IcalFile file = parse_ical(lines_of({
      "begin:vcalendar",
      "BEGIN:VEVENT",
      "DTSTART;TZID=\"Europe/Berlin: centre\";VALUE=DATE-TIME:20261225T093000",
      "ATTENDEE;ROLE=REQ-PARTICIPANT;CN=\"Smith; Ann\":mailto:ann@example.com",
      "BEGIN:VALARM",
      "TRIGGER:-PT15M",
      "END:VALARM",
      "END:VEVENT",
      "END:VCALENDAR",
  }));
  ASSERT_EQ(file.error, "");
  const IcalComponent& event = file.calendars[0].components[0];
  EXPECT_EQ(event.name, "VEVENT");
  // The line is that of BEGIN:VEVENT, counted from 1; the import report uses it to point into the
  // file.
  EXPECT_EQ(event.line, 2);
  const IcalProperty* start = event.property("DTSTART");
  ASSERT_NE(start, nullptr);
  // The quotes belong to the syntax and are not part of the parameter's value.
  EXPECT_EQ(start->parameter("TZID"), "Europe/Berlin: centre");
  EXPECT_EQ(start->parameter("VALUE"), "DATE-TIME");
  EXPECT_EQ(start->value, "20261225T093000");
  EXPECT_EQ(event.property("ATTENDEE")->parameter("CN"), "Smith; Ann");
  EXPECT_EQ(event.property("ATTENDEE")->value, "mailto:ann@example.com");
  // The alarm stays a component of its own inside the event, so its properties do not mix with
  // those of the event.
  ASSERT_EQ(event.components.size(), 1u);
  EXPECT_EQ(event.components[0].name, "VALARM");
}

TEST(IcalText, AFileThatDoesNotHoldWholeCalendarsIsNotRead) {
  // A wrong END is reported at its own line, 3 for the crossed ends. A missing END shows only when
  // the text is over, so that error names the line of the BEGIN instead.
  const struct {
    const char* name;
    std::string text, error;
  } cases[] = {
      {"empty", "", "line 1: no VCALENDAR in the file"},
      {"not UTF-8", "BEGIN:VCALENDAR\r\nSUMMARY:\xff\r\n", "line 2: the text is not UTF-8"},
      {"vCard", "BEGIN:VCARD\r\nEND:VCARD\r\n", "line 1: BEGIN:VCALENDAR expected"},
      {"property outside", "VERSION:2.0\r\n", "line 1: VERSION outside a VCALENDAR"},
      {"no colon", "BEGIN:VCALENDAR\r\nSUMMARY\r\n", "line 2: not a content line (NAME:value)"},
      {"bad name", "BEGIN:VCALENDAR\r\nSUM MARY:x\r\n", "line 2: not a content line (NAME:value)"},
      {"fold first", " BEGIN:VCALENDAR\r\n", "line 1: a folded line continues nothing"},
      {"crossed ends", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VCALENDAR\r\n",
       "line 3: END:VCALENDAR ends no BEGIN:VCALENDAR"},
      {"never ended", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VEVENT\r\n",
       "line 1: BEGIN:VCALENDAR has no END"},
      {"nested calendar", "BEGIN:VCALENDAR\r\nBEGIN:VCALENDAR\r\n",
       "line 2: a VCALENDAR inside another"},
  };
  for (const auto& row : cases) {
    const IcalFile file = parse_ical(row.text);
    EXPECT_EQ(file.error, row.error) << row.name;
    // Some of these texts fail after a calendar has been opened; even then no part of it may be
    // returned, so that a caller cannot import half a file.
    EXPECT_TRUE(file.calendars.empty()) << row.name;
  }
}

const DeskCalendar desk{
    {
        {{1991, 3, 5}, TimeOfDay{9, 30}, "Budget, plan; review"},
        {{1991, 12, 31}, TimeOfDay{23, 30}, "Year end"},
        {{1991, 3, 6}, std::nullopt, "Fair all day"},
        {{1991, 3, 6}, std::nullopt, "Fair all day"},
    },
    {
        {"AB", "Call the printer about the price list of the spring catalogue and the delivery",
         console::Date{1991, 3, 10}, true},
        {"", "Someday", std::nullopt, false},
    },
    {{"Ann Smith", {1960, 4, 23}}},
    {},
};

TEST(IcalExport, TheDeskBecomesOneCalendarOfEventsAndToDos) {
  // The digests are written out because they must stay the same from one release to the next: a
  // calendar program knows an entry by its UID, so a change to the digest or to the contents that
  // go into it would make each entry look new. The second "Fair all day" has the same digest as
  // the first and differs by "-2". The long SUMMARY breaks after 75 octets, 8 for the name and
  // colon and 67 of the text.
  const std::string expected = lines_of({
      "BEGIN:VCALENDAR",
      "VERSION:2.0",
      "PRODID:-//ZEM desk suite//zemconv 1.0.0//EN",
      "CALSCALE:GREGORIAN",
      "BEGIN:VEVENT",
      "UID:appointment-6a64cc307787a4a9@zem-desk",
      "DTSTAMP:19910305T120000Z",
      "DTSTART:19910305T093000",
      "DTEND:19910305T103000",
      "SUMMARY:Budget\\, plan\\; review",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:appointment-0f61451b0b352e9d@zem-desk",
      "DTSTAMP:19910305T120000Z",
      "DTSTART:19911231T233000",
      "DTEND:19920101T003000",
      "SUMMARY:Year end",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:appointment-fcb4baf04aa236c6@zem-desk",
      "DTSTAMP:19910305T120000Z",
      "DTSTART;VALUE=DATE:19910306",
      "DTEND;VALUE=DATE:19910307",
      "SUMMARY:Fair all day",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:appointment-fcb4baf04aa236c6-2@zem-desk",
      "DTSTAMP:19910305T120000Z",
      "DTSTART;VALUE=DATE:19910306",
      "DTEND;VALUE=DATE:19910307",
      "SUMMARY:Fair all day",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:birthday-c89dbfc208c64c01@zem-desk",
      "DTSTAMP:19910305T120000Z",
      "DTSTART;VALUE=DATE:19600423",
      "DTEND;VALUE=DATE:19600424",
      "RRULE:FREQ=YEARLY",
      "SUMMARY:Birthday: Ann Smith",
      "TRANSP:TRANSPARENT",
      "X-ZEM-KIND:BIRTHDAY",
      "END:VEVENT",
      "BEGIN:VTODO",
      "UID:task-cae2ed56a059956c@zem-desk",
      "DTSTAMP:19910305T120000Z",
      "DUE;VALUE=DATE:19910310",
      "SUMMARY:Call the printer about the price list of the spring catalogue and t",
      " he delivery",
      "CATEGORIES:AB",
      "STATUS:COMPLETED",
      "END:VTODO",
      "BEGIN:VTODO",
      "UID:task-257ad278ddb4f325@zem-desk",
      "DTSTAMP:19910305T120000Z",
      "SUMMARY:Someday",
      "STATUS:NEEDS-ACTION",
      "END:VTODO",
      "END:VCALENDAR",
  });
  EXPECT_EQ(calendar_as_ical(desk, "19910305T120000Z"), expected);
}

std::vector<std::string> uids_in(const std::string& ical) {
  std::vector<std::string> uids;
  const IcalFile file = parse_ical(ical);
  for (const IcalComponent& component : file.calendars.at(0).components) {
    // The property is used without a test for null, so each component of the export must have a
    // UID.
    uids.push_back(component.property("UID")->value);
  }
  return uids;
}

TEST(IcalExport, AnUnchangedEntryKeepsItsUidWhenOthersChange) {
  DeskCalendar changed = desk;
  // "Year end" goes, so the entries behind it move up by one: what was at index 2 before is at
  // index 1 after.
  changed.appointments.erase(changed.appointments.begin() + 1);
  changed.appointments[0].text = "Budget review";
  changed.tasks[0].completed = false;
  const std::vector<std::string> before = uids_in(calendar_as_ical(desk, "19910305T120000Z"));
  // The stamp differs as well, which shows that the time of the export has no part in the UIDs.
  const std::vector<std::string> after = uids_in(calendar_as_ical(changed, "19920101T000000Z"));
  // Four appointments, one birthday and two tasks make seven, and the UIDs come in that order.
  ASSERT_EQ(before.size(), 7u);
  ASSERT_EQ(after.size(), 6u);
  EXPECT_NE(after[0], before[0]) << "a changed text is another appointment";
  EXPECT_EQ(after[1], before[2]);
  EXPECT_EQ(after[2], before[3]);
  EXPECT_EQ(after[3], before[4]) << "the birthday";
  EXPECT_EQ(after[4], before[5]) << "a task keeps its UID when it is completed or reopened";
  EXPECT_EQ(after[5], before[6]);
}

TEST(IcalImport, EachFormOfStartGivesTheDateAndTimeOrTheProblem) {
  const struct {
    std::string_view start;
    std::optional<console::Date> date;
    std::optional<TimeOfDay> time;
    std::string problem;
  } cases[] = {
      {"DTSTART;VALUE=DATE:20261225", console::Date{2026, 12, 25}, std::nullopt, ""},
      {"DTSTART:20261225", console::Date{2026, 12, 25}, std::nullopt, ""},
      {"DTSTART:20261225T093015", console::Date{2026, 12, 25}, TimeOfDay{9, 30}, ""},
      {"DTSTART;TZID=America/New_York:20261225T180000", console::Date{2026, 12, 25},
       TimeOfDay{18, 0}, ""},
      {"DTSTART:20261225T223000Z", console::Date{2026, 12, 26}, TimeOfDay{0, 30}, ""},
      {"DTSTART:20260230", std::nullopt, std::nullopt,
       "DTSTART \"20260230\" is not a date or a date and time"},
      {"DTSTART:20261225T246000", std::nullopt, std::nullopt,
       "DTSTART \"20261225T246000\" is not a date or a date and time"},
      {"DTSTART:20261225Z", std::nullopt, std::nullopt,
       "DTSTART \"20261225Z\" is not a date or a date and time"},
      {"DTSTART:tomorrow", std::nullopt, std::nullopt,
       "DTSTART \"tomorrow\" is not a date or a date and time"},
      {"DTEND:20261225T093000", std::nullopt, std::nullopt, "no DTSTART"},
  };
  for (const auto& row : cases) {
    const IcalEvents read = events_from_ical(
        lines_of({"BEGIN:VCALENDAR", "BEGIN:VEVENT", row.start, "END:VEVENT", "END:VCALENDAR"}),
        two_hours_east, 2026);
    ASSERT_EQ(read.error, "") << row.start;
    ASSERT_EQ(read.events.size(), 1u) << row.start;
    const ImportedEvent& event = read.events[0];
    EXPECT_EQ(event.date, row.date) << row.start;
    EXPECT_EQ(event.time, row.time) << row.start;
    EXPECT_EQ(event.problem, row.problem) << row.start;
  }
}

TEST(IcalImport, ARepeatingEventStartsOnItsFirstOccurrenceThatNoExdateTakesAway) {
  // 2026-03-02 is a Monday.
  const struct {
    std::vector<std::string_view> lines;
    std::optional<console::Date> date;
    std::optional<TimeOfDay> time = std::nullopt;
    std::string problem = "";
  } cases[] = {
      {{"DTSTART:20260302T090000", "RRULE:FREQ=WEEKLY", "EXDATE:20260302T090000"},
       console::Date{2026, 3, 9},
       TimeOfDay{9, 0}},
      {{"DTSTART;VALUE=DATE:20260302", "RRULE:FREQ=WEEKLY", "EXDATE;VALUE=DATE:20260302"},
       console::Date{2026, 3, 9}},
      {{"DTSTART:20260302T090000", "RRULE:FREQ=WEEKLY", "EXDATE:20260309T090000"},
       console::Date{2026, 3, 2},
       TimeOfDay{9, 0}},
      {{"DTSTART:20260302T090000", "RRULE:FREQ=WEEKLY",
        "EXDATE;TZID=Europe/Berlin:20260302T090000,20260309T090000", "EXDATE;VALUE=DATE:20260316"},
       console::Date{2026, 3, 23},
       TimeOfDay{9, 0}},
      {{"DTSTART:20260302", "RRULE:FREQ=DAILY;INTERVAL=3", "EXDATE:20260302"},
       console::Date{2026, 3, 5}},
      {{"DTSTART:20260302", "RRULE:FREQ=WEEKLY;BYDAY=MO,TH", "EXDATE:20260302"},
       console::Date{2026, 3, 5}},
      {{"DTSTART:20260302", "RRULE:FREQ=WEEKLY;INTERVAL=2;WKST=SU;BYDAY=MO,SU", "EXDATE:20260302"},
       console::Date{2026, 3, 15}},
      {{"DTSTART:20260302", "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,SU", "EXDATE:20260302"},
       console::Date{2026, 3, 8}},
      {{"DTSTART:20260131", "RRULE:FREQ=MONTHLY", "EXDATE:20260131"}, console::Date{2026, 3, 31}},
      {{"DTSTART:20260327", "RRULE:FREQ=MONTHLY;BYDAY=-1FR", "EXDATE:20260327"},
       console::Date{2026, 4, 24}},
      {{"DTSTART:20260315", "RRULE:FREQ=MONTHLY;BYMONTHDAY=15,-1", "EXDATE:20260315"},
       console::Date{2026, 3, 31}},
      {{"DTSTART:20240229", "RRULE:FREQ=YEARLY", "EXDATE:20240229"}, console::Date{2028, 2, 29}},
      {{"DTSTART:20261126", "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=4TH", "EXDATE:20261126"},
       console::Date{2027, 11, 25}},
      {{"DTSTART:20260302", "RRULE:FREQ=WEEKLY;UNTIL=20260309T235959Z", "EXDATE:20260302"},
       console::Date{2026, 3, 9}},
      {{"DTSTART:20260302", "RRULE:FREQ=WEEKLY;COUNT=2", "EXDATE:20260302,20260309"},
       std::nullopt,
       std::nullopt,
       "every occurrence is excluded (EXDATE)"},
      {{"DTSTART:99991231", "RRULE:FREQ=YEARLY", "EXDATE:99991231"},
       std::nullopt,
       std::nullopt,
       "every occurrence is excluded (EXDATE)"},
      {{"DTSTART:20260302", "RRULE:FREQ=WEEKLY", "RDATE:20260304", "EXDATE:20260302"},
       console::Date{2026, 3, 4}},
      {{"DTSTART:20260302T090000", "RDATE:20260310T090000,20260304T100000",
        "EXDATE:20260302T090000"},
       console::Date{2026, 3, 4},
       TimeOfDay{10, 0}},
      {{"DTSTART:20260302T230000Z", "RRULE:FREQ=WEEKLY", "EXDATE:20260302T230000Z"},
       console::Date{2026, 3, 10},
       TimeOfDay{1, 0}},
      {{"DTSTART:20260302", "RRULE:FREQ=MONTHLY;BYDAY=MO;BYSETPOS=-1"}, console::Date{2026, 3, 2}},
      {{"DTSTART:20260302", "RRULE:FREQ=MONTHLY;BYDAY=MO;BYSETPOS=-1", "EXDATE:20260302"},
       console::Date{2026, 3, 30}},
      {{"DTSTART:20260302T090000", "RRULE:FREQ=DAILY;BYHOUR=9,17", "EXDATE:20260302T090000"},
       console::Date{2026, 3, 2},
       TimeOfDay{17, 0}},
      {{"DTSTART:20260302", "RRULE:FREQ=YEARLY;BYWEEKNO=20;BYDAY=MO", "EXDATE:20260302"},
       console::Date{2026, 5, 11}},
      {{"DTSTART:20260302", "RRULE:FREQ=YEARLY;BYYEARDAY=-1", "EXDATE:20260302"},
       console::Date{2026, 12, 31}},
      {{"DTSTART:20260302", "RRULE:FREQ=HOURLY", "EXDATE:20260302"},
       std::nullopt,
       std::nullopt,
       "its start is excluded (EXDATE) and its RRULE \"FREQ=HOURLY\" is not one zemconv follows"},
      {{"DTSTART:20260302", "RRULE:FREQ=WEEKLY", "EXDATE:soon"},
       std::nullopt,
       std::nullopt,
       "EXDATE \"soon\" is not a date or a date and time"},
  };
  for (const auto& row : cases) {
    std::string text = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n";
    for (std::string_view line : row.lines) text.append(line).append("\r\n");
    const IcalEvents read =
        events_from_ical(text + "END:VEVENT\r\nEND:VCALENDAR\r\n", two_hours_east, 2026);
    const std::string name = ::testing::PrintToString(row.lines);
    ASSERT_EQ(read.error, "") << name;
    ASSERT_EQ(read.events.size(), 1u) << name;
    const ImportedEvent& event = read.events[0];
    EXPECT_EQ(event.date, row.date) << name;
    EXPECT_EQ(event.time, row.time) << name;
    EXPECT_EQ(event.problem, row.problem) << name;
    EXPECT_TRUE(event.recurring) << name;
  }
}

TEST(IcalImport, EventsOfEveryCalendarWithTheirSummaryAndRepetition) {
  // As another terminal calendar writes its export: LF line ends, no UID, a DURATION.
  const IcalEvents read = events_from_ical(
      "BEGIN:VCALENDAR\nVERSION:2.0\n"
      "BEGIN:VEVENT\nDTSTART;VALUE=DATE:19800115\nRRULE:FREQ=YEARLY\n"
      "SUMMARY:Birthday: Ann Smith\nEND:VEVENT\n"
      "BEGIN:VTODO\nSUMMARY:Call Bob\nEND:VTODO\n"
      "END:VCALENDAR\n"
      "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20261225T093000\nDURATION:P0DT1H0M0S\n"
      "SUMMARY:Meet\\, plan\\nand go  \nEND:VEVENT\n"
      "BEGIN:VEVENT\nDTSTART;VALUE=DATE:20260423\nRDATE;VALUE=DATE:20270423\n"
      "X-ZEM-KIND:BIRTHDAY\nEND:VEVENT\nEND:VCALENDAR\n",
      two_hours_east, 2026);
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.todos, 1);
  ASSERT_EQ(read.events.size(), 3u);
  EXPECT_EQ(read.events[0].line, 3);
  EXPECT_EQ(read.events[0].summary, "Birthday: Ann Smith");
  EXPECT_TRUE(read.events[0].recurring);
  EXPECT_FALSE(read.events[0].birthday_of_book);
  EXPECT_EQ(read.events[1].summary, "Meet, plan and go");
  EXPECT_FALSE(read.events[1].recurring);
  EXPECT_EQ(read.events[2].summary, "");
  EXPECT_TRUE(read.events[2].recurring);
  EXPECT_TRUE(read.events[2].birthday_of_book);
}

TEST(IcalImport, WhatTheExportWritesReadsBack) {
  const IcalEvents read =
      events_from_ical(calendar_as_ical(desk, "19910305T120000Z"), two_hours_east, 2026);
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.todos, 2);
  ASSERT_EQ(read.events.size(), 5u);
  for (std::size_t k = 0; k < 4; ++k) {
    const Appointment& written = desk.appointments[k];
    EXPECT_EQ(read.events[k].date, written.date) << k;
    EXPECT_EQ(read.events[k].time, written.time) << k;
    EXPECT_EQ(read.events[k].summary, written.text) << k;
    EXPECT_FALSE(read.events[k].recurring || read.events[k].birthday_of_book) << k;
  }
  EXPECT_TRUE(read.events[4].birthday_of_book);
}

}  // namespace
}  // namespace conv
