// The desk as the user meets it: the calendar on a real terminal, an appointment added on its day
// page, the round trip through the two programs and back, and a calendar of the user's own in the
// current directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/e2e/tmux.h"
#include "tests/process/desk_files.h"

namespace zem::e2e {
namespace {

class Desk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string missing = missing_tools(); !missing.empty()) FAIL() << missing;
  }
};

TEST_F(Desk, CalendarShowsTheMonthInTheBlueFrame) {
  TmuxRun run(built("zem"));
  run.start();
  ASSERT_TRUE(run.wait_for_text("MARCH 1991")) << run.screen();
  const std::vector<std::string> rows = run.rows();
  ASSERT_EQ(rows.size(), 25u) << run.screen();
  EXPECT_EQ(rows[0], "╔" + repeated("═", 78) + "╗");
  EXPECT_EQ(rows[10],
            "║   3     4     5     6     7     8     9                                      ║");
  EXPECT_EQ(rows[24], "╚" + repeated("═", 78) + "╝");
  EXPECT_NE(run.screen().find("TODAY IS 03-05-1991"), std::string::npos);
  EXPECT_NE(run.screen().find("TUESDAY 03-05-1991"), std::string::npos);
  // Blue everywhere but today under the day cursor, which is red on white; the frame in white.
  const std::vector<StyledRow> styled = run.styled_rows();
  ASSERT_EQ(styled.size(), 25u);
  for (std::size_t row = 0; row < styled.size(); ++row) {
    ASSERT_EQ(styled[row].size(), 80u) << row;
    for (std::size_t column = 0; column < 80; ++column) {
      const bool today = row == 10 && column >= 14 && column < 17;
      EXPECT_EQ(styled[row][column].background, today ? 7 : 4) << row << "," << column;
      if (today) {
        EXPECT_EQ(styled[row][column].foreground, 1) << row << "," << column;
      }
    }
  }
  EXPECT_EQ(styled[0][0].foreground, 15);
}

// Waits until the program has taken over the terminal from the calendar and drawn its screen.
void expect_program_shown(const TmuxRun& run, const std::string& program) {
  ASSERT_TRUE(run.wait_for_program(program)) << run.program_name();
  ASSERT_TRUE(run.wait_until([](const std::string& shown) {
    return shown.find("ZEM DESK CALENDAR") == std::string::npos &&
           shown.find_first_not_of(" \n") != std::string::npos;
  })) << run.screen();
}

void expect_calendar_shown(const TmuxRun& run) {
  ASSERT_TRUE(run.wait_for_program("zem")) << run.program_name();
  ASSERT_TRUE(run.wait_for_text("TODAY IS 03-05-1991")) << run.screen();
}

TEST_F(Desk, TheProgramsHandBackToTheCalendarOnTheDayItShowed) {
  TmuxRun run(built("zem"));
  run.start();
  expect_calendar_shown(run);
  run.send_keys({"Right"});
  ASSERT_TRUE(run.wait_for_text("WEDNESDAY 03-06-1991")) << run.screen();
  run.send_keys({"J"});
  expect_program_shown(run, "zemjot");
  run.send_keys({"Escape"});  // leaves the scratch pad from its menu
  expect_calendar_shown(run);
  EXPECT_TRUE(run.wait_for_text("WEDNESDAY 03-06-1991")) << run.screen();
  run.send_keys({"PageDown"});
  ASSERT_TRUE(run.wait_for_text("SATURDAY 04-06-1991")) << run.screen();
  run.send_keys({"a"});
  expect_program_shown(run, "zemadrs");
  run.send_keys({"Enter"});  // leaves the address book from its main menu
  expect_calendar_shown(run);
  EXPECT_TRUE(run.wait_for_text("SATURDAY 04-06-1991")) << run.screen();
  run.send_keys({"Escape"});
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_TRUE(in_line_mode(run.terminal_settings_after())) << run.terminal_settings_after();
}

