// Our `export ical` read by independent readers of Debian: the iCalendar library of Python
// (python3-icalendar, its rules followed by python3-dateutil), the terminal calendar calcurse and,
// for the rules, the calendar of event folders khal. Each value is checked where the reader puts
// it: the summaries with every accented letter of code page 437, the dates and times, the days of
// whole-day events, the birthday's yearly rule and the to-do; and every occurrence of each kind of
// rule on its day, the ones taken away missing and the changed one as it is now. Skipped when a
// reader is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/shell.h"
#include "tests/e2e/tmux.h"
#include "tests/process/desk_files.h"

namespace zem::e2e {
namespace {

using console::testing::record_of;

// The accented letters of code page 437, bytes 0x80-0x9A and 0xA0-0xA5, as UTF-8 and as the bytes.
constexpr std::string_view letters = "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜáíóúñÑ";
std::string letter_bytes() {
  std::string bytes;
  for (int byte = 0x80; byte <= 0xA5; ++byte) {
    if (byte < 0x9B || byte >= 0xA0) bytes += static_cast<char>(byte);
  }
  return bytes;
}

// The pieces of the letters each field holds, in UTF-8 and as bytes: a character is two octets of
// UTF-8 and one byte of the code page.
std::string piece(std::size_t from, std::size_t count) {
  return std::string(letters.substr(2 * from, 2 * count));
}
std::string piece_bytes(std::size_t from, std::size_t count) {
  return letter_bytes().substr(from, count);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each component as the library reads it, one line each in file order.
constexpr std::string_view library_listing = R"(import sys
from icalendar import Calendar
data = open(sys.argv[1], 'rb').read()
data.decode('utf-8')
for c in Calendar.from_ical(data).walk():
    if c.name == 'VEVENT':
        rule = c.get('RRULE')
        print('|'.join(['VEVENT', str(c['SUMMARY']), c['DTSTART'].dt.isoformat(),
                        c['DTEND'].dt.isoformat(), rule.to_ical().decode() if rule else '']))
    elif c.name == 'VTODO':
        print('|'.join(['VTODO', str(c['SUMMARY']), c['DUE'].dt.isoformat(), str(c['STATUS'])]))
)";

class IcalReaders : public ::testing::Test {
 protected:
  // A timed appointment and a day note, a task and a birthday, each text of accented letters.
  void SetUp() override {
    put_file(desk_ / "ZEMEVT26.FIL", event_record("1225", "0930", piece_bytes(0, 17)) +
                                         event_record("1226", "", piece_bytes(17, 16)));
    put_file(desk_ / "ZEM-TODO.FIL", task_record("AB", letter_bytes(), "122826", false));
    put_file(desk_ / "ZEMADRS.FIL",
             record_of(desk::address_layout, {{desk::first_name, piece_bytes(0, 10)},
                                              {desk::last_name, piece_bytes(10, 10)},
                                              {desk::birth_date, "042399"}}));
    put_file(desk_ / "ZEMCOMMT.FIL", record_of(desk::comment_layout, {}));
    put_file(desk_ / "ZEMSORT.FIL", index_entry(1));
    const Output exported = shell("cd " + quoted(desk_.path()) + " && " + quoted(built("zemconv")) +
                                  " export ical > desk.ics");
    ASSERT_EQ(exported.status, 0);
  }

