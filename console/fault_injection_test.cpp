// Failures of the system made by the fault hook: a full disk, read, write and sync errors, refused
// access when opening, a printer that cannot be opened or fails in the middle of a report. Each
// must give its message and leave what was written before it intact, on its own and through a
// whole program run.
#include "console/fault_injection.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/error.h"
#include "console/printer.h"
#include "console/record_file.h"
#include "console/testing/session.h"

namespace console {
namespace {

using testing::code;
using testing::error_of;
using testing::no_error;

// Fails the calls of the listed kinds with the error.
FaultHook fail_each(std::vector<SystemCall> calls, int error) {
  // The list is captured by copy, because the hook is called long after this function has
  // returned.
  return [calls, error](SystemCall call, std::string_view) {
    for (SystemCall failing : calls) {
      if (call == failing) return error;
    }
    return 0;
  };
}

// Fails only the first call of the kind, as an interrupted call that succeeds when made again.
FaultHook interrupt_once(SystemCall call) {
  // The flag lives inside the hook and is copied with it. A hook kept unused in a table therefore
  // gives an unspent copy each time it is installed.
  return [call, done = false](SystemCall made, std::string_view) mutable {
    if (made != call || done) return 0;
    done = true;
    return EINTR;
  };
}

// The hook, with every mapping of a file refused besides, so that records are read through the
// read calls that the hook fails.
FaultHook unmapped(FaultHook hook) {
  return [hook](SystemCall call, std::string_view target) {
    // With a mapping in place records would be read without read calls, and the wrapped hook would
    // never get to fail one.
    return call == SystemCall::map ? ENODEV : hook(call, target);
  };
}

FaultHook fail_reads(int error) {
  return unmapped(fail_calls(SystemCall::read, error));
}

// Eight characters, to match the record length with which these tests open DATA.FIL.
std::string record(char c) {
  return std::string(8, c);
}

// One character short of the width of 100 set by the fixture. A hundred such lines with CR and LF
// make 10100 bytes, enough for the three or more blocks on which the printer cases count.
const std::string report_line(99, 'r');

// The layer in a temporary directory with the printer on LPT1.PRN at the programs' width; every
// hook is removed again at the end.
class FaultTest : public testing::LayerFixture {
 protected:
  FaultTest() {
    // The text is copied, since the pointer from getenv need not stay valid once the variable is
    // removed.
    if (const char* setting = std::getenv("ZEM_PRINTER")) saved_setting_ = setting;
    ::unsetenv("ZEM_PRINTER");
    set_printer_line_width(100);
  }
  ~FaultTest() override {
    // Removed first, so that closing the printer below reaches the system and not a fault left
    // behind by a failed test.
    set_fault_hook(nullptr);
    // A destructor is noexcept by default, so an Error escaping from it would end the whole test
    // process.
    try {
      close_printer();
    } catch (const Error&) {
    }
    set_printer_line_width(255);
    // Only a variable that was set is put back; an unset one stays unset.
    if (saved_setting_) ::setenv("ZEM_PRINTER", saved_setting_->c_str(), 1);
  }
  // DATA.FIL open under number 1 with records of 8 bytes, of which "AAAAAAAA" and "BBBBBBBB"
  // are written.
  void open_data_with_two_records() {
    open_record_file("DATA.FIL", 1, 8);
    declare_fields(1, {8});
    for (int r = 1; r <= 2; ++r) {
      // The letter follows the record number: 'A' for record 1 and 'B' for record 2.
      set_field(1, 0, record(static_cast<char>('A' + r - 1)));
      write_record(1, r);
    }
  }

