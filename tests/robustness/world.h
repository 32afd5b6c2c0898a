// The world the robustness runs happen in: a test session's directory, stand-ins for the suite's
// programs, a fixed date, and one run of the scratch pad, the address book or the calendar on a
// given terminal.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/lifecycle.h"
#include "console/terminal.h"
#include "console/testing/session.h"

namespace zem::robustness {

enum class Program { jot, adrs, zem };

// A data file of a program and the length of its records. An index that re-indexing replaces as a
// whole (by a rename, which no record write shows) is marked so.
struct DataFile {
  std::string name;
  int record_length = 0;
  bool replaced_whole = false;
};

std::string_view program_name(Program program);
// The program's data files on the date, in the order the record rules use: for the scratch pad the
// task, events and done file; for the address book the address, index and comment file; for the
// calendar the events file of the date's year, the task file, the address file and the file of
// repeating appointments.
std::vector<DataFile> data_files(Program program, const console::Date& date);

struct RunOutcome {
  int status = 0;
  bool handed_over = false;
  std::string error_line;  // "" unless the run ended through the error ending
};

// A temporary directory (through a test session) with the date 03-05-1991 and a program folder
// that holds stand-ins for the suite's programs, so that leaving ends a run as a hand-off.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const console::testing::Session& session() const { return session_; }
  const std::filesystem::path& dir() const { return session_.dir(); }
  const console::Date& date() const { return date_; }
  // Removes every file of the directory.
  void clear_files() const;

  // Runs the program from its start on the terminal in the directory, until it hands over, ends
  // through the error ending or the terminal ends the run. Exceptions other than the layer's own
  // endings propagate, with every file closed.
  RunOutcome run(Program program, console::Terminal& terminal) const;
  // The same for any program body under the module name.
  RunOutcome run(std::string_view module_name, const std::function<void()>& body,
                 console::Terminal& terminal) const;

 private:
  console::testing::Session session_;
  std::filesystem::path program_dir_;
  console::Date date_{1991, 3, 5};
};

}  // namespace zem::robustness