  const std::string birthday = "Birthday: " + piece(0, 10) + " " + piece(10, 10);
  TempFolder desk_;
};

TEST_F(IcalReaders, ThePythonLibraryReadsEachValueInItsPlace) {
  if (shell("/usr/bin/python3 -c 'import icalendar' 2>/dev/null").status != 0) {
    GTEST_SKIP()
        << "/usr/bin/python3 has no icalendar module (python3-icalendar, tools/ensure-deps)";
  }
  put_file(desk_ / "listing.py", library_listing);
  const Output read = shell("cd " + quoted(desk_.path()) +
                            " && PYTHONIOENCODING=utf-8 /usr/bin/python3 listing.py desk.ics 2>&1");
  ASSERT_EQ(read.status, 0) << read.text;
  const std::vector<std::string> components = {
      "VEVENT|" + piece(0, 17) + "|2026-12-25T09:30:00|2026-12-25T10:30:00|",
      "VEVENT|" + piece(17, 16) + "|2026-12-26|2026-12-27|",
      "VEVENT|" + birthday + "|1999-04-23|1999-04-24|FREQ=YEARLY",
      "VTODO|" + std::string(letters) + "|2026-12-28|NEEDS-ACTION",
  };
  EXPECT_EQ(lines_of(read.text), components);
}

TEST_F(IcalReaders, CalcurseTakesEachValueInItsPlace) {
  if (!on_path("calcurse")) GTEST_SKIP() << "calcurse is not installed (tools/ensure-deps)";
  TempFolder peer;
  std::filesystem::create_directory(peer / "data");
  const Output imported =
      shell("HOME=" + quoted(peer.path()) + " timeout 30 calcurse -D " + quoted(peer / "data") +
            " -i " + quoted(desk_ / "desk.ics") + " </dev/null 2>&1");
  ASSERT_EQ(imported.status, 0) << imported.text;
  EXPECT_NE(imported.text.find("0 skipped"), std::string::npos) << imported.text;
  std::vector<std::string> appointments = lines_of(file_bytes(peer / "data/apts"));
  std::sort(appointments.begin(), appointments.end());
  const std::vector<std::string> expected = {
      "04/23/1999 [1] {1Y} " + birthday,
      "12/25/2026 @ 09:30 -> 12/25/2026 @ 10:30|" + piece(0, 17),
      "12/26/2026 [1] " + piece(17, 16),
  };
  EXPECT_EQ(appointments, expected);
  EXPECT_EQ(lines_of(file_bytes(peer / "data/todo")),
            std::vector<std::string>{"[0] " + std::string(letters)});
}

// The rules of a desk: every second day five times, every second week on Tuesday and Thursday,
// weekly with one occurrence taken away and one changed (its one-off in the year's file), monthly
// on the day, on the second Tuesday and on the last Friday, yearly, and days away.
class RuleReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    put_file(desk_ / "ZEMRPT.FIL",
             "R202701040900Stand-up                   D002-------  K00000005        "
             "R202701051800Course                     W002--T-T--  U20270131        "
             "R202701111000Team                       W001-M-----  U20270201        "
             "X20270118                                                     000003  "
             "C202701251400Team, afternoon                                  000003  "
             "R20270131    Rent                       M001-------  K00000004        "
             "R202701121900Club                       M001--T---- 2K00000003        "
             "R202701291700Last Friday                M001-----F--1K00000002        "
             "R20270423    Anniversary                Y001-------  U20290423        "
             "R20270720    Away                       D001-------  U20270722        ");
    put_file(desk_ / "ZEMEVT27.FIL", event_record("0125", "1400", "Team, afternoon"));
    const Output exported = shell("cd " + quoted(desk_.path()) + " && " + quoted(built("zemconv")) +
                                  " export ical > desk.ics 2>&1");
    ASSERT_EQ(exported.status, 0) << file_bytes(desk_ / "desk.ics");
  }

  // Every occurrence from 2027 to 2029, "YYYY-MM-DD HH:MM text", "--:--" for a whole day.
  const std::vector<std::string> occurrences = {
      "2027-01-04 09:00 Stand-up",    "2027-01-05 18:00 Course",
      "2027-01-06 09:00 Stand-up",    "2027-01-07 18:00 Course",
      "2027-01-08 09:00 Stand-up",    "2027-01-10 09:00 Stand-up",
      "2027-01-11 10:00 Team",        "2027-01-12 09:00 Stand-up",
      "2027-01-12 19:00 Club",        "2027-01-19 18:00 Course",
      "2027-01-21 18:00 Course",      "2027-01-25 14:00 Team, afternoon",
      "2027-01-29 17:00 Last Friday", "2027-01-31 --:-- Rent",
      "2027-02-01 10:00 Team",        "2027-02-09 19:00 Club",
      "2027-02-26 17:00 Last Friday", "2027-03-09 19:00 Club",
      "2027-03-31 --:-- Rent",        "2027-04-23 --:-- Anniversary",
      "2027-05-31 --:-- Rent",        "2027-07-20 --:-- Away",
      "2027-07-21 --:-- Away",        "2027-07-22 --:-- Away",
      "2027-07-31 --:-- Rent",        "2028-04-23 --:-- Anniversary",
      "2029-04-23 --:-- Anniversary",
  };
  TempFolder desk_;
};