 private:
  std::optional<std::string> saved_setting_;
};

TEST_F(FaultTest, RecordCallsFailAsTheSystemMakesThem) {
  // file_after is the content once the file is closed, which shows whether a failed call damaged
  // the records before it.
  struct Case {
    const char* name;
    FaultHook hook;
    std::function<void()> call;
    int expected;
    std::string file_after;
  };
  // Record 3 lies just past the two existing ones, so success gives 24 bytes and a failed write
  // must leave 16.
  const auto write_third = [] {
    set_field(1, 0, record('C'));
    write_record(1, 3);
  };
  const auto read_first = [] { read_record(1, 1); };
  const auto flush = [] { flush_to_disk(1); };
  const std::string two = record('A') + record('B');
  // No space, a used-up quota and a file too large all give "Disk full", and other write errors
  // give "Path/File access error". An interrupted call is made again, and a sync refused with
  // EINVAL counts as done.
  const Case cases[] = {
      {"full disk", fail_calls(SystemCall::write, ENOSPC), write_third, code(ErrorCode::disk_full),
       two},
      {"quota used up", fail_calls(SystemCall::write, EDQUOT), write_third,
       code(ErrorCode::disk_full), two},
      {"file too large", fail_calls(SystemCall::write, EFBIG), write_third,
       code(ErrorCode::disk_full), two},
      {"write error", fail_calls(SystemCall::write, EIO), write_third,
       code(ErrorCode::path_file_access_error), two},
      {"interrupted write", interrupt_once(SystemCall::write), write_third, no_error,
       two + record('C')},
      {"read error", fail_reads(EIO), read_first, code(ErrorCode::path_file_access_error), two},
      {"interrupted read", unmapped(interrupt_once(SystemCall::read)), read_first, no_error, two},
      {"sync on a full disk", fail_calls(SystemCall::sync, ENOSPC), flush,
       code(ErrorCode::disk_full), two},
      {"sync error", fail_calls(SystemCall::sync, EIO), flush,
       code(ErrorCode::path_file_access_error), two},
      {"medium without a cache", fail_calls(SystemCall::sync, EINVAL), flush, no_error, two},
      {"another file's writes fail", fail_calls(SystemCall::write, ENOSPC, 0, "OTHER.FIL"),
       write_third, no_error, two + record('C')},
  };
  for (const Case& c : cases) {
    // Runs before the hook is installed, so the two writes that set up the file cannot use up or
    // trigger the fault.
    open_data_with_two_records();
    {
      // Installing a copy leaves the table's hook unchanged; the inner block removes it before the
      // file is closed and checked.
      ScopedFaultHook fault(c.hook);
      EXPECT_EQ(error_of(c.call), c.expected) << c.name;
    }
    close_all();
    EXPECT_BYTES(file("DATA.FIL"), c.file_after) << c.name;
    // Each case starts without the file, so a third record written by one case cannot show up in
    // the next.
    std::filesystem::remove(dir() / "DATA.FIL");
  }
}

TEST_F(FaultTest, ReadAfterAFailedReadSeesTheFileAgain) {
  open_data_with_two_records();
  {
    ScopedFaultHook fault(fail_reads(EIO));
    EXPECT_EQ(error_of([] { read_record(1, 2); }), code(ErrorCode::path_file_access_error));
  }
  // The failed read must not leave the read-ahead window marked as filled, or this call would
  // deliver stale bytes instead of record 2.
  read_record(1, 2);
  EXPECT_EQ(record_buffer(1), record('B'));
}

TEST_F(FaultTest, RefusedOpensFallBackToTheAccessLeft) {
  // The read and write expectations count only when the open succeeds; in the cases where it fails
  // they are not looked at.
  struct Case {
    const char* name;
    std::vector<SystemCall> refused;
    int error;
    int open_expected;
    int read_expected;
    int write_expected;
  } cases[] = {
      {"read-write refused: write-only",
       {SystemCall::open_read_write},
       EACCES,
       no_error,
       code(ErrorCode::path_file_access_error),
       no_error},
      {"read-write and write-only refused: read-only",
       {SystemCall::open_read_write, SystemCall::open_write_only},
       EACCES,
       no_error,
       no_error,
       code(ErrorCode::path_file_access_error)},
      {"a read-only medium",
       {SystemCall::open_read_write, SystemCall::open_write_only},
       EROFS,
       no_error,
       no_error,
       code(ErrorCode::path_file_access_error)},
      {"every access refused",
       {SystemCall::open_read_write, SystemCall::open_write_only, SystemCall::open_read_only},
       EACCES,
       code(ErrorCode::path_file_access_error),
       no_error,
       no_error},
      {"no free handle",
       {SystemCall::open_read_write},
       EMFILE,
       code(ErrorCode::too_many_files),
       no_error,
       no_error},
  };
  for (const Case& c : cases) {
    // The file exists before any open is refused, so a fallback that does not create files can
    // still succeed.
    put_file("DATA.FIL", record('A'));
    // EACCES and EROFS lead on to the next kind of access, whereas EMFILE ends the attempt at once
    // with "Too many files". The hook stays installed for the reads and writes but fails only
    // opens.
    ScopedFaultHook refusal(fail_each(c.refused, c.error));
    EXPECT_EQ(error_of([] { open_record_file("DATA.FIL", 1, 8); }), c.open_expected) << c.name;
    std::string expected_file = record('A');
    if (file_open(1)) {
      declare_fields(1, {8});
      EXPECT_EQ(error_of([] { read_record(1, 1); }), c.read_expected) << c.name;
      // After a failed read the buffer is not compared, since no content is promised for it.
      if (c.read_expected == no_error) {
        EXPECT_EQ(record_buffer(1), record('A')) << c.name;
      }
      // Comes after the buffer check because it overwrites the same record buffer.
      set_field(1, 0, record('Z'));
      EXPECT_EQ(error_of([] { write_record(1, 2); }), c.write_expected) << c.name;
      // The write goes to record 2, directly behind the one record there, so the file grows from 8
      // to 16 bytes.
      if (c.write_expected == no_error) expected_file += record('Z');
    }
    close_all();
    EXPECT_BYTES(file("DATA.FIL"), expected_file) << c.name;
  }
  // DATA.FIL still exists from the last case, so "File not found" can come only from the injected
  // ENOENT.
  ScopedFaultHook missing(fail_calls(SystemCall::open_read_only, ENOENT));
  EXPECT_EQ(error_of([] { open_for_reading("DATA.FIL", 2); }), code(ErrorCode::file_not_found));
}

TEST_F(FaultTest, PrinterFailures) {
  std::string report;
  for (int line = 0; line < 100; ++line) report += report_line + "\r\n";
  // The last argument of fail_calls is the number of blocks let through: 1 fails the second block
  // and 2 the third. ENOSPC from the printer gives "Device I/O error", not "Disk full".
  struct Case {
    const char* name;
    FaultHook hook;
    int expected;
  } cases[] = {
      {"printer cannot be opened", fail_calls(SystemCall::printer_open, EACCES),
       code(ErrorCode::device_fault)},
      {"printer fails mid-report", fail_calls(SystemCall::printer_write, EIO, 1),
       code(ErrorCode::device_io_error)},
      {"printer fails on the last block", fail_calls(SystemCall::printer_write, ENOSPC, 2),
       code(ErrorCode::device_io_error)},
      {"interrupted printer write", interrupt_once(SystemCall::printer_write), no_error},
  };
  for (const Case& c : cases) {
    {
      ScopedFaultHook fault(c.hook);
      EXPECT_EQ(error_of([] {
                  for (int line = 0; line < 100; ++line) printer_text(report_line, newline);
                  // The close belongs to the checked call, because the last part of the report may
                  // go out only here.
                  close_printer();
                }),
                c.expected)
          << c.name;
    }
    // After a failure the channel must not try the unsent bytes again, so a second close has
    // nothing left to raise.
    EXPECT_NO_THROW(close_printer()) << c.name << ": the channel is closed";
    const std::string printed = file("LPT1.PRN");
    if (c.expected == no_error) {
      EXPECT_BYTES(printed, report) << c.name;
    } else if (c.expected == code(ErrorCode::device_io_error)) {
      EXPECT_FALSE(printed.empty()) << c.name << ": the blocks sent before";
      // What was printed must be a true beginning of the report: shorter than the whole, but with
      // no byte missing or repeated.
      EXPECT_LT(printed.size(), report.size()) << c.name;
      EXPECT_BYTES(printed, report.substr(0, printed.size())) << c.name;
    } else {
      // The open was refused before it reached the system, so not even an empty file may appear.
      EXPECT_FALSE(std::filesystem::exists(dir() / "LPT1.PRN")) << c.name;
    }
    std::filesystem::remove(dir() / "LPT1.PRN");
  }
}

TEST(FaultSession, TheErrorEndingNamesTheFaultAndKeepsTheRecordsBefore) {
  // records_kept is the number of leading records that must be in the file afterwards. Letting
  // three writes through fails the fourth, which leaves records 1 to 3, or 24 bytes.
  struct Case {
    const char* name;
    FaultHook hook;
    std::string message;
    int records_kept;
  } cases[] = {
      {"full disk on the fourth record", fail_calls(SystemCall::write, ENOSPC, 3, "DATA.FIL"),
       "Disk full", 3},
      {"read error after the writes", fail_reads(EIO), "Path/File access error", 4},
      {"printer fails during the report", fail_calls(SystemCall::printer_write, EIO, 1),
       "Device I/O error", 4},
  };
  const auto body = [] {
    open_record_file("DATA.FIL", 1, 8);
    declare_fields(1, {8});
    for (int r = 1; r <= 4; ++r) {
      set_field(1, 0, record(static_cast<char>('0' + r)));
      write_record(1, r);
    }
    // Placed between the writes and the report, so a read error finds four records written and a
    // printer error comes after all file work.
    read_record(1, 1);
    for (int line = 0; line < 100; ++line) printer_text(report_line, newline);
  };
  for (const Case& c : cases) {
    testing::Session session;
    testing::RunResult result;
    {
      ScopedFaultHook fault(c.hook);
      result = session.run("ZEMTEST", body, {});
    }
    EXPECT_EQ(result.status, 1) << c.name;
    // rfind from position 0 tests the beginning only. The address is left open because it changes
    // with the source line that raised the error.
    EXPECT_EQ(result.error_line.rfind(c.message + " in module ZEMTEST  at address ", 0), 0u)
        << c.name << ": " << result.error_line;
    std::string kept;
    // Builds "11111111", "22222222" and so on, the same bytes the body writes for each record.
    for (int r = 1; r <= c.records_kept; ++r) kept += record(static_cast<char>('0' + r));
    EXPECT_BYTES(session.file("DATA.FIL"), kept) << c.name;
  }
}

}  // namespace
}  // namespace console
