// The printer channel: the fit rule and the automatic line break at the width, column counting of
// control bytes, the printer tab, the devices behind it (LPT1.PRN, a file or a command named by
// ZEM_PRINTER) with their failures, and a report ended by a termination signal.
#include "console/printer.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "console/error.h"
#include "console/lifecycle.h"
#include "console/record_file.h"
#include "console/testing/session.h"

namespace console {
namespace {

using testing::code;
using testing::error_of;
using testing::no_error;

// The channel sends this pair both for a requested newline and for the break it makes itself when
// a line is full.
const std::string crlf = "\r\n";
// A negative n would turn into a huge length in the cast, so callers pass 0 or more; 0 gives an
// empty string.
std::string run(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}

// The channel at the programs' width of 100, writing LPT1.PRN unless a test names another device.
class PrinterTest : public testing::LayerFixture {
 protected:
  // The channel is one object shared by the whole process, so the width is set anew for each test.
  // ZEM_PRINTER is removed so that a value from the caller's environment cannot redirect the
  // output.
  PrinterTest() {
    if (const char* setting = std::getenv("ZEM_PRINTER")) saved_setting_ = setting;
    ::unsetenv("ZEM_PRINTER");
    set_printer_line_width(100);
  }
  // close_printer raises when the last bytes cannot be written or the command ends badly. An
  // exception leaving a destructor would end the whole test run, so it is caught here.
  ~PrinterTest() override {
    try {
      close_printer();
    } catch (const Error&) {
    }
    // Closing the channel keeps the width, so 100 would carry over into later tests of the same
    // process.
    set_printer_line_width(255);
    if (saved_setting_)
      ::setenv("ZEM_PRINTER", saved_setting_->c_str(), 1);
    else
      ::unsetenv("ZEM_PRINTER");
  }
  // The variable is read only when the channel opens. A channel that is already open keeps its
  // device, so call this while it is closed.
  void use_printer(const std::string& setting) { ::setenv("ZEM_PRINTER", setting.c_str(), 1); }
  // Everything sent so far, the channel closed.
  std::string printed(const std::string& name = "LPT1.PRN") {
    // Up to a block of bytes may still be held in memory, and a print command may still be
    // running. Closing writes the bytes and waits for the command, so the file is complete when it
    // is read.
    close_printer();
    return file(name);
  }
  // The device file is opened for appending, so without the removal the bytes of one case would
  // stand in front of the next. The channel is closed first so that the next item creates a new
  // file. Removing a file that does not exist is no error here.
  void start_over() {
    close_printer();
    std::filesystem::remove(dir() / "LPT1.PRN");
  }

