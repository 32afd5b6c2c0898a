// The fixed date of the end-to-end runs reaches the programs through their environment alone: no
// time library with files in /dev/shm is involved, so a run leaves nothing there, and the stale
// files that libfaketime leaves behind for process ids (faketime_shm_PID, sem.faketime_sem_PID)
// cannot stop the next runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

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

// Stale pairs of the time library's files for the process ids the system hands out next; removed
// again (those this test made, and only those) when it goes.
class StaleTimeFiles {
 public:
  explicit StaleTimeFiles(int count) {
    std::ifstream last_pid_file("/proc/sys/kernel/ns_last_pid");
    int last_pid = 0;
    last_pid_file >> last_pid;
    for (int pid = last_pid + 1; pid <= last_pid + count; ++pid) {
      for (const std::string& name :
           {"faketime_shm_" + std::to_string(pid), "sem.faketime_sem_" + std::to_string(pid)}) {
        const fs::path path = shared_memory / name;
        const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) continue;
        ::close(fd);
        made_.push_back(path);
      }
    }
  }
  ~StaleTimeFiles() {
    std::error_code ignored;
    for (const fs::path& path : made_) fs::remove(path, ignored);
  }
  StaleTimeFiles(const StaleTimeFiles&) = delete;
  StaleTimeFiles& operator=(const StaleTimeFiles&) = delete;
  std::size_t size() const { return made_.size(); }

 private:
  std::vector<fs::path> made_;
};

// The lines of the process's memory map that lie in /dev/shm.
std::string shared_memory_mappings(int pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string found;
  for (std::string line; std::getline(maps, line);) {
    if (line.find(shared_memory.string() + "/") != std::string::npos) found += line + "\n";
  }
  return found;
}

TEST(FixedDate, ReachesEveryProgramWithoutSharedMemoryAndDespiteStaleTimeFiles) {
  if (std::string missing = missing_tools(); !missing.empty()) FAIL() << missing;
  if (!fs::is_directory(shared_memory)) GTEST_SKIP() << "no /dev/shm on this system";
  const StaleTimeFiles stale(400);
  ASSERT_GT(stale.size(), 0u) << "no stale files could be made in /dev/shm";
  const std::set<std::string> before = shared_memory_entries();

  int pid = -1;
  {
    TmuxRun run(built("zem"));
    run.start();
    ASSERT_TRUE(run.wait_for_text("TODAY IS 03-05-1991"));
    pid = run.pid();
    EXPECT_EQ(shared_memory_mappings(pid), "");
    run.send_keys({"J"});
    ASSERT_TRUE(run.wait_for_program("zemjot"));
    ASSERT_TRUE(run.wait_for_text("[ESC] FOR CALENDAR"));
    EXPECT_NE(run.screen().find("03-05-1991"), std::string::npos);
    EXPECT_EQ(shared_memory_mappings(pid), "");
    run.send_keys({"Escape"});
    ASSERT_TRUE(run.wait_for_program("zem"));
    ASSERT_TRUE(run.wait_for_text("TODAY IS 03-05-1991"));
    run.send_keys({"Escape"});
    EXPECT_EQ(run.wait_for_exit(), 0);
  }

  // Other work on the machine may add and remove files meanwhile; none may carry the run's id.
  for (const std::string& name : shared_memory_entries()) {
    if (before.count(name) == 0) {
      EXPECT_FALSE(name.ends_with("_" + std::to_string(pid))) << name << " was left behind";
    }
  }
}

}  // namespace
}  // namespace zem::e2e