TEST_F(Desk, AnAppointmentAddedOnTheDayPageIsOnDiskAndOnTheMonth) {
  TmuxRun run(built("zem"));
  run.start();
  expect_calendar_shown(run);
  run.send_keys({"Enter"});
  ASSERT_TRUE(run.wait_for_text("[N] ADD")) << run.screen();
  run.type("N0900");
  run.send_keys({"Enter"});
  run.type("DENTIST, DR. KEMP");
  run.send_keys({"Enter"});
  ASSERT_TRUE(run.wait_for_text("LAST DAY")) << run.screen();
  run.send_keys({"Enter"});  // this day only
  ASSERT_TRUE(run.wait_for_text("1  09:00 DENTIST, DR. KEMP")) << run.screen();
  std::ifstream file(run.work_dir() / "ZEMEVT91.FIL", std::ios::binary);
  std::string record = "03050900DENTIST, DR. KEMP";
  record.resize(35, ' ');
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), record);
  run.send_keys({"Escape"});
  ASSERT_TRUE(run.wait_for_text("TODAY IS 03-05-1991")) << run.screen();
  EXPECT_NE(run.rows()[6].find("09:00 DENTIST, DR. KEMP"), std::string::npos) << run.screen();
  EXPECT_NE(run.rows()[10].find("  5♦"), std::string::npos) << run.screen();
  run.send_keys({"Escape"});
  EXPECT_EQ(run.wait_for_exit(), 0);
}

TEST_F(Desk, TheCalendarStartedElsewhereKeepsToTheDesksFolderAndHandsItOn) {
  TempFolder outside;
  const std::filesystem::path desk = outside / "desk";
  std::filesystem::create_directory(desk);
  std::string record = "03050900DENTIST, DR. KEMP";
  record.resize(35, ' ');
  std::ofstream(desk / "ZEMEVT91.FIL", std::ios::binary) << record;
  const std::filesystem::path launcher = outside / "start-desk";
  std::ofstream(launcher) << "#!/bin/sh\nexec '" << built("zem").string() << "' '" << desk.string()
                          << "'\n";
  ::chmod(launcher.c_str(), 0755);
  TmuxRun run(launcher);
  run.start();
  expect_calendar_shown(run);
  EXPECT_TRUE(run.wait_for_text("09:00 DENTIST, DR. KEMP")) << run.screen();
  run.send_keys({"J"});
  expect_program_shown(run, "zemjot");
  EXPECT_TRUE(std::filesystem::exists(desk / "ZEM-TODO.FIL"))
      << "the scratch pad works in the desk";
  run.send_keys({"Escape"});
  expect_calendar_shown(run);
  EXPECT_TRUE(run.wait_for_text("09:00 DENTIST, DR. KEMP")) << run.screen();
  run.send_keys({"Escape"});
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(run.work_dir())) << "nothing made where it was started";
}

TEST_F(Desk, ACalendarInTheCurrentDirectoryIsStartedInstead) {
  TmuxRun run(built("zemjot"));
  const auto stand_in = run.work_dir() / "ZEM";
  std::ofstream(stand_in) << "#!/bin/sh\nstty -a > stand-in.stty\necho STAND-IN CALENDAR\nexit 7\n";
  ::chmod(stand_in.c_str(), 0755);
  run.start();
  ASSERT_TRUE(run.wait_for_text("[ESC] FOR CALENDAR")) << run.screen();
  run.send_keys({"Escape"});
  EXPECT_EQ(run.wait_for_exit(), 7);
  EXPECT_NE(run.screen().find("STAND-IN CALENDAR"), std::string::npos) << run.screen();
  std::ifstream settings(run.work_dir() / "stand-in.stty");
  EXPECT_TRUE(in_line_mode(std::string(std::istreambuf_iterator<char>(settings), {})));
}

}  // namespace
}  // namespace zem::e2e