 private:
  // Empty when the variable was not set at all, which differs from a variable set to an empty
  // text.
  std::optional<std::string> saved_setting_;
};

TEST_F(PrinterTest, AnItemThatDoesNotFitStartsANewLine) {
  printer_text(run('a', 60));
  // After 60 columns 40 are left; 50 is more than 40, so the line break comes before the item.
  printer_text(run('b', 50), newline);
  EXPECT_BYTES(printed(), run('a', 60) + crlf + run('b', 50) + crlf);

  start_over();
  printer_text(run('a', 60));
  // The hundredth byte triggers the break at once and the column returns to 0, so "c" needs no
  // break of its own.
  printer_text(run('b', 40));  // fits exactly, then the line is full
  printer_text("c", newline);
  EXPECT_BYTES(printed(), run('a', 60) + run('b', 40) + crlf + "c" + crlf);
}

TEST_F(PrinterTest, ALongItemBreaksAtTheWidth) {
  // At column 0 an item is not moved, however long. It is cut where the column reaches 100, and
  // the other 20 characters follow on the next line.
  printer_text(run('x', 120), newline);
  EXPECT_BYTES(printed(), run('x', 100) + crlf + run('x', 20) + crlf);

  start_over();
  printer_text(run('y', 100), newline);  // the break at the width, then the newline
  EXPECT_BYTES(printed(), run('y', 100) + crlf + crlf);
}

TEST_F(PrinterTest, ControlBytesAndTheColumn) {
  // A bare line feed leaves the column alone, so "AB\nC" counts 3. Backspaces stop at 0. Bytes
  // from 0x80 up count as printable because the code is compared as unsigned. The empty text still
  // opens the channel and so creates the file.
  struct Case {
    std::string_view text;
    int column;
  } cases[] = {
      {"ABC\rDE", 2}, {"ABC\b", 2}, {"\b\b", 0},         {"AB\f", 2},
      {"AB\x0e", 2},  {"AB\nC", 3}, {"\x80\xC4\xFF", 3}, {"", 0},
  };
  for (const Case& c : cases) {
    start_over();
    printer_text(c.text);
    EXPECT_EQ(printer_column(), c.column) << "after " << ::testing::PrintToString(c.text);
    EXPECT_BYTES(printed(), std::string(c.text));
  }

  // The column after a carriage return decides the fit of the next item.
  start_over();
  // The carriage return puts the column back to 0, so the 50 characters follow without a line
  // break. Counted from column 90, they would not have fitted in the 10 columns left.
  printer_text(run('a', 90) + "\r");
  printer_text(run('b', 50));
  printer_text("\f", newline);
  printer_text("\x0e", newline);
  printer_text("HEADING", newline);
  EXPECT_BYTES(printed(),
               run('a', 90) + "\r" + run('b', 50) + "\f" + crlf + "\x0e" + crlf + "HEADING" + crlf);
}

TEST_F(PrinterTest, TabMovesToTheColumnWithinTheWidth) {
  // Tab 101 wraps to column (101-1) mod 100 + 1 = 1, and from column 5 that needs a newline. Tab
  // 105 wraps to 5, which is 4 spaces from the line start. Tabs below 1 count as 1. The target is
  // at most column 100, reached after 99 characters, so the spaces themselves never fill the line.
  struct Case {
    int column_before;
    int tab;
    std::string sent;
  } cases[] = {
      {0, 10, run(' ', 9)},
      {29, 27, crlf + run(' ', 26)},
      {26, 27, ""},
      {0, 0, ""},
      {0, 1, ""},
      {0, -3, ""},
      {5, 1, crlf},
      {5, 101, crlf},
      {0, 105, run(' ', 4)},
      {99, 100, ""},
      {98, 100, " "},
  };
  for (const Case& c : cases) {
    start_over();
    printer_text(run('.', c.column_before));
    printer_tab(c.tab);
    EXPECT_BYTES(printed(), run('.', c.column_before) + c.sent)
        << "tab " << c.tab << " from column " << c.column_before;
  }
}

TEST_F(PrinterTest, NumbersAreOneItem) {
  // A positive number has a leading space and each number a trailing one, so the two items join as
  // " 5 " and "-5 ".
  printer_number(5);
  printer_number(-5, newline);
  // 1234 needs more than three digits, so the text grows to five characters with a leading percent
  // sign.
  printer_formatted("###", 1234);
  printer_formatted("####", 7, newline);
  printer_text(run('a', 97));
  printer_number(12);  // " 12 " does not fit in the last 3 columns
  EXPECT_BYTES(printed(), " 5 -5 " + crlf + "%1234   7" + crlf + run('a', 97) + crlf + " 12 ");
}

TEST_F(PrinterTest, TheWidthIsKeptAnd255HasNoLimit) {
  // Both values are refused before the width is stored, so the earlier width stays in force.
  EXPECT_EQ(error_of([] { set_printer_line_width(0); }), code(ErrorCode::illegal_function_call));
  EXPECT_EQ(error_of([] { set_printer_line_width(256); }), code(ErrorCode::illegal_function_call));

  set_printer_line_width(20);
  printer_text("12345");
  close_printer();
  EXPECT_EQ(printer_column(), 0);
  printer_text(run('z', 25));  // a fresh line after the close, still 20 wide
  EXPECT_BYTES(printed(), "12345" + run('z', 20) + crlf + run('z', 5));

  start_over();
  set_printer_line_width(255);
  printer_text(run('w', 200));
  // Only 55 columns would be left of 255, yet the item is neither moved nor broken, because 255
  // switches both rules off.
  printer_text(run('v', 200));
  // The tab rule still applies without a limit: column 400 is past column 10, so a newline comes
  // first, then 9 spaces.
  printer_tab(10);
  EXPECT_BYTES(printed(), run('w', 200) + run('v', 200) + crlf + run(' ', 9));
}

TEST_F(PrinterTest, BytesAreAppendedAndFlushedOnRequest) {
  put_file("LPT1.PRN", "EARLIER" + crlf);
  printer_text("NOW", newline);
  flush_printer();
  // The file is read while the channel is still open; without the flush these few bytes would
  // still be in memory.
  EXPECT_BYTES(file("LPT1.PRN"), "EARLIER" + crlf + "NOW" + crlf);
  const std::string many = run('m', 99) + crlf;
  // 100 lines of 101 bytes make 10100 bytes, so two blocks of 4096 are written on the way and the
  // rest at the close. No byte may be lost or doubled at the block borders.
  for (int line = 0; line < 100; ++line) printer_text(run('m', 99), newline);
  std::string expected = "EARLIER" + crlf + "NOW" + crlf;
  for (int line = 0; line < 100; ++line) expected += many;
  EXPECT_BYTES(printed(), expected);
}

TEST_F(PrinterTest, ZemPrinterNamesAFile) {
  use_printer("OUT.PRN");
  printer_text("TO THE FILE", newline);
  EXPECT_BYTES(printed("OUT.PRN"), "TO THE FILE" + crlf);
  EXPECT_FALSE(std::filesystem::exists(dir() / "LPT1.PRN"));

  // The preceding printed() closed the channel, so the next item reads the variable again.
  use_printer("");  // empty: the default device
  printer_text("DEFAULT");
  EXPECT_BYTES(printed(), "DEFAULT");
}

TEST_F(PrinterTest, ZemPrinterRunsACommandLineWithTheShell) {
  // Taken before the first item, since opening the channel sets SIGPIPE to ignored.
  struct sigaction before {};
  ::sigaction(SIGPIPE, nullptr, &before);
  use_printer("|tee COPY.PRN | sh -c 'cat > \"QUOTED NAME.PRN\"'");
  std::string expected;
  for (int line = 0; line < 2000; ++line) {  // far more than a pipe holds
    printer_text(run('p', 99), newline);
    expected += run('p', 99) + crlf;
  }
  // The close ends the command's input and waits for the shell, which in turn waits for its
  // pipeline, so both copies are complete afterwards.
  close_printer();
  EXPECT_BYTES(file("COPY.PRN"), expected);
  EXPECT_BYTES(file("QUOTED NAME.PRN"), expected);

  struct sigaction after {};
  ::sigaction(SIGPIPE, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(PrinterTest, EachPrintoutIsOneJobOfThePrintCommand) {
  const std::string sent = "SENT\n";  // what the command adds when its input has ended
  use_printer("|cat >> JOBS.PRN; echo SENT >> JOBS.PRN");
  end_printout();  // nothing printed: no job
  EXPECT_FALSE(std::filesystem::exists(dir() / "JOBS.PRN"));

  printer_text("FIRST");
  end_printout();
  EXPECT_BYTES(file("JOBS.PRN"), "FIRST" + sent);
  EXPECT_EQ(printer_column(), 0) << "the next job starts a line of its own";
  printer_text(run('s', 120), newline);
  end_printout();
  EXPECT_BYTES(file("JOBS.PRN"),
               "FIRST" + sent + run('s', 100) + crlf + run('s', 20) + crlf + sent);
}

// A file gets the printouts as one stream, the line of the one before going on into the next.
TEST_F(PrinterTest, EndingAPrintoutWritesAFileAndKeepsItOpen) {
  printer_text(run('a', 60));
  end_printout();
  EXPECT_BYTES(file("LPT1.PRN"), run('a', 60));
  EXPECT_EQ(printer_column(), 60);
  printer_text(run('b', 50), newline);
  end_printout();
  EXPECT_BYTES(file("LPT1.PRN"), run('a', 60) + crlf + run('b', 50) + crlf);
}

TEST_F(PrinterTest, DeviceFailures) {
  const std::string big_report = run('r', 99);
  struct Case {
    std::string setting;
    int lines;
    ErrorCode expected;
  } cases[] = {
      {"|true", 3000, ErrorCode::device_io_error},   // the command does not read
      {"|false", 1, ErrorCode::device_io_error},     // it ends with status 1
      {"/dev/full", 1, ErrorCode::device_io_error},  // no space
      {"NODIR/OUT.PRN", 1, ErrorCode::device_fault},
      {"|cat > NODIR/OUT.PRN", 1, ErrorCode::device_io_error},
      {"|no-such-print-command", 1, ErrorCode::device_io_error},
      {"|", 1, ErrorCode::device_fault},
      {"| ", 1, ErrorCode::device_fault},
  };
  struct Finish {
    const char* name;
    void (*call)();
  } const finishes[] = {{"end_printout", end_printout}, {"close_printer", close_printer}};
  for (const Finish& finish : finishes) {
    for (const Case& c : cases) {
      use_printer(c.setting);
      EXPECT_EQ(error_of([&] {
                  for (int line = 0; line < c.lines; ++line) printer_text(big_report, newline);
                  finish.call();
                }),
                code(c.expected))
          << c.setting << ", then " << finish.name;
      EXPECT_NO_THROW(close_printer()) << "the channel is closed after " << c.setting;
    }
  }
}

TEST_F(PrinterTest, ATerminationSignalEndsTheReportAtTheNextItem) {
  // These bytes are still held in memory when the signals come; the interrupted items must not
  // disturb them.
  printer_text("BEFORE", newline);
  struct Case {
    const char* name;
    void (*item)();
  } cases[] = {
      {"text", [] { printer_text("AFTER", newline); }},
      {"number", [] { printer_number(7); }},
      {"formatted", [] { printer_formatted("###", 7); }},
      {"tab", [] { printer_tab(40); }},
  };
  for (const Case& c : cases) {
    // Each item checks for the signal before it touches the channel, so nothing of it is sent.
    request_termination(SIGTERM);
    try {
      c.item();
      ADD_FAILURE() << c.name << ": the item was sent";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 128 + SIGTERM) << c.name;
    }
    // A signal still pending at the final close would select the path that sends without waiting.
    request_termination(0);  // no signal pending any more
  }
  EXPECT_BYTES(printed(), "BEFORE" + crlf);
}

// After the ending's own line, standard error tells why the printer failed. The report is far
// longer than a pipe holds, so a command that stops reading is found out while printing.
TEST(PrinterSession, AFailedPrinterIsExplainedAfterTheErrorEnding) {
  // The shell itself keeps the pipe's read end open, so a write fails only after the whole command
  // line has finished. That is why "gave up" is already in the error output in the head case. Of
  // the seven lines in the loop case only the last five are kept.
  struct Case {
    const char* setting;
    const char* error;
    std::vector<std::string> explanations;
  } cases[] = {
      {"|cat > NODIR/OUT.PRN",
       "Device I/O error",
       {"The printer command \"cat > NODIR/OUT.PRN\" ended with exit status 2.",
        "sh: 1: cannot create NODIR/OUT.PRN: Directory nonexistent"}},
      {"|no-such-print-command",
       "Device I/O error",
       {"The printer command \"no-such-print-command\" ended with exit status 127.",
        "sh: 1: no-such-print-command: not found"}},
      {"|cat >/dev/null; echo one >&2; echo two >&2; exit 3",
       "Device I/O error",
       {"The printer command \"cat >/dev/null; echo one >&2; echo two >&2; exit 3\" ended with "
        "exit status 3.",
        "one", "two"}},
      {"|for n in 1 2 3 4 5 6 7; do echo line $n >&2; done; exit 1",
       "Device I/O error",
       {"The printer command \"for n in 1 2 3 4 5 6 7; do echo line $n >&2; done; exit 1\" ended "
        "with exit status 1.",
        "line 3", "line 4", "line 5", "line 6", "line 7"}},
      {"|head -c 10 >/dev/null; echo gave up >&2",
       "Device I/O error",
       {"The printer command \"head -c 10 >/dev/null; echo gave up >&2\" stopped reading before "
        "the end of the report.",
        "gave up"}},
      {"|cat >/dev/null; kill -KILL $$",
       "Device I/O error",
       {"The printer command \"cat >/dev/null; kill -KILL $$\" was ended by signal 9."}},
      {"NODIR/OUT.PRN",
       "Device fault",
       {"The printer file \"NODIR/OUT.PRN\" cannot be opened: No such file or directory."}},
      {"|cat >/dev/null", "", {}},
  };
  for (const Case& c : cases) {
    testing::Session session;
    ::setenv("ZEM_PRINTER", c.setting, 1);
    const testing::RunResult result = session.run("ZEMTEST",
                                                  [] {
                                                    // The body does not close the printer. A command
                                                    // that reads to the end of its input, such as the
                                                    // one with exit status 3, can fail only at the close
                                                    // after the body returns.
                                                    for (int line = 0; line < 1000; ++line)
                                                      printer_text(std::string(99, 'x'), newline);
                                                  },
                                                  {});
    ::unsetenv("ZEM_PRINTER");
    // Only the start of the line is compared, so text after the error name does not matter.
    EXPECT_EQ(result.error_line.substr(0, std::strlen(c.error)), c.error) << c.setting;
    EXPECT_EQ(result.explanations, c.explanations) << c.setting;
  }
}

TEST(PrinterSession, AHangUpDuringALongReportEndsTheProgramWithItsFilesClosed) {
  testing::Session session;
  const std::string line = run('l', 99);
  const testing::RunResult result =
      session.run("ZEMTEST",
                  [&line] {
                    open_record_file("DATA.FIL", 1, 4);
                    declare_fields(1, {4});
                    set_field(1, 0, "KEPT");
                    write_record(1, 1);
                    for (int printed_lines = 0; printed_lines < 1000; ++printed_lines) {
                      // The signal is set before item 51, which then ends the program, so exactly
                      // 50 lines are sent and the second record is never written.
                      if (printed_lines == 50)
                        request_termination(SIGHUP);  // as the signal handler does
                      printer_text(line, newline);
                    }
                    write_record(1, 2);
                  },
                  {});
  // The request outlives the session and would end the next program run in this process.
  request_termination(0);
  EXPECT_EQ(result.status, 128 + SIGHUP);
  EXPECT_EQ(result.error_line, "");
  EXPECT_FALSE(file_open(1));
  std::string fifty_lines;
  for (int n = 0; n < 50; ++n) fifty_lines += line + crlf;
  // 50 lines are 5050 bytes: one block of 4096 is written during the report, and the remaining 954
  // must still reach the printer while the program ends.
  EXPECT_BYTES(session.printer(), fifty_lines);
  EXPECT_BYTES(session.file("DATA.FIL"), "KEPT");
}

}  // namespace
}  // namespace console
