// The record lengths of the desk's files as every stored file has them. Each layout table is the
// one place a field's width is stated; a change to one that changes a file's record length makes
// the files already on the desks unreadable, and shows here.
#include <gtest/gtest.h>

#include "desk_files/address_files.h"
#include "desk_files/done_file.h"
#include "desk_files/events.h"
#include "desk_files/task_file.h"

namespace desk {
namespace {

TEST(RecordLayouts, EachFileKeepsTheRecordLengthOfTheStoredFiles) {
  const struct Case {
    const char* record;
    int length;
    int stored;
  } cases[] = {
      {"task_record", task_layout.length(), 128},  {"done_record", done_layout.length(), 92},
      {"event record", event_layout.length(), 35}, {"address_record", address_layout.length(), 201},
      {"index_entry", index_layout.length(), 10},  {"comment_record", comment_layout.length(), 185},
  };
  for (const Case& c : cases) EXPECT_EQ(c.length, c.stored) << c.record;
  EXPECT_EQ(name_key_length, 20) << "the name order of every stored index";
}

}  // namespace
}  // namespace desk
