// A named pipe or a folder under the name of one of the suite's files, as anyone who may write
// into the folder can leave there: each program (the scratch pad, the address book, the calendar
// and zemconv) ends at once through its error ending with "Path/File access error" and a line that
// names what lies there, instead of waiting in an open for a program at the pipe's other end, and
// changes nothing in the folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/shell.h"
#include "tests/e2e/tmux.h"
#include "tests/process/desk_files.h"
#include "tests/process/runner_process.h"

namespace zem::e2e {
namespace {

// What lies under the name instead of a file.
struct Kind {
  const char* name;
  bool is_pipe;             // else a folder
  const char* explanation;  // the end of the line that follows the error line
};
const Kind kinds[] = {
    {"a named pipe", true, " is a named pipe, not a file; move it away first."},
    {"a folder", false, " is a folder, not a file; move it away first."},
};

// A whole desk for the date the runner fixes (03-05-1991): tasks, appointments, a done-file and a
// small address book, so that no program creates a file before it reaches the one that is no plain
// file.
void put_desk(const TempFolder& folder) {
  put_file(folder / "ZEM-TODO.FIL", task_record("JS", "ORDER PAPER", "030591", false));
  std::string lunch = "03051230LUNCH WITH KH";
  lunch.resize(35, ' ');
  put_file(folder / "ZEMEVT91.FIL", lunch);
  put_file(folder / "ZEMDON91.FIL", std::string(done_length, ' '));
  put_file(folder / "ZEMADRS.FIL", person_record("ANNA", "WEBER", "S1"));
  put_file(folder / "ZEMSORT.FIL", index_entry(1));
  put_file(folder / "ZEMCOMMT.FIL", std::string(comment_length, ' '));
  put_file(folder / "in.csv", "first_name,last_name\r\nDI,DAVIS\r\n");
}

// The plain files of the folder with their bytes (a pipe is never opened here).
std::map<std::string, std::string> plain_files(const TempFolder& folder) {
  std::map<std::string, std::string> files;
  for (const auto& item : std::filesystem::directory_iterator(folder.path())) {
    if (item.is_regular_file()) files[item.path().filename().string()] = file_bytes(item.path());
  }
  return files;
}

// Puts a whole desk into the folder with the pipe or folder in the place of the name; the plain
// files of the folder then.
std::map<std::string, std::string> put_desk_with(const TempFolder& folder, const std::string& name,
                                                 const Kind& kind) {
  put_desk(folder);
  const std::filesystem::path path = folder / name;
  std::filesystem::remove(path);
  if (kind.is_pipe) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  } else {
    std::filesystem::create_directory(path);
  }
  return plain_files(folder);
}

void expect_left_alone(const TempFolder& folder, const std::string& name, const Kind& kind,
                       const std::map<std::string, std::string>& before) {
  EXPECT_EQ(
      std::filesystem::symlink_status(folder / name).type(),
      kind.is_pipe ? std::filesystem::file_type::fifo : std::filesystem::file_type::directory);
  EXPECT_TRUE(plain_files(folder) == before) << "a file changed";
}

struct ProgramCase {
  const char* program;
  const char* module;  // as the error line names it
  const char* name;
  std::string keys;  // that make the program open the file, after its start
};

TEST(NotPlainFiles, EachProgramEndsThroughItsErrorEndingWithoutWaiting) {
  const ProgramCase cases[] = {
      {"zemjot", "ZEMJOT  ", "ZEM-TODO.FIL", ""},
      {"zemjot", "ZEMJOT  ", "ZEMEVT91.FIL", ""},
      {"zemjot", "ZEMJOT  ", "ZEM-TODO.JNL", ""},
      {"zemjot", "ZEMJOT  ", "ZEM-TODO.JNL.NEW", ""},
      {"zemjot", "ZEMJOT  ", "ZEMDON91.FIL", "P2\r"},  // PRINT, display the done-file
      {"zemadrs", "ZEMADRS ", "ZEMADRS.FIL", ""},
      {"zemadrs", "ZEMADRS ", "ZEMSORT.FIL", ""},
      {"zemadrs", "ZEMADRS ", "ZEMCOMMT.FIL", ""},
      {"zemadrs", "ZEMADRS ", "ZEMADRS.JNL", ""},
      {"zemadrs", "ZEMADRS ", "ZEMADRS.JNL.NEW", ""},
      {"zem", "ZEM     ", "ZEMEVT91.FIL", ""},
      {"zem", "ZEM     ", "ZEM-TODO.FIL", ""},
      {"zem", "ZEM     ", "ZEMADRS.FIL", ""},
  };
  for (const Kind& kind : kinds) {
    for (const ProgramCase& c : cases) {
      SCOPED_TRACE(std::string(c.program) + ", " + kind.name + " under " + c.name);
      TempFolder folder;
      const auto before = put_desk_with(folder, c.name, kind);
      RunnerProcess run(folder.path(), {c.program});
      run.type(c.keys);
      run.close_keyboard();
      EXPECT_EQ(run.wait_for_end(), 1) << run.error_output();
      const std::string errors = run.error_output();
      EXPECT_TRUE(errors.starts_with("Path/File access error in module " + std::string(c.module) +
                                     " at address "))
          << errors;
      EXPECT_TRUE(errors.ends_with("\n" + std::string(c.name) + kind.explanation + "\n")) << errors;
      expect_left_alone(folder, c.name, kind, before);
    }
  }
}

struct ConvCase {
  const char* arguments;
  const char* name;
};

TEST(NotPlainFiles, ZemconvEndsWithItsMessageWithoutWaiting) {
  const ConvCase cases[] = {
      {"export vcard", "ZEMADRS.FIL"},        {"export vcard", "ZEMSORT.FIL"},
      {"export vcard", "ZEMCOMMT.FIL"},       {"export tasks csv", "ZEM-TODO.FIL"},
      {"export done csv 91", "ZEMDON91.FIL"}, {"export ical", "ZEMEVT91.FIL"},
      {"import csv in.csv", "ZEMADRS.JNL"},   {"import csv in.csv", "ZEMADRS.JNL.NEW"},
  };
  for (const Kind& kind : kinds) {
    for (const ConvCase& c : cases) {
      SCOPED_TRACE(std::string(c.arguments) + ", " + kind.name + " under " + c.name);
      TempFolder folder;
      const auto before = put_desk_with(folder, c.name, kind);
      // A zemconv that waits is ended by the timeout, with its status 124.
      const Output run = shell("cd " + quoted(folder.path()) + " && timeout 10 " +
                               quoted(built("zemconv")) + " " + c.arguments + " 2>&1 >/dev/null");
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.text, "zemconv: Path/File access error\n");
      expect_left_alone(folder, c.name, kind, before);
    }
  }
}

}  // namespace
}  // namespace zem::e2e
