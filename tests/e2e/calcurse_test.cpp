// The iCalendar files of zemconv against a terminal calendar of Debian, calcurse, as a peer: it
// takes our export with each appointment on its day and each task in its todo list, and our
// import takes what its export writes, its repeating items as rules with their exceptions (our
// rules going to it: ical_readers_test). Skipped when calcurse is not installed.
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

// The lines of a text, sorted: the peer keeps its own order.
std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The 35-byte records of an events file, sorted.
std::vector<std::string> sorted_records(const std::string& bytes) {
  std::vector<std::string> records;
  for (std::size_t at = 0; at + 35 <= bytes.size(); at += 35)
    records.push_back(bytes.substr(at, 35));
  std::sort(records.begin(), records.end());
  return records;
}

class CalcursePeer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!on_path("calcurse")) GTEST_SKIP() << "calcurse is not installed (tools/ensure-deps)";
    std::filesystem::create_directory(peer_ / "data");
  }

  // zemconv in the desk folder; standard error joins standard output.
  Output zemconv(const std::string& args) {
    return shell("cd " + quoted(desk_.path()) + " && timeout 30 " + quoted(built("zemconv")) + " " +
                 args + " 2>&1");
  }
  // calcurse on its own data folder, without a terminal.
  Output calcurse(const std::string& args) {
    return shell("HOME=" + quoted(peer_.path()) + " timeout 30 calcurse -D " +
                 quoted(peer_ / "data") + " " + args + " </dev/null 2>&1");
  }

  TempFolder desk_, peer_;
};

TEST_F(CalcursePeer, TakesOurExportWithEachAppointmentOnItsDayAndEachTaskInItsTodoList) {
  put_file(desk_ / "ZEMEVT26.FIL", event_record("1225", "0930", "Budget, plan; review") +
                                       event_record("1226", "", "Fair all day") +
                                       event_record("1231", "2330", "Year end"));
  put_file(desk_ / "ZEMEVT91.FIL", event_record("0305", "1000", "Old meeting"));
  put_file(desk_ / "ZEM-TODO.FIL", task_record("AB", "Call the printer", "122626", true) +
                                       task_record("", "Someday", "", false));
  const Output exported = zemconv("export ical > desk.ics");
  ASSERT_EQ(exported.status, 0) << exported.text;

  const Output imported = calcurse("-i " + quoted(desk_ / "desk.ics"));
  ASSERT_EQ(imported.status, 0) << imported.text;
  EXPECT_NE(imported.text.find("0 skipped"), std::string::npos) << imported.text;
  const std::vector<std::string> appointments = {
      "03/05/1991 @ 10:00 -> 03/05/1991 @ 11:00|Old meeting",
      "12/25/2026 @ 09:30 -> 12/25/2026 @ 10:30|Budget, plan; review",
      "12/26/2026 [1] Fair all day",
      "12/31/2026 @ 23:30 -> 01/01/2027 @ 00:30|Year end",
  };
  EXPECT_EQ(sorted_lines(file_bytes(peer_ / "data/apts")), appointments);
  const std::vector<std::string> todos = {"[-0] Call the printer", "[0] Someday"};
  EXPECT_EQ(sorted_lines(file_bytes(peer_ / "data/todo")), todos);
}

TEST_F(CalcursePeer, OurImportTakesWhatItsExportWrites) {
  put_file(peer_ / "data/apts",
           "12/25/2026 @ 09:30 -> 12/25/2026 @ 10:30|Budget, plan\n"
           "12/26/2026 [1] Fair\n"
           "12/28/2026 @ 08:00 -> 12/28/2026 @ 08:30 {1W}|Staff meeting\n"
           "12/29/2026 @ 15:00 -> 12/29/2026 @ 16:00|Quarterly review with the printing house\n"
           "04/23/1990 [1] {1Y} Birthday: Ann Smith\n");
  put_file(peer_ / "data/todo", "[1] Call Bob\n");
  const Output exported = calcurse("-xical > " + quoted(desk_ / "peer.ics"));
  ASSERT_EQ(exported.status, 0) << exported.text;

  const Output imported = zemconv("import ical peer.ics");
  // The long text and the to-do are noted: status 1, as for people.
  EXPECT_EQ(imported.status, 1) << imported.text;
  EXPECT_NE(imported.text.find("5 added, 0 refused"), std::string::npos) << imported.text;
  const std::vector<std::string> records = {
      event_record("1225", "0930", "Budget, plan"),
      event_record("1226", "", "Fair"),
      event_record("1229", "1500", "Quarterly review with the p"),
  };
  EXPECT_EQ(sorted_records(file_bytes(desk_ / "ZEMEVT26.FIL")), records);
  const std::string rules =
      "R19900423    Birthday: Ann Smith        Y001-------                   "
      "R202612280800Staff meeting              W001-M-----                   ";
  EXPECT_EQ(file_bytes(desk_ / "ZEMRPT.FIL"), rules);

  const Output again = zemconv("import ical peer.ics");
  EXPECT_EQ(again.status, 1) << again.text;
  EXPECT_NE(again.text.find("0 added, 5 refused"), std::string::npos) << again.text;
  EXPECT_EQ(sorted_records(file_bytes(desk_ / "ZEMEVT26.FIL")), records);
  EXPECT_EQ(file_bytes(desk_ / "ZEMRPT.FIL"), rules);
}

// Its daily, weekly, monthly and yearly items, with an end date, every second week on two days,
// on the second Tuesday, and with the days it leaves out ("!"), each become one rule; the days
// left out become exceptions of their rule.
TEST_F(CalcursePeer, ItsRepeatingItemsComeInAsRulesWithTheirExceptions) {
  put_file(peer_ / "data/apts",
           "01/04/2027 @ 09:00 -> 01/04/2027 @ 09:30 {1D -> 01/08/2027 !01/06/2027} |Stand-up\n"
           "01/05/2027 @ 18:00 -> 01/05/2027 @ 19:00 {2W w2 w4} |Course\n"
           "01/11/2027 @ 10:00 -> 01/11/2027 @ 11:00 {1W !01/18/2027} |Team\n"
           "01/31/2027 [1] {1M} Rent\n"
           "01/12/2027 @ 19:00 -> 01/12/2027 @ 20:00 {1M w16} |Club\n"
           "04/23/2027 [1] {1Y -> 04/23/2030} Anniversary\n"
           "07/20/2027 [1] {1D -> 07/24/2027} Holiday\n");
  const Output exported = calcurse("-xical > " + quoted(desk_ / "peer.ics"));
  ASSERT_EQ(exported.status, 0) << exported.text;

  const Output imported = zemconv("import ical peer.ics");
  EXPECT_EQ(imported.status, 0) << imported.text;
  EXPECT_NE(imported.text.find("7 added, 0 refused"), std::string::npos) << imported.text;
  // The peer writes its day items first; an exception names the record of its rule.
  EXPECT_EQ(file_bytes(desk_ / "ZEMRPT.FIL"),
            "R20270131    Rent                       M001-------                   "
            "R20270423    Anniversary                Y001-------  U20300423        "
            "R20270720    Holiday                    D001-------  U20270724        "
            "R202701040900Stand-up                   D001-------  U20270108        "
            "X20270106                                                     000004  "
            "R202701051800Course                     W002--T-T--                   "
            "R202701111000Team                       W001-M-----                   "
            "X20270118                                                     000007  "
            "R202701121900Club                       M001--T---- 2                 ");
  EXPECT_FALSE(std::filesystem::exists(desk_ / "ZEMEVT27.FIL"));
}

}  // namespace
}  // namespace zem::e2e
