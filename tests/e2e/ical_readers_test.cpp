// Our `export ical` read by two independent readers of Debian: the iCalendar library of Python
// (python3-icalendar) and the terminal calendar calcurse. Each value is checked where the reader
// puts it: the summaries with every accented letter of code page 437, the dates and times, the
// days of whole-day events, the birthday's yearly rule and the to-do. Skipped when a reader is not
// installed.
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

}  // namespace
}  // namespace zem::e2e
