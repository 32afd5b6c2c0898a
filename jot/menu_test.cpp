// The scratch pad's start-up screen and its menu bar: highlight moves, letters, Enter and Esc.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/keys.h"
#include "jot/jot_testing.h"

namespace jot {
namespace {

using console::testing::Keys;
using console::testing::Session;
using testing::frame_rows;
using testing::jot_colours;
using testing::menu_row_exit;
using testing::run_jot;

// Held as std::string so that they can stand in a Keys list beside plain letters such as "A" or
// "\r".
const std::string right(console::key::right);
const std::string left(console::key::left);

TEST(Menu, StartUpDrawsFrameAndBarAndOpensBothFiles) {
  Session s;
  const std::string existing = testing::a_task("JS", "ORDER PAPER", "031591", " 10315").bytes();
  s.put_file("ZEM-TODO.FIL", existing);
  // An empty key list ends the run while the menu still waits for its first key, so the checks
  // below see the untouched start-up state.
  const auto r = run_jot(s, {});
  EXPECT_TRUE(r.script_ended);
  EXPECT_ROWS(r.screen, 1, frame_rows, jot_colours);
  EXPECT_ROWS(r.screen, 5, menu_row_exit, jot_colours);
  // Twenty empty rows from row 6 reach row 25, the bottom of the screen. No colours are given
  // here, so the last corner's colour is checked separately.
  EXPECT_ROWS(r.screen, 6, "|*20");
  EXPECT_EQ(r.screen.at(25, 80).attr, console::testing::colour(2, 0));
  EXPECT_FALSE(console::num_lock_state());
  // Opening an existing task file must leave its bytes as they were.
  EXPECT_BYTES(s.file("ZEM-TODO.FIL"), existing);
  EXPECT_TRUE(s.has_file("ZEMEVT91.FIL"));
  EXPECT_EQ(s.file("ZEMEVT91.FIL"), "");
}

TEST(Menu, MissingTaskFileIsCreatedEmptyAndTheYearNamesTheEventsFile) {
  Session s;
  // A year ending in 00 shows that both digits are kept in the file name: ZEMEVT00, not ZEMEVT0.
  s.set_date(2000, 1, 1);
  const auto r = run_jot(s, {});
  EXPECT_ROWS(r.screen, 2, R"(
{f:║SCRATCH PAD           USE FOR MEETINGS AND STAFF ASSIGNMENTS        01-01-2000║}|
)",
              jot_colours);
  EXPECT_TRUE(s.has_file("ZEM-TODO.FIL"));
  EXPECT_EQ(s.file("ZEM-TODO.FIL"), "");
  EXPECT_TRUE(s.has_file("ZEMEVT00.FIL"));
}

TEST(Menu, ArrowsMoveTheOneHighlightAndWrapAround) {
  struct Case {
    const char* name;
    Keys keys;
    const char* row5;
  };
  // The positions count from EXIT as 0 to SUBTRACT as 6. Six rights give 6 and a seventh gives 0;
  // one left from 0 gives 6, and two give 5, PRINT. Small letters belong to the ignored keys,
  // although a capital starts a function.
  const Case cases[] = {
      {"right once",
       {right},
       "{g:   EXIT    }{h:  DISPLAY  }{g:    ADD     LATE LIST    ERASE      PRINT     SUBTRACT    "
       "}|"},
      {"right to SUBTRACT",
       {right, right, right, right, right, right},
       "{g:   EXIT      DISPLAY      ADD     LATE LIST    ERASE      PRINT   }{h:  SUBTRACT }{g:   "
       "}|"},
      {"right on SUBTRACT wraps to EXIT",
       {right, right, right, right, right, right, right},
       "{h:   EXIT    }{g:  DISPLAY      ADD     LATE LIST    ERASE      PRINT     SUBTRACT    }|"},
      {"left on EXIT wraps to SUBTRACT",
       {left},
       "{g:   EXIT      DISPLAY      ADD     LATE LIST    ERASE      PRINT   }{h:  SUBTRACT }{g:   "
       "}|"},
      {"left then right",
       {left, right},
       "{h:   EXIT    }{g:  DISPLAY      ADD     LATE LIST    ERASE      PRINT     SUBTRACT    }|"},
      {"two right one left",
       {right, right, right, left},
       "{g:   EXIT      DISPLAY  }{h:    ADD    }{g: LATE LIST    ERASE      PRINT     SUBTRACT    "
       "}|"},
      {"left twice",
       {left, left},
       "{g:   EXIT      DISPLAY      ADD     LATE LIST    ERASE   }{h:   PRINT   }{g:  SUBTRACT    "
       "}|"},
      {"other keys ignored",
       {right, "d", "a", "x", "1", " ", std::string(console::key::f1),
        std::string(console::key::up), std::string(console::key::page_down)},
       "{g:   EXIT    }{h:  DISPLAY  }{g:    ADD     LATE LIST    ERASE      PRINT     SUBTRACT    "
       "}|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new session puts the highlight back on EXIT, so no case depends on the one before it.
    Session s;
    const auto r = run_jot(s, c.keys);
    EXPECT_TRUE(r.script_ended);
    EXPECT_ROWS(r.screen, 5, c.row5, jot_colours);
    // Rows 6 to 23 stay empty, which shows that no key started a function.
    EXPECT_ROWS(r.screen, 6, "|*18");
    EXPECT_FALSE(console::num_lock_state());
  }
}

TEST(Menu, EscAndEnterOnExitLeaveToTheCalendarWithNumLockOn) {
  // Esc leaves from wherever the highlight stands, here also from DISPLAY. Enter needs it on EXIT,
  // which the last list reaches by going left to SUBTRACT and wrapping back.
  for (const Keys& keys :
       {Keys{"\x1b"}, Keys{"\r"}, Keys{right, "\x1b"}, Keys{left, right, "\r"}}) {
    Session s;
    const auto r = run_jot(s, keys);
    EXPECT_TRUE(r.handed_over);
    // The program left by itself; it did not merely run out of keys.
    EXPECT_FALSE(r.script_ended);
    EXPECT_TRUE(console::num_lock_state());
    EXPECT_EQ(r.status, 0);
  }
}

TEST(Menu, UpperCaseLetterStartsItsFunctionAtOnceWithoutMovingTheHighlight) {
  Session s;
  // No Enter follows the letter, and the highlight is on DISPLAY while the letter belongs to ADD.
  const auto r = run_jot(s, {right, "A"});
  EXPECT_ROWS(r.screen, 5, R"(
{g:   EXIT    }{h:  DISPLAY  }{g:    ADD     LATE LIST    ERASE      PRINT     SUBTRACT    }|
|
|
{g:INITIALS:}{b:         }|
)",
              jot_colours);
  // Num Lock is off while the menu waits and goes on once a function has started.
  EXPECT_TRUE(console::num_lock_state());
}

TEST(Menu, EnterStartsTheHighlightedFunction) {
  Session s;
  const auto r = run_jot(s, {right, "\r"});
  // The first prompt of DISPLAY takes the place of the menu bar on row 5.
  EXPECT_ROWS(r.screen, 5, "                             {w:SORT CODE: }{b:          }|",
              jot_colours);
}

}  // namespace
}  // namespace jot
