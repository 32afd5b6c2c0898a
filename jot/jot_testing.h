// Fixtures for the scratch pad's screen tests: task records built field by field and a run of the
// program in a test session.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "console/testing/records.h"
#include "console/testing/session.h"
#include "desk_files/desk_testing.h"
#include "jot/jot.h"

namespace jot::testing {

using console::testing::padded;

using desk::testing::a_task;
using desk::testing::blank_task;
using desk::testing::done_record;
using desk::testing::task_file_of;
using desk::testing::TaskFixture;

// The colours of the scratch pad's screens: the frame, the menu bar and its highlight, the boxes
// of the prompts, the lists and prompts.
inline const console::testing::Legend jot_colours = {
    {'f', console::testing::colour(15, 1)}, {'g', console::testing::colour(2, 0)},
    {'h', console::testing::colour(0, 7)},  {'b', console::testing::colour(0, 3)},
    {'w', console::testing::colour(15, 0)}, {'c', console::testing::colour(3, 0)},
};

// Rows 1-4 as the start-up draws them on the sessions' date, 03-05-1991.
inline constexpr std::string_view frame_rows = R"(
{f:╔══════════════════════════════════════════════════════════════════════════════╗}|
{f:║SCRATCH PAD           USE FOR MEETINGS AND STAFF ASSIGNMENTS        03-05-1991║}|
{f:║ [<-][->] MOVE   [ENTER] SELECT  [ESC] FOR CALENDAR                           ║}|
{f:╚══════════════════════════════════════════════════════════════════════════════╝}|
)";

// Row 5 with EXIT highlighted, as the menu waits after start-up and after every return.
inline constexpr std::string_view menu_row_exit = R"(
{h:   EXIT    }{g:  DISPLAY      ADD     LATE LIST    ERASE      PRINT     SUBTRACT    }|
)";

// Rows 5-24 as the menu waits after a return or a restart: the bar and nothing below it.
inline constexpr std::string_view menu_waiting = R"(
{h:   EXIT    }{g:  DISPLAY      ADD     LATE LIST    ERASE      PRINT     SUBTRACT    }|
|*19
)";

inline console::testing::RunResult run_jot(console::testing::Session& session,
                                           const console::testing::Keys& keys) {
  return session.run("ZEMJOT", jot::run, keys);
}

}  // namespace jot::testing
