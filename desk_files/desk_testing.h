// Fixtures for the tests of the desk's files and of the programs on them: records of every file
// built field by field from its layout.
#pragma once

#include <string>
#include <string_view>

#include "console/testing/records.h"
#include "desk_files/events.h"

namespace desk::testing {

using console::testing::padded;

// An event record from its front ("MMDD", "HHMM" or four spaces, the text), padded to its
// length.
inline std::string event(std::string_view front) {
  std::string record(front);
  record.resize(event_record_length, ' ');
  return record;
}
// A free event record: spaces in every field.
inline std::string free_event() {
  return console::testing::blank_record(event_layout);
}

}  // namespace desk::testing
