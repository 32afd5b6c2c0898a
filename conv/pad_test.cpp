// The scratch pad's exports and the command line of zemconv: which records are written, how, and
// the exit status of each way of calling it.
#include <gtest/gtest.h>

#include "console/testing/session.h"
#include "conv/conv_testing.h"
#include "desk_files/desk_testing.h"
#include "desk_files/events.h"
#include "desk_files/task_file.h"

namespace conv {
namespace {

using desk::testing::a_task;
using desk::testing::blank_task;
using desk::testing::done_record;
using testing::zemconv;

using PadExport = console::testing::LayerFixture;

TEST_F(PadExport, TasksInRecordOrderWithoutTheFreeSlots) {
  desk::testing::TaskFixture marked = a_task("ANN", "  indented caf\x82");
  marked.delete_mark = "Y ";
  desk::testing::TaskFixture negative = a_task("BO", "after 1999", "010100", "-89989");
  negative.subtract_mark = "Y ";
  put_file("ZEM-TODO.FIL", a_task("JS", "Call \"Bob\", then fax", "122590", " 1225").bytes() +
                               blank_task() + a_task("X", "   looks free").bytes() +
                               marked.bytes() + negative.bytes());
  const testing::ConvRun run = zemconv({"export", "tasks", "csv"});
  EXPECT_EQ(run.status, exit_success);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "record,initials,task,date,delete_mark,subtract_mark,due_number,due_date\r\n"
            "1,JS,\"Call \"\"Bob\"\", then fax\",122590,,,1225,1990-12-25\r\n"
            "4,ANN,\"  indented café\",,Y,,,\r\n"
            "5,BO,after 1999,010100,,Y,-89989,2000-01-01\r\n");
}

TEST_F(PadExport, DoneFileOfThisYearOrTheYearNamed) {
  // The quotes and the comma in the first task make the CSV writer quote the field and double the
  // inner quotes. The default date of a run lies in 1991, so this is the file read when no year is
  // given.
  put_file("ZEMDON91.FIL", done_record("JS", "Budget, \"final\"", "02-11-1991") +
                               done_record("ANN", "Call", "03-01-1991"));
  put_file("ZEMDON89.FIL", done_record("OLD", "Old task", "12-30-1989"));
  const std::string header = "record,initials,task,done_date\r\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // Without a year the clock's year is used; 89 picks the older file alone; 90 has no file, which
  // is a success with the bare header and not an error.
  const std::vector<Case> cases = {
      {{"export", "done", "csv"},
       header + "1,JS,\"Budget, \"\"final\"\"\",02-11-1991\r\n2,ANN,Call,03-01-1991\r\n"},
      {{"export", "done", "csv", "89"}, header + "1,OLD,Old task,12-30-1989\r\n"},
      {{"export", "done", "csv", "90"}, header},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const testing::ConvRun run = zemconv(c.args);
    EXPECT_EQ(run.status, exit_success);
    EXPECT_EQ(run.out, c.out);
  }
  // Asking for a year without a file must not leave an empty done-file behind.
  EXPECT_FALSE(std::filesystem::exists(dir() / "ZEMDON90.FIL"));
  // A clock in 2003 has to give the two digits 03 with their zero, not 3. The files of 1989 and
  // 1991 must not show up in its output.
  EXPECT_EQ(zemconv({"export", "done", "csv"}, {2003, 1, 2}).out, header);
  EXPECT_FALSE(std::filesystem::exists(dir() / "ZEMDON03.FIL"));
}

TEST_F(PadExport, MissingFilesExportOnlyTheHeaderAndAreNotCreated) {
  EXPECT_EQ(zemconv({"export", "tasks", "csv"}).out,
            "record,initials,task,date,delete_mark,subtract_mark,due_number,due_date\r\n");
  EXPECT_EQ(zemconv({"export", "csv"}).out,
            "first_name,last_name,title,company,address_1,address_2,work_phone,home_phone,fax,"
            "birth_date,comment,sort_code,comment_line_1,comment_line_2,comment_line_3\r\n");
  // A vCard export has no header row, so without data it writes nothing at all.
  EXPECT_EQ(zemconv({"export", "vcard"}).out, "");
  // The directory is still empty after all three exports, so none of them left a data file or any
  // other file behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir()));
}

TEST_F(PadExport, TheScratchPadAtItsMenuKeepsEveryExportOfItsFilesOut) {
  // At its menu the scratch pad holds the task file and the events file; the done-file is closed.
  put_file("ZEM-TODO.FIL", a_task("JS", "Call").bytes());
  put_file("ZEMDON91.FIL", done_record("JS", "Budget", "02-11-1991"));
  const testing::FilesHeldElsewhere running([] {
    desk::open_task_file();
    desk::hold_events_file("03-05-1991");
  });
  ASSERT_TRUE(running.opened());
  for (const std::vector<std::string>& args : {std::vector<std::string>{"export", "done", "csv"},
                                               {"export", "done", "csv", "91"},
                                               {"export", "tasks", "csv"}}) {
    SCOPED_TRACE(args.size());
    const testing::ConvRun run = zemconv(args);
    EXPECT_EQ(run.status, exit_failure);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("zemconv: Permission denied: the files are in use")) << run.err;
  }
}

