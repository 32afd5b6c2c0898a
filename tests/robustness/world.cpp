// The robustness runs' world: the program bodies and their files, and one headless run in a test
// session's directory with a host whose hand-off ends the run instead of replacing the process.
#include "tests/robustness/world.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "adrs/adrs.h"
#include "console/error.h"
#include "console/record_file.h"
#include "desk_files/address_files.h"
#include "desk_files/done_file.h"
#include "desk_files/events.h"
#include "desk_files/repeats.h"
#include "desk_files/task_file.h"
#include "jot/jot.h"
#include "zem/calendar.h"

namespace zem::robustness {
namespace {

std::filesystem::path make_program_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zem-programs-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  for (const char* name : {"zem", "zemjot", "zemadrs"}) {
    const std::filesystem::path program = std::filesystem::path(pattern) / name;
    std::ofstream(program) << "#!/bin/sh\n";
    ::chmod(program.c_str(), 0755);
  }
  return pattern;
}

std::string two_digit_year(const console::Date& date) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02d", date.year % 100);
  return digits;
}

// Changes into a directory for the lifetime of the object.
class DirectoryScope {
 public:
  explicit DirectoryScope(const std::filesystem::path& dir)
      : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~DirectoryScope() {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
  }
  DirectoryScope(const DirectoryScope&) = delete;
  DirectoryScope& operator=(const DirectoryScope&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace

std::string_view program_name(Program program) {
  switch (program) {
    case Program::jot:
      return "ZEMJOT";
    case Program::adrs:
      return "ZEMADRS";
    case Program::zem:
      return "ZEM";
  }
  return "";
}

std::vector<DataFile> data_files(Program program, const console::Date& date) {
  const std::string year = two_digit_year(date);
  if (program == Program::jot) {
    return {{"ZEM-TODO.FIL", desk::task_record_length},
            {"ZEMEVT" + year + ".FIL", desk::event_record_length},
            {"ZEMDON" + year + ".FIL", desk::done_record_length}};
  }
  if (program == Program::zem) {
    return {{"ZEMEVT" + year + ".FIL", desk::event_record_length},
            {"ZEM-TODO.FIL", desk::task_record_length},
            {"ZEMADRS.FIL", desk::address_record_length},
            {std::string(desk::repeats_file_name), desk::repeat_record_length}};
  }
  return {{"ZEMADRS.FIL", desk::address_record_length},
          {"ZEMSORT.FIL", desk::index_entry_length, true},
          {"ZEMCOMMT.FIL", desk::comment_record_length}};
}

World::World() : program_dir_(make_program_dir()) {
  session_.set_date(date_.year, date_.month, date_.day);
}

World::~World() {
  std::error_code ignored;
  std::filesystem::remove_all(program_dir_, ignored);
}

void World::clear_files() const {
  for (const auto& entry : std::filesystem::directory_iterator(dir())) {
    std::filesystem::remove_all(entry.path());
  }
}

RunOutcome World::run(Program program, console::Terminal& terminal) const {
  const auto body = program == Program::jot    ? jot::run
                    : program == Program::adrs ? adrs::run
                                               : zem::run;
  return run(program_name(program), body, terminal);
}

RunOutcome World::run(std::string_view module_name, const std::function<void()>& body,
                      console::Terminal& terminal) const {
  RunOutcome outcome;
  console::Host host;
  host.today = [date = date_] { return date; };
  // The day's last second: every appointment of the day has passed, so no reminder is pending
  // and each key wait is the plain one that the checking terminal checks.
  host.now = [date = date_] { return console::local_moment(date, 23, 59, 59); };
  host.program_dir = program_dir_;
  host.exec = [&outcome](const std::string&) {
    outcome.handed_over = true;
    throw console::ProgramEnd{0};
  };
  host.report = [&outcome](const std::string& line) { outcome.error_line = line; };
  DirectoryScope in_world(dir());
  try {
    outcome.status = console::run_program(module_name, terminal, host, body);
  } catch (...) {
    console::close_all();
    throw;
  }
  return outcome;
}

}  // namespace zem::robustness
