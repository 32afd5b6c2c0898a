// The fixed date of the end-to-end runs reaches every program through the test clock preloaded
// from the environment, across the hand-offs between them. Nothing of it lies in /dev/shm, so the
// stale files that libfaketime leaves there for process ids (faketime_shm_PID,
// sem.faketime_sem_PID) make no difference. The programs read no date setting of their own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/shell.h"
#include "tests/e2e/tmux.h"

namespace zem::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path shared_memory = "/dev/shm";

std::set<std::string> shared_memory_entries() {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(shared_memory, ignored))
    names.insert(entry.path().filename().string());
  return names;
}

// Stale pairs of the time library's files for the process ids the system hands out next: those
// already there (another user's or an earlier run's) serve as well as new ones, which are made
// only where a file is missing and the folder lets them be made. The ones made here are removed
// again when it goes.
class StaleTimeFiles {
 public:
  explicit StaleTimeFiles(int count) {
    std::ifstream last_pid_file("/proc/sys/kernel/ns_last_pid");
    int last_pid = 0;
    last_pid_file >> last_pid;
    for (int pid = last_pid + 1; pid <= last_pid + count; ++pid) {
      for (const std::string& name :
           {"faketime_shm_" + std::to_string(pid), "sem.faketime_sem_" + std::to_string(pid)}) {
        place(shared_memory / name);
      }
    }
  }
  ~StaleTimeFiles() {
    std::error_code ignored;
    for (const fs::path& path : made_) fs::remove(path, ignored);
  }
  StaleTimeFiles(const StaleTimeFiles&) = delete;
  StaleTimeFiles& operator=(const StaleTimeFiles&) = delete;
  int present() const { return present_; }

 private:
  void place(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) {
      ++present_;
      return;
    }
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ::close(fd);
    made_.push_back(path);
    ++present_;
  }

  std::vector<fs::path> made_;
  int present_ = 0;
};

// The lines of the process's memory map that name the file.
std::string mappings_of(int pid, const std::string& file) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string found;
  for (std::string line; std::getline(maps, line);) {
    if (line.find(file) != std::string::npos) found += line + "\n";
  }
  return found;
}

// The test clock is in the process and nothing of /dev/shm is.
void expect_test_clock_alone(int pid) {
  EXPECT_NE(mappings_of(pid, "libzem_test_clock.so"), "");
  EXPECT_EQ(mappings_of(pid, shared_memory.string() + "/"), "");
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FixedDate, ReachesEveryProgramWithoutSharedMemoryAndDespiteStaleTimeFiles) {
  if (std::string missing = missing_tools(); !missing.empty()) FAIL() << missing;
  const StaleTimeFiles stale(400);
  if (stale.present() == 0) {
    std::cout << "note: no stale time files for the next process ids are in " << shared_memory
              << " or could be made there; the rest of the run is checked all the same\n";
  }
  const std::set<std::string> before = shared_memory_entries();

  TmuxRun run(built("zem"));
  std::ofstream(run.work_dir() / "people.csv") << "first_name,last_name\nJO,SMITH\n";
  ASSERT_EQ(shell("cd " + quoted(run.work_dir()) + " && " + quoted(built("zemconv")) +
                  " import csv people.csv >/dev/null")
                .status,
            0);
  run.start();
  ASSERT_TRUE(run.wait_for_text("TODAY IS 03-05-1991"));
  const int pid = run.pid();
  expect_test_clock_alone(pid);
  run.send_keys({"J"});
  ASSERT_TRUE(run.wait_for_program("zemjot"));
  ASSERT_TRUE(run.wait_for_text("[ESC] FOR CALENDAR"));
  EXPECT_NE(run.screen().find("03-05-1991"), std::string::npos);
  expect_test_clock_alone(pid);
  run.send_keys({"Escape"});
  ASSERT_TRUE(run.wait_for_program("zem"));
  ASSERT_TRUE(run.wait_for_text("TODAY IS 03-05-1991"));

  // The address book shows no date; its printed listing does.
  run.send_keys({"A"});
  ASSERT_TRUE(run.wait_for_program("zemadrs"));
  ASSERT_TRUE(run.wait_for_text("[F10] FOR HELP"));
  expect_test_clock_alone(pid);
  run.send_keys({"F4"});
  ASSERT_TRUE(run.wait_for_text("SORT CODE OR [CR]:"));
  run.send_keys({"Enter"});
  ASSERT_TRUE(run.wait_for_text("[CR] TO PRINT, OR E[X]IT"));
  run.send_keys({"Enter"});
  ASSERT_TRUE(run.wait_until([](const std::string& shown) {
    return shown.find("[F10] FOR HELP") != std::string::npos &&
           shown.find("[CR] TO PRINT") == std::string::npos;
  }));
  run.send_keys({"Enter"});
  ASSERT_TRUE(run.wait_for_program("zem"));
  ASSERT_TRUE(run.wait_for_text("TODAY IS 03-05-1991"));
  run.send_keys({"Escape"});
  EXPECT_EQ(run.wait_for_exit(), 0);
  EXPECT_NE(file_text(run.work_dir() / "LPT1.PRN").find("ADDRESS LISTING AS OF 03-05-1991"),
            std::string::npos);

  // Other work on the machine may add and remove files meanwhile; none may carry the run's id.
  for (const std::string& name : shared_memory_entries()) {
    if (before.count(name) == 0) {
      EXPECT_FALSE(name.ends_with("_" + std::to_string(pid))) << name << " was left behind";
    }
  }
}

