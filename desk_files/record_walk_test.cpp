// The walk over a file's records in blocks: every record once, in order, with its own bytes, also
// where a walk crosses from one block into the next.
#include "desk_files/record_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/record_file.h"
#include "console/testing/session.h"

namespace desk {
namespace {

using RecordWalkTest = console::testing::LayerFixture;

// The record's number, then its length filled with a letter that changes from record to record.
std::string numbered_record(std::int64_t record, int length) {
  std::string bytes = std::to_string(record);
  bytes.resize(static_cast<std::size_t>(length), static_cast<char>('A' + record % 26));
  return bytes;
}

TEST_F(RecordWalkTest, VisitsEveryRecordOnceInOrderAcrossBlocks) {
  struct Case {
    int length;
    std::int64_t count;
  } cases[] = {
      {35, 0},    {35, 1},    {35, 1872}, {35, 1873}, {35, 3745},  // 1872 records of 35 a block
      {128, 511}, {128, 512}, {128, 513}, {201, 326}, {201, 653},  // 512 of 128, 326 of 201
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " records of " + std::to_string(c.length));
    std::string file;
    for (std::int64_t record = 1; record <= c.count; ++record) {
      file += numbered_record(record, c.length);
    }
    put_file("WALK.FIL", file);
    console::open_record_file("WALK.FIL", 1, c.length);
    std::vector<std::int64_t> visited;
    walk_records(1, c.length, c.count, [&](std::int64_t record, std::string_view bytes) {
      if (bytes != numbered_record(record, c.length)) ADD_FAILURE() << "record " << record;
      visited.push_back(record);
    });
    console::close_file(1);
    ASSERT_EQ(visited.size(), static_cast<std::size_t>(c.count));
    for (std::size_t i = 0; i < visited.size(); ++i) ASSERT_EQ(visited[i], i + 1);
  }
}

}  // namespace
}  // namespace desk
