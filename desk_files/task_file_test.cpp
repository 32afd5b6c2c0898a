// The task file's shared rules: date numbers, the sort-code match, the record count, the free slot
// and the blank record.
#include "desk_files/task_file.h"

#include <gtest/gtest.h>

#include "console/record_file.h"
#include "console/testing/session.h"
#include "desk_files/desk_testing.h"

namespace desk {
namespace {

using console::testing::LayerFixture;
using testing::a_task;
using testing::task_file_of;
using testing::TaskFixture;

TEST(TaskFile, DateNumbers) {
  struct Case {
    const char* name;
    float value;
    float expected;
  };
  const Case cases[] = {
      {"12-25-1990", date_number(12, 25, 90), 1225},
      {"01-02-1991", date_number(1, 2, 91), 10102},
      {"12-31-1999", date_number(12, 31, 99), 91231},
      {"01-01-2000", date_number(1, 1, 0), -899899},
      {"today 1991", today_number_of("03-05-1991"), 10305},
      {"today 2000", today_number_of("01-01-2000"), -899899},
      {"typed 122590", due_number_of("122590"), 1225},
      {"typed 010291", due_number_of("010291"), 10102},
      {"typed month not a number", due_number_of("AB1290"), 12},
      {"typed short", due_number_of("1"), -889900},
      {"typed empty", due_number_of(""), -900000},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
}

TEST(TaskFile, SortCodeMatchesTheFrontOfTheInitialsByteForByte) {
  struct Case {
    const char* filter;
    bool matches;
  };
  const Case cases[] = {
      {"", true},    {"J", true},  {"JS", true},         {"JS  ", true},         {"js", false},
      {"JB", false}, {"S", false}, {"JS        ", true}, {"JS         ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matches_sort_code("JS        ", c.filter), c.matches) << '"' << c.filter << '"';
  }
}

class TaskFileOnDisk : public LayerFixture {};

TEST_F(TaskFileOnDisk, CountsWholeRecordsAndFindsTheFirstFreeSlot) {
  struct Case {
    const char* name;
    std::string bytes;
    std::int64_t count;
    std::int64_t free_slot;
  };
  std::string zero_record(128, '\0');
  std::string three_blanks_task = a_task("AB", "X").bytes();
  three_blanks_task.replace(10, 4, "   X");
  const Case cases[] = {
      {"empty", "", 0, 1},
      {"short of one record", std::string(127, ' '), 0, 1},
      {"zero bytes are not a free slot", zero_record + std::string(44, 'Z'), 1, 2},
      {"task beginning with three blanks", task_file_of({a_task("A", "ONE")}) + three_blanks_task,
       2, 2},
      {"task beginning with two blanks", task_file_of({a_task("A", "ONE"), a_task("AB", "  X")}), 2,
       3},
      {"blank record first", task_file_of({TaskFixture{}, a_task("A", "ONE")}), 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put_file("ZEM-TODO.FIL", c.bytes);
    open_task_file();
    EXPECT_EQ(task_count(), c.count);
    EXPECT_EQ(find_free_slot(), c.free_slot);
    console::close_all();
  }
}

TEST_F(TaskFileOnDisk, BlankTaskOverwritesOnlyItsRecord) {
  put_file("ZEM-TODO.FIL", task_file_of({a_task("A", "ONE"), a_task("B", "TWO", "010191", " 10101"),
                                         a_task("C", "THREE")}));
  open_task_file();
  console::read_record(task_file_number, 2);
  write_blank_task(2);
  console::close_all();
  EXPECT_BYTES(file("ZEM-TODO.FIL"),
               task_file_of({a_task("A", "ONE"), TaskFixture{}, a_task("C", "THREE")}));
}

}  // namespace
}  // namespace desk
