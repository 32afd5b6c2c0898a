// Fixtures for the scratch pad's screen tests: task records built field by field and a run of the
// program in a test session.
#pragma once

#include <string>
#include <string_view>

#include "console/testing/session.h"
#include "jot/jot.h"

namespace jot::testing {

inline std::string padded(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

// One 128-byte task record as the scratch pad writes it.
struct TaskFixture {
  std::string initials;
  std::string task;
  std::string date;           // MMDDYY or empty
  std::string due_number;     // as stored, e.g. " 1225"; empty = six spaces
  std::string delete_mark;    // "Y " or empty
  std::string subtract_mark;  // "Y " or empty

  std::string bytes() const {
    return padded(initials, 10) + padded(task, 70) + padded(date, 6) + padded(delete_mark, 2) +
           padded(subtract_mark, 2) + padded(due_number, 6) + std::string(32, ' ');
  }
};

inline std::string blank_task() { return std::string(128, ' '); }

inline console::testing::RunResult run_jot(console::testing::Session& session,
                                           const console::testing::Keys& keys) {
  return session.run("ZEMJOT", jot::run, keys);
}

}  // namespace jot::testing