// The occurrences as the library and its rule reader make them: each RRULE from its DTSTART, less
// its EXDATEs, an override standing for the occurrence its RECURRENCE-ID names.
constexpr std::string_view library_occurrences = R"(import sys
from datetime import datetime, time
from dateutil.rrule import rrulestr
from icalendar import Calendar
def moment(value):
    return value if isinstance(value, datetime) else datetime.combine(value, time())
def line(start, text):
    clock = start.strftime('%H:%M') if isinstance(start, datetime) else '--:--'
    return moment(start).strftime('%Y-%m-%d ') + clock + ' ' + str(text)
events = Calendar.from_ical(open(sys.argv[1], 'rb').read()).walk('VEVENT')
overrides = {(str(c['UID']), moment(c['RECURRENCE-ID'].dt)): c
             for c in events if 'RECURRENCE-ID' in c}
lines = []
for c in events:
    if 'RECURRENCE-ID' in c:
        continue
    start = c['DTSTART'].dt
    rule = rrulestr(c['RRULE'].to_ical().decode(), dtstart=moment(start))
    exdates = c.get('EXDATE', [])
    exdates = {moment(d.dt) for e in (exdates if isinstance(exdates, list) else [exdates])
               for d in e.dts}
    for at in rule.between(datetime(2027, 1, 1), datetime(2030, 1, 1), inc=True):
        changed = overrides.get((str(c['UID']), at))
        if changed is not None:
            lines.append(line(changed['DTSTART'].dt, changed['SUMMARY']))
        elif at not in exdates:
            lines.append(line(at if isinstance(start, datetime) else at.date(), c['SUMMARY']))
print('\n'.join(sorted(lines)))
)";

TEST_F(RuleReaders, ThePythonLibraryFindsEveryOccurrenceOnItsDay) {
  if (shell("/usr/bin/python3 -c 'import icalendar, dateutil' 2>/dev/null").status != 0) {
    GTEST_SKIP() << "/usr/bin/python3 has no icalendar or dateutil module (python3-icalendar, "
                    "tools/ensure-deps)";
  }
  put_file(desk_ / "occurrences.py", library_occurrences);
  const Output read =
      shell("cd " + quoted(desk_.path()) +
            " && PYTHONIOENCODING=utf-8 /usr/bin/python3 occurrences.py desk.ics 2>&1");
  ASSERT_EQ(read.status, 0) << read.text;
  EXPECT_EQ(lines_of(read.text), occurrences);
}

