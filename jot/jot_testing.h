// Fixtures for the scratch pad's screen tests: task records built field by field and a run of the
// program in a test session.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "console/testing/records.h"
#include "console/testing/session.h"
#include "jot/done_file.h"
#include "jot/jot.h"
#include "jot/task_file.h"

namespace jot::testing {

using console::testing::padded;

// One task record as the scratch pad writes it.
struct TaskFixture {
  std::string initials;
  std::string task;
  std::string date;           // MMDDYY or empty
  std::string due_number;     // as stored, e.g. " 1225"; empty = six spaces
  std::string delete_mark;    // "Y " or empty
  std::string subtract_mark;  // "Y " or empty

  std::string bytes() const {
    return console::testing::record_of(task_layout, {{jot::initials, initials},
                                                     {jot::task, task},
                                                     {jot::date, date},
                                                     {jot::delete_mark, delete_mark},
                                                     {jot::subtract_mark, subtract_mark},
                                                     {jot::due_number, due_number}});
  }
};

// A task with the given fields; the marks blank.
inline TaskFixture a_task(std::string initials, std::string task, std::string date = "",
                          std::string due_number = "") {
  TaskFixture fixture;
  fixture.initials = std::move(initials);
  fixture.task = std::move(task);
  fixture.date = std::move(date);
  fixture.due_number = std::move(due_number);
  return fixture;
}

inline std::string blank_task() {
  return console::testing::blank_record(task_layout);
}

// A done record as SUBTRACT appends it: the task's initials and text, the date of the move.
inline std::string done_record(std::string_view initials, std::string_view task,
                               std::string_view done_date) {
  return console::testing::record_of(
      done_layout, {{done_initials, initials}, {done_task, task}, {jot::done_date, done_date}});
}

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

// The task file as a run of records.
inline std::string task_file_of(std::initializer_list<TaskFixture> tasks) {
  std::string bytes;
  for (const TaskFixture& t : tasks) bytes += t.bytes();
  return bytes;
}

inline console::testing::RunResult run_jot(console::testing::Session& session,
                                           const console::testing::Keys& keys) {
  return session.run("ZEMJOT", jot::run, keys);
}

}  // namespace jot::testing
