// A model of a disk that loses its power, for tests of the order of forced writes: a fault hook
// that lets the first steps (system calls of the layer) through and stops the disk at a chosen one,
// then every later call failing as a dead disk does, and what such a disk would hold afterwards.
//
// What is on the disk: a file's bytes as they stood when it was last forced (flush_to_disk, an
// intent file written), and the names of the folder as they stood when the folder was last forced
// (a rename, a removal, a file created and forced). Everything else is lost: a record written but
// not forced, a name created or renamed but not forced.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "console/fault_injection.h"
#include "console/testing/session.h"

namespace console::testing {

class PowerCut {
 public:
  // Takes what the folder holds now as what the disk holds; the power goes at step `cut_at`
  // (1-based), which fails with EIO like every step after it.
  PowerCut(std::filesystem::path dir, int cut_at);

  // The hook to install while the program runs.
  FaultHook hook();
  // Whether the power went: false when the program made fewer calls than cut_at.
  bool cut() const { return state_->steps >= state_->cut_at; }
  // Replaces the folder's files by what the disk held when the power went.
  void restore_disk() const;

 private:
  struct State {
    std::filesystem::path dir;
    int cut_at = 0;
    int steps = 0;
    std::map<ino_t, std::string> forced_bytes;  // per file, as last forced
    std::map<std::string, ino_t> forced_names;  // the folder, as last forced
  };
  std::shared_ptr<State> state_;
};

// One run of a change with the disk stopped: the step it stopped at, whether the power went then
// (the folder put back to what was forced) or the program only ended there, as after a crash, and
// whether the change ran to its end before that step, so that all it showed as done was done.
struct DiskStop {
  int step = 0;
  bool power_lost = false;
  bool change_finished = false;
};

// Puts the files into a fresh session, runs the change with the disk stopped at step 1, 2, ... in
// turn, each step both ways, and then calls `check` on the session, until the change runs to its
// end before the stop or a check fails (one before it, in an earlier row of a table, does not
// count). Returns the last step tried: when every check passed, the one the change never reached,
// one more than its steps.
int stop_the_disk_at_each_step(const std::function<void(Session&)>& put_files,
                               const std::function<void(Session&)>& change,
                               const std::function<void(Session&, const DiskStop&)>& check);

}  // namespace console::testing
