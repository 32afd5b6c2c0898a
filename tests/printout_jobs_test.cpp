// The printouts of the three programs, each one job of a print command: the command has taken the
// whole printout and ended before the program waits for the next key, and a command that fails
// ends the program at the end of that printout.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "adrs/adrs_testing.h"
#include "console/error.h"
#include "console/keys.h"
#include "jot/jot_testing.h"
#include "zem/zem_testing.h"

namespace {

using console::testing::Keys;
using console::testing::RunResult;
using console::testing::Session;

void put_tasks(Session& s) {
  s.put_file("ZEM-TODO.FIL",
             desk::testing::task_file_of({desk::testing::a_task("JS", "ORDER PAPER", "031591"),
                                          desk::testing::a_task("MK", "BOOK THE ROOM")}));
}

void put_done_tasks(Session& s) {
  s.put_file("ZEMDON91.FIL", desk::testing::done_record("JS", "ORDER PAPER", "03-01-1991") +
                                 desk::testing::done_record("MK", "BOOK THE ROOM", "03-04-1991"));
}

void put_people(Session& s) {
  desk::testing::PersonFixture anna = desk::testing::a_person("ANNA", "WEBER");
  anna.work_phone = "5551234";
  adrs::testing::put_book(s, {anna, desk::testing::a_person("CARL", "ADLER")}, {2, 1});
}

void put_appointments(Session& s) {
  s.put_file("ZEMEVT91.FIL",
             zem::testing::event("03051230LUNCH WITH KH") + zem::testing::event("03200900DENTIST"));
}

struct Printout {
  const char* name;
  const char* module;
  void (*program)();
  void (*put_files)(Session&);
  Keys keys;  // from the start to the first wait for a key after the printout
};

const Printout printouts[] = {
    {"scratch pad", "ZEMJOT", jot::run, put_tasks, {"P", "1\r", "\r"}},
    {"done-file", "ZEMJOT", jot::run, put_done_tasks, {"P", "3\r", "\r"}},
    {"address listing",
     "ZEMADRS",
     adrs::run,
     put_people,
     {std::string(console::key::f4), "\r", "\r"}},
    {"month agenda", "ZEM", zem::run, put_appointments, {"P"}},
};

// ZEM_PRINTER for the runs of one test.
class PrinterSetting {
 public:
  explicit PrinterSetting(const char* setting) { ::setenv("ZEM_PRINTER", setting, 1); }
  ~PrinterSetting() { ::unsetenv("ZEM_PRINTER"); }
  PrinterSetting(const PrinterSetting&) = delete;
  PrinterSetting& operator=(const PrinterSetting&) = delete;
};

// The printout as the file LPT1.PRN gets it.
std::string printed_to_the_file(const Printout& printout) {
  Session s;
  printout.put_files(s);
  s.run(printout.module, printout.program, printout.keys);
  return s.printer();
}

TEST(PrintoutJobs, ThePrintCommandHasEndedWhenTheProgramWaitsForTheNextKey) {
  for (const Printout& printout : printouts) {
    const std::string expected = printed_to_the_file(printout);
    ASSERT_NE(expected, "") << printout.name;
    Session s;
    printout.put_files(s);
    const PrinterSetting command("|cat > JOB.PRN; echo SENT >> JOB.PRN");
    std::string job_at_the_wait;
    // The key script runs out at that wait; leaving afterwards would end the command anyway.
    const auto until_the_wait = [&] {
      try {
        printout.program();
      } catch (const console::ProgramEnd&) {
        job_at_the_wait = s.file("JOB.PRN");
        throw;
      }
    };
    const RunResult r = s.run(printout.module, until_the_wait, printout.keys);
    EXPECT_TRUE(r.script_ended) << printout.name;
    EXPECT_BYTES(job_at_the_wait, expected + "SENT\n") << printout.name;
  }
}

TEST(PrintoutJobs, AFailingCommandEndsTheProgramAtTheEndOfThePrintout) {
  const char* const setting = "|cat > /dev/null; echo OUT OF PAPER >&2; exit 3";
  for (const Printout& printout : printouts) {
    Session s;
    printout.put_files(s);
    const PrinterSetting command(setting);
    Keys keys = printout.keys;
    keys.push_back("\r");  // never read: the program ends before it waits for a key
    const RunResult r = s.run(printout.module, printout.program, keys);
    EXPECT_EQ(r.status, 1) << printout.name;
    EXPECT_FALSE(r.script_ended) << printout.name;
    EXPECT_TRUE(
        r.error_line.starts_with(std::string("Device I/O error in module ") + printout.module))
        << printout.name << ": " << r.error_line;
    const std::vector<std::string> explanations = {
        std::string("The printer command \"") + (setting + 1) + "\" ended with exit status 3.",
        "OUT OF PAPER"};
    EXPECT_EQ(r.explanations, explanations) << printout.name;
  }
}

}  // namespace
