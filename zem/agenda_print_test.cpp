// The printed agenda of the month: its heading, the days with entries and their lines, and the
// page breaks.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "desk_files/desk_testing.h"
#include "zem/zem_testing.h"

namespace zem {
namespace {

using console::testing::Session;
using testing::event;
using testing::person;
using testing::run_calendar;

TEST(AgendaPrint, PrintsEachDayWithEntriesOfTheMonthShown) {
  Session s;
  s.put_file("ZEMEVT91.FIL", event("03051230LUNCH WITH KH") + event("0305    BANK HOLIDAY") +
                                 event("03310800EASTER BREAKFAST") + event("04011000NOT MARCH"));
  s.put_file("ZEM-TODO.FIL",
             desk::testing::task_file_of({desk::testing::a_task("JS", "ORDER PAPER", "030591"),
                                          desk::testing::a_task("MK", "BOOK THE ROOM", "032091")}));
  s.put_file("ZEMADRS.FIL", person("JOHN", "SMITH", "030560"));
  const auto r = run_calendar(s, {"P"});
  EXPECT_EQ(r.row(5).substr(18, 10), "MARCH 1991") << "the month screen stays";
  EXPECT_BYTES(s.printer(), "ZEM DESK CALENDAR   AGENDA FOR MARCH 1991   PRINTED 03-05-1991\r\n" +
                                std::string(90, '=') + "\r\n\r\n" +
                                "TUESDAY 03-05-1991\r\n"
                                "    NOTE  BANK HOLIDAY\r\n"
                                "    12:30 LUNCH WITH KH\r\n"
                                "    LATE  JS: ORDER PAPER\r\n"
                                "    BIRTHDAY  JOHN SMITH, 31\r\n"
                                "\r\n"
                                "WEDNESDAY 03-20-1991\r\n"
                                "    TASK  MK: BOOK THE ROOM\r\n"
                                "\r\n"
                                "SUNDAY 03-31-1991\r\n"
                                "    08:00 EASTER BREAKFAST\r\n"
                                "\r\n"
                                "\f\r\n");
}

TEST(AgendaPrint, StartsANewPageEvery54Lines) {
  Session s;
  std::string events;
  for (int i = 0; i < 60; ++i) {
    events += event("0305" + std::string(i < 10 ? "100" : "10") + std::to_string(i) + "MEETING");
  }
  s.put_file("ZEMEVT91.FIL", events);
  run_calendar(s, {"p"});
  const std::string printed = s.printer();
  const std::size_t first_break = printed.find('\f');
  ASSERT_NE(first_break, std::string::npos);
  EXPECT_EQ(std::count(printed.begin(), printed.begin() + first_break, '\n'), 54);
  EXPECT_EQ(printed.substr(first_break - 19, 22), "    10:49 MEETING\r\n\f\r\n");
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), 2) << "and one at the end";
}

TEST(AgendaPrint, TellsOnTheMonthScreenWhereTheAgendaWentUntilAKeyIsPressed) {
  const std::string long_path = "printouts/for-the-whole-office/desk-calendar";
  struct Case {
    std::string setting;  // ZEM_PRINTER, unset when empty
    std::string printed_file;
    std::string notice_row;
  } cases[] = {
      {"", "LPT1.PRN",
       "║                    AGENDA FOR MARCH 1991 PRINTED TO LPT1:                    ║|"},
      {"AGENDA.PRN", "AGENDA.PRN",
       "║                 AGENDA FOR MARCH 1991 PRINTED TO AGENDA.PRN                  ║|"},
      {"|cat > OUT.PRN", "OUT.PRN",
       "║              AGENDA FOR MARCH 1991 PRINTED TO THE PRINT COMMAND              ║|"},
      {long_path + "/AGENDA.PRN", long_path + "/AGENDA.PRN",
       "║AGENDA FOR MARCH 1991 PRINTED TO ...-the-whole-office/desk-calendar/AGENDA.PRN║|"},
  };
  for (const Case& c : cases) {
    Session s;
    std::filesystem::create_directories(s.dir() / long_path);
    s.put_file("ZEMEVT91.FIL", event("03051230LUNCH WITH KH"));
    if (!c.setting.empty()) ::setenv("ZEM_PRINTER", c.setting.c_str(), 1);
    const auto r = run_calendar(s, {"P"});
    const auto back = run_calendar(s, {"P", "x"});
    ::unsetenv("ZEM_PRINTER");
    EXPECT_ROWS(r.screen, 22, c.notice_row + R"(
║                           PRESS ANY KEY TO RETURN                            ║|
║                                                                              ║|
╚══════════════════════════════════════════════════════════════════════════════╝|
)") << c.setting;
    EXPECT_TRUE(s.file(c.printed_file).starts_with("ZEM DESK CALENDAR   AGENDA FOR MARCH 1991"))
        << c.setting;
    EXPECT_EQ(back.row(22).substr(30, 19), "TODAY IS 03-05-1991") << c.setting;
  }
}

}  // namespace
}  // namespace zem