TEST_F(PadExport, UsageAndExitStatus) {
  std::filesystem::create_directory(dir() / "folder");
  put_file("huge.csv", "");
  std::filesystem::resize_file(dir() / "huge.csv", (64u << 20) + 1);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_begins;
    std::string err;
  };
  const std::string usage = "Usage: zemconv export vcard\n";
  const std::string hint = " (zemconv --help tells the usage)\n";
  const std::vector<Case> cases = {
      {{}, exit_failure, "", "zemconv: no command given" + hint},
      {{"--help"}, exit_success, usage, ""},
      {{"-h"}, exit_success, usage, ""},
      {{"--version"}, exit_success, "zemconv (ZEM desk suite) 1.0.0\n", ""},
      {{"convert"}, exit_failure, "", "zemconv: unknown command: convert" + hint},
      {{"export", "pdf"}, exit_failure, "", "zemconv: unknown export" + hint},
      {{"export", "csv", "--format", "excel"},
       exit_failure,
       "",
       "zemconv: unknown layout excel, not zem, abook, abook-all, google or outlook" + hint},
      {{"export", "csv", "--colour"}, exit_failure, "", "zemconv: unknown option --colour" + hint},
      {{"export", "done", "csv", "1991"},
       exit_failure,
       "",
       "zemconv: the year must be two digits: 1991" + hint},
      {{"import", "csv"},
       exit_failure,
       "",
       "zemconv: import needs a format (vcard, csv or ical) and a file" + hint},
      {{"import", "ldif", "x.ldif"},
       exit_failure,
       "",
       "zemconv: import needs a format (vcard, csv or ical) and a file" + hint},
      {{"import", "vcard", "--columns", "a", "x.vcf"},
       exit_failure,
       "",
       "zemconv: unknown option --columns" + hint},
      {{"import", "csv", "--encoding", "latin9", "x.csv"},
       exit_failure,
       "",
       "zemconv: unknown encoding latin9, not cp1252 or utf-8" + hint},
      {{"import", "csv", "missing.csv"},
       exit_failure,
       "",
       "zemconv: cannot read missing.csv: No such file or directory\n"},
      {{"import", "csv", "folder"},
       exit_failure,
       "",
       "zemconv: cannot read folder: Is a directory\n"},
      {{"import", "vcard", "huge.csv"},
       exit_failure,
       "",
       "zemconv: cannot read huge.csv: it is larger than 64 MB, more than any address book "
       "holds\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args.back());
    const testing::ConvRun run = zemconv(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(run.out.starts_with(c.out_begins)) << run.out;
    if (c.out_begins.empty()) {
      EXPECT_EQ(run.out, "");
    }
  }
}

// A device such as /dev/zero has no useful size to check beforehand and never reports an end. The
// limit must therefore also hold while reading, or the import would go on until memory ran out.
TEST_F(PadExport, AFileWithoutEndIsReadNoFurtherThanTheLimit) {
  const testing::ConvRun run = zemconv({"import", "vcard", "/dev/zero"});
  EXPECT_EQ(run.status, exit_failure);
  EXPECT_EQ(run.err,
            "zemconv: cannot read /dev/zero: it is larger than 64 MB, more than any address book "
            "holds\n");
}

}  // namespace
}  // namespace conv
