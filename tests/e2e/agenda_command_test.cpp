// `zem --agenda` through the real binary: the lines and the status on the fixed date, the folder
// left byte for byte and to the second as it was, a read-only folder, the usage error, and the
// refusal while the calendar holds its year's file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/e2e/shell.h"
#include "tests/e2e/tmux.h"
#include "tests/process/desk_files.h"

namespace zem::e2e {
namespace {

namespace fs = std::filesystem;

// The agenda run in the folder with the arguments, on the fixed date, as the user (or as nobody
// when `unprivileged` and the tests run as root); standard error goes after standard output.
Output agenda_in(const fs::path& folder, const std::string& arguments, bool unprivileged = false) {
  const std::string as_nobody =
      unprivileged && ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  return shell("cd " + quoted(folder) + " && " + as_nobody + "env " +
               shell_words(fixed_date_environment()) + quoted(built("zem")) + " --agenda " +
               arguments + " </dev/null 2>&1");
}

void put_desk(const fs::path& folder) {
  put_file(folder / "ZEMEVT91.FIL", event_record("0305", "1230", "LUNCH WITH KH") +
                                        event_record("0305", "", "BANK HOLIDAY") +
                                        event_record("0307", "0900", "DENTIST"));
  put_file(folder / "ZEM-TODO.FIL", task_record("JS", "ORDER PAPER", "030691", false) +
                                        task_record("XY", "DONE ALREADY", "030591", true));
}

// Every file of the folder with its bytes and its modification time, and the folder's own time.
std::map<std::string, std::string> folder_state(const fs::path& folder) {
  std::map<std::string, std::string> state = folder_contents(folder);
  for (const auto& entry : fs::directory_iterator(folder)) {
    struct stat status {};
    ::stat(entry.path().c_str(), &status);
    state[entry.path().filename().string() + " mtime"] =
        std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
  }
  struct stat status {};
  ::stat(folder.c_str(), &status);
  state[". mtime"] =
      std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
  return state;
}

const std::string three_days =
    "Tue 05 Mar 1991\n"
    "  all day  BANK HOLIDAY\n"
    "  12:30  LUNCH WITH KH\n"
    "Wed 06 Mar 1991\n"
    "  due  JS: ORDER PAPER\n"
    "Thu 07 Mar 1991\n"
    "  09:00  DENTIST\n";

TEST(AgendaCommand, PrintsTheDaysAndTouchesNoFile) {
  TempFolder folder;
  put_desk(folder.path());
  const auto before = folder_state(folder.path());
  const Output three = agenda_in(folder.path(), "3");
  EXPECT_EQ(three.status, 0);
  EXPECT_EQ(three.text, three_days);
  const Output today = agenda_in(folder.path(), "");
  EXPECT_EQ(today.status, 0);
  EXPECT_EQ(today.text, three_days.substr(0, three_days.find("Wed")));
  EXPECT_EQ(folder_state(folder.path()), before);

  TempFolder empty;
  const Output nothing = agenda_in(empty.path(), "366");
  EXPECT_EQ(nothing.status, 1);
  EXPECT_EQ(nothing.text, "");
  EXPECT_TRUE(fs::is_empty(empty.path())) << "a file was made";
}

TEST(AgendaCommand, ReadsAReadOnlyFolderAndTakesTheFolderAsTheCalendarDoes) {
  if (::geteuid() == 0 && !on_path("setpriv")) GTEST_SKIP() << "no setpriv to leave root";
  TempFolder parent;
  const fs::path desk = parent / "desk";
  fs::create_directory(desk);
  put_desk(desk);
  for (const auto& entry : fs::directory_iterator(desk)) {
    fs::permissions(entry.path(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  const fs::perms read_and_enter = fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(desk, read_and_enter);
  fs::permissions(parent.path(), read_and_enter);
  const Output named = agenda_in(parent.path(), "3 desk", true);
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.text, three_days);
  const Output here = agenda_in(parent.path(), "3", true);
  EXPECT_EQ(here.status, 1) << "the current folder holds no desk";
  fs::permissions(parent.path(), fs::perms::owner_all);
  fs::permissions(desk, fs::perms::owner_all);
}

TEST(AgendaCommand, RefusesBadDaysAndAFileTheCalendarHolds) {
  TmuxRun calendar(built("zem"));
  put_desk(calendar.work_dir());
  const Output bad = agenda_in(calendar.work_dir(), "0");
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(bad.text.starts_with("Usage: zem --agenda [DAYS] [FOLDER]")) << bad.text;

  calendar.start();
  ASSERT_TRUE(calendar.wait_for_text("LUNCH WITH KH"));
  const Output held = agenda_in(calendar.work_dir(), "3");
  EXPECT_EQ(held.status, 2);
  EXPECT_EQ(held.text,
            "zem: Permission denied: the files are in use; leave the scratch pad, the address "
            "book or the calendar that changes them in this folder and try again\n");
  calendar.send_keys({"Escape"});
  EXPECT_EQ(calendar.wait_for_exit(), 0);
}

}  // namespace
}  // namespace zem::e2e
