// The scratch pad on a real terminal: start, add a task, display it, and leave by Esc to the
// calendar program found in the current directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "console/testing/records.h"
#include "desk_files/task_file.h"
#include "tests/e2e/tmux.h"

namespace zem::e2e {
namespace {

// Drives zemjot in a TmuxRun from its opening screen to its hand-over to the calendar. Each batch
// of keys is sent only after the screen shows the prompt it answers, so the order of waits and
// keys must stay paired. What the program leaves behind, its screen, terminal settings and files,
// is read after it has exited.
class JotEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // FAIL is fatal here, so gtest skips the test body when a tool is missing.
    if (std::string missing = missing_tools(); !missing.empty()) FAIL() << missing;
  }
};

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison.
std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bar alone is not enough: a screen still showing either prompt counts as not yet back at the
// menu.
bool menu_waits(const std::string& shown) {
  return shown.find("   EXIT      DISPLAY      ADD") != std::string::npos &&
         shown.find("INITIALS:") == std::string::npos &&
         shown.find("SORT CODE:") == std::string::npos;
}

TEST_F(JotEndToEnd, AddATaskDisplayItAndLeaveToTheCalendar) {
  TmuxRun run(built("zemjot"));
  const auto stand_in = run.work_dir() / "ZEM";
  std::ofstream(stand_in) << "#!/bin/sh\necho STAND-IN CALENDAR\n";
  ::chmod(stand_in.c_str(), 0755);
  run.start();
  ASSERT_TRUE(run.wait_for_text("[ESC] FOR CALENDAR")) << run.screen();
  const std::vector<std::string> rows = run.rows();
  ASSERT_GE(rows.size(), 5u) << run.screen();
  EXPECT_EQ(rows[0], "╔" + repeated("═", 78) + "╗");
  EXPECT_EQ(rows[1],
            "║SCRATCH PAD           USE FOR MEETINGS AND STAFF ASSIGNMENTS        03-05-1991║");
  EXPECT_EQ(rows[4].substr(0, 20), "   EXIT      DISPLAY");
  const std::vector<StyledRow> styled = run.styled_rows();
  ASSERT_GE(styled.size(), 5u);
  ASSERT_GE(styled[4].size(), 12u);
  EXPECT_EQ(styled[4][0].background, 7);   // EXIT highlighted, black on light grey
  EXPECT_EQ(styled[4][11].foreground, 2);  // the rest of the bar green on black
  EXPECT_EQ(styled[4][11].background, 0);

  run.send_keys({"A"});
  ASSERT_TRUE(run.wait_for_text("INITIALS:")) << run.screen();
  run.type("JS");
  run.send_keys({"Enter"});
  ASSERT_TRUE(run.wait_for_text("TASK:")) << run.screen();
  run.type("ORDER PAPER, TONER");
  run.send_keys({"Enter"});
  ASSERT_TRUE(run.wait_for_text("[MMDDYY]")) << run.screen();
  run.type("031591");
  run.send_keys({"Enter"});
  ASSERT_TRUE(run.wait_until(menu_waits)) << run.screen();

  run.send_keys({"D"});
  ASSERT_TRUE(run.wait_for_text("SORT CODE:")) << run.screen();
  run.type("JS");
  run.send_keys({"Enter"});
  ASSERT_TRUE(run.wait_for_text("# TO EDIT OR [CR] TO CONTINUE:")) << run.screen();
  const std::vector<std::string> listed = run.rows();
  ASSERT_GE(listed.size(), 23u) << run.screen();
  EXPECT_EQ(listed[5], "  1-(JS)-ORDER PAPER, TONER [03-15-91]");
  EXPECT_EQ(listed[22], "# TO EDIT OR [CR] TO CONTINUE:");
  run.send_keys({"Enter"});
  ASSERT_TRUE(run.wait_until(menu_waits)) << run.screen();

  run.send_keys({"Escape"});
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_NE(run.screen().find("STAND-IN CALENDAR"), std::string::npos) << run.screen();
  EXPECT_TRUE(in_line_mode(run.terminal_settings_after())) << run.terminal_settings_after();
  const std::string task =
      console::testing::record_of(desk::task_layout, {{desk::initials, "JS"},
                                                      {desk::task, "ORDER PAPER, TONER"},
                                                      {desk::date, "031591"},
                                                      {desk::due_number, " 10315"}});
  EXPECT_EQ(file_bytes(run.work_dir() / "ZEM-TODO.FIL"), task);
  EXPECT_TRUE(std::filesystem::exists(run.work_dir() / "ZEMEVT91.FIL"));
}

}  // namespace
}  // namespace zem::e2e