// A task due on 01-01-41 of a two-digit year, which the converter reads within 50 years before and
// 49 after the clock's year: 1941 on the fixed date, 2041 on the real clock (of 1992 to 2091).
class FixedDateOfConverter : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zem-date-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::string record =
        std::string("JS").append(8, ' ') + std::string("MEET THE BOARD").append(56, ' ') + "010141";
    record.resize(128, ' ');
    std::ofstream(folder_ / "ZEM-TODO.FIL", std::ios::binary) << record;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string zemconv(const std::vector<std::string>& environment, const std::string& arguments) {
    return shell("cd " + quoted(folder_) + " && env " + shell_words(environment) + "TZ=UTC " +
                 quoted(built("zemconv")) + " " + arguments)
        .text;
  }

 private:
  fs::path folder_;
};

TEST_F(FixedDateOfConverter, ComesFromTheTestClockAndNotFromTheProgramsOldSetting) {
  const std::string real = zemconv({}, "export tasks csv");
  EXPECT_NE(real.find(",2041-01-01"), std::string::npos) << real;
  EXPECT_EQ(zemconv({"ZEM_TEST_TODAY=1991-03-05"}, "export tasks csv"), real);
  EXPECT_NE(zemconv(fixed_date_environment(), "export tasks csv").find(",1941-01-01"),
            std::string::npos);
  EXPECT_NE(zemconv(fixed_date_environment(), "export ical").find("DTSTAMP:19910305T"),
            std::string::npos);
}

std::string local_date_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

TEST(FixedDate, TheCalendarShowsTheSystemDateWhateverTheOldSettingSays) {
  if (std::string missing = missing_tools(); !missing.empty()) FAIL() << missing;
  TmuxRun run(built("zem"), {.on_fixed_date = false, .environment = {"ZEM_TEST_TODAY=1991-03-05"}});
  const std::string day_before = local_date_text();
  run.start();
  ASSERT_TRUE(run.wait_for_text("[G] GO TO")) << run.screen();
  const std::string day_after = local_date_text();
  const std::string shown = run.screen();
  EXPECT_TRUE(shown.find("TODAY IS " + day_before) != std::string::npos ||
              shown.find("TODAY IS " + day_after) != std::string::npos)
      << shown;
  run.send_keys({"Escape"});
  EXPECT_EQ(run.wait_for_exit(), 0);
}

}  // namespace
}  // namespace zem::e2e
