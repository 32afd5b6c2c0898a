// The power-cut model: forced bytes per file and forced names per folder, taken when the layer
// asks the fault hook right before it forces them; and the loop that stops the disk at each step
// of a change in turn.
#include "console/testing/power_cut.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace console::testing {
namespace {

std::string bytes_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The inode identifies a file across renames, so bytes forced under one name are still found after
// the file takes another. A path that cannot be examined gives 0.
ino_t inode_of(const std::filesystem::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

std::map<std::string, ino_t> names_in(const std::filesystem::path& dir) {
  std::map<std::string, ino_t> names;
  for (const auto& item : std::filesystem::directory_iterator(dir)) {
    if (item.is_regular_file()) names[item.path().filename().string()] = inode_of(item.path());
  }
  return names;
}

// The failures the running test has had so far.
int failures_so_far() {
  return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

}  // namespace

PowerCut::PowerCut(std::filesystem::path dir, int cut_at) : state_(std::make_shared<State>()) {
  state_->dir = std::move(dir);
  state_->cut_at = cut_at;
  state_->forced_names = names_in(state_->dir);
  for (const auto& [name, inode] : state_->forced_names) {
    state_->forced_bytes[inode] = bytes_of(state_->dir / name);
  }
}

FaultHook PowerCut::hook() {
  // The hook holds its own share of the state, so it counts into the same steps that `cut` reads
  // and does not depend on the PowerCut object staying alive.
  return [state = state_](SystemCall call, std::string_view target) {
    // With `cut_at` 3, steps 1 and 2 pass and step 3 fails; the count goes on rising, so later
    // steps fail too.
    if (++state->steps >= state->cut_at) return EIO;
    const std::filesystem::path path = state->dir / std::string(target);
    if (call == SystemCall::sync) {
      state->forced_bytes[inode_of(path)] = bytes_of(path);
    } else if (call == SystemCall::sync_directory) {
      state->forced_names = names_in(path);
    }
    return 0;
  };
}

void PowerCut::restore_disk() const {
  // `names_in` has finished listing before the first removal, so the folder does not change under
  // a running iterator.
  for (const auto& [name, inode] : names_in(state_->dir))
    std::filesystem::remove(state_->dir / name);
  for (const auto& [name, inode] : state_->forced_names) {
    const auto forced = state_->forced_bytes.find(inode);
    std::ofstream out(state_->dir / name, std::ios::binary);
    // A name that was forced while its bytes never were comes back as an empty file.
    if (forced != state_->forced_bytes.end()) out << forced->second;
  }
}

int stop_the_disk_at_each_step(const std::function<void(Session&)>& put_files,
                               const std::function<void(Session&)>& change,
                               const std::function<void(Session&, const DiskStop&)>& check) {
  for (int cut_at = 1;; ++cut_at) {
    bool finished = false;
    for (const bool power_loss : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "disk stopped at step " << cut_at
                                        << (power_loss ? ", power lost" : ", crashed"));
      Session s;
      put_files(s);
      PowerCut power(s.dir(), cut_at);
      {
        const ScopedFaultHook stopped(power.hook());
        change(s);
      }
      finished = !power.cut();
      if (power_loss) power.restore_disk();
      const int failures_before = failures_so_far();
      check(s, {cut_at, power_loss, finished});
      if (failures_so_far() > failures_before) return cut_at;
    }
    if (finished) return cut_at;
  }
}

}  // namespace console::testing