// calcurse keeps each rule as one repeating item, its days left out marked "!", the changed
// occurrence an item of its own; its listing of the three years shows each occurrence on its day.
TEST_F(RuleReaders, CalcurseKeepsEachRuleAsARepeatingItemAndListsEveryOccurrence) {
  if (!on_path("calcurse")) GTEST_SKIP() << "calcurse is not installed (tools/ensure-deps)";
  TempFolder peer;
  std::filesystem::create_directory(peer / "data");
  const std::string calcurse =
      "HOME=" + quoted(peer.path()) + " timeout 30 calcurse -D " + quoted(peer / "data") + " ";
  const Output imported = shell(calcurse + "-i " + quoted(desk_ / "desk.ics") + " </dev/null 2>&1");
  ASSERT_EQ(imported.status, 0) << imported.text;
  EXPECT_NE(imported.text.find("0 skipped"), std::string::npos) << imported.text;
  std::vector<std::string> items = lines_of(file_bytes(peer / "data/apts"));
  std::sort(items.begin(), items.end());
  const std::vector<std::string> expected_items = {
      "01/04/2027 @ 09:00 -> 01/04/2027 @ 10:00 {2D -> 01/12/2027} |Stand-up",
      "01/05/2027 @ 18:00 -> 01/05/2027 @ 19:00 {2W -> 01/31/2027 w2 w4} |Course",
      "01/11/2027 @ 10:00 -> 01/11/2027 @ 11:00 {1W -> 02/01/2027 w1 !01/18/2027 !01/25/2027} "
      "|Team",
      "01/12/2027 @ 19:00 -> 01/12/2027 @ 20:00 {1M -> 03/09/2027 w16} |Club",
      "01/25/2027 @ 14:00 -> 01/25/2027 @ 15:00|Team, afternoon",
      "01/29/2027 @ 17:00 -> 01/29/2027 @ 18:00 {1M -> 02/26/2027 w-12} |Last Friday",
      "01/31/2027 [1] {1M -> 07/31/2027} Rent",
      "04/23/2027 [1] {1Y -> 04/23/2029} Anniversary",
      "07/20/2027 [1] {1D -> 07/22/2027} Away",
  };
  EXPECT_EQ(items, expected_items);

  const std::string item = "%m\n'";
  const Output listed =
      shell(calcurse + "-Q --from 01/01/2027 --days 1095 " + "--format-apt='%(start:%H:%M) " +
            item + " --format-recur-apt='%(start:%H:%M) " + item + " --format-event='--:-- " +
            item + " --format-recur-event='--:-- " + item + " </dev/null 2>&1");
  ASSERT_EQ(listed.status, 0) << listed.text;
  // Each day's heading "MM/DD/YY:" before its items.
  std::vector<std::string> days;
  std::string day;
  for (const std::string& line : lines_of(listed.text)) {
    if (line.size() == 9 && line.back() == ':') {
      day = "20" + line.substr(6, 2) + "-" + line.substr(0, 2) + "-" + line.substr(3, 2);
    } else if (!line.empty()) {
      days.push_back(day + " " + line);
    }
  }
  std::sort(days.begin(), days.end());
  EXPECT_EQ(days, occurrences);
}

// khal reads the file into a folder of events, one file for each UID, and lists the three years.
TEST_F(RuleReaders, KhalListsEveryOccurrenceOnItsDay) {
  if (!on_path("khal")) GTEST_SKIP() << "khal is not installed (tools/ensure-deps)";
  TempFolder peer;
  std::filesystem::create_directories(peer / "calendar");
  put_file(peer / "config", "[calendars]\n[[desk]]\npath = " + (peer / "calendar").string() +
                                "\ntype = calendar\n[locale]\ntimeformat = %H:%M\n"
                                "dateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                                "datetimeformat = %Y-%m-%d %H:%M\n"
                                "longdatetimeformat = %Y-%m-%d %H:%M\n"
                                "local_timezone = UTC\ndefault_timezone = UTC\n[sqlite]\npath = " +
                                (peer / "khal.db").string() + "\n");
  const std::string khal =
      "HOME=" + quoted(peer.path()) + " timeout 60 khal -c " + quoted(peer / "config") + " ";
  const Output imported =
      shell(khal + "import --batch -a desk " + quoted(desk_ / "desk.ics") + " </dev/null 2>&1");
  ASSERT_EQ(imported.status, 0) << imported.text;
  const Output listed = shell(khal +
                              "list --format '{start-date} {start-time} {title}' "
                              "--day-format '' 2027-01-01 2029-12-31 </dev/null 2>&1");
  ASSERT_EQ(listed.status, 0) << listed.text;
  std::vector<std::string> days;
  for (std::string line : lines_of(listed.text)) {
    if (line.empty()) continue;
    // A whole day has no start time: "2027-01-31  Rent".
    if (line.size() > 11 && line[11] == ' ') line.insert(11, "--:--");
    days.push_back(line);
  }
  std::sort(days.begin(), days.end());
  EXPECT_EQ(days, occurrences);
}

}  // namespace
}  // namespace zem::e2e
