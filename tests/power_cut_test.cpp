// The changes of the address book and the scratch pad with the disk stopped at every step in turn:
// the program ending there as after a crash, or the disk then holding only what was forced onto
// it, as after a power loss. Whatever the step, the next start of the address book finds every
// person indexed exactly once, in name order, and no change left to repair, a person the index
// names always on the disk; the next start of the scratch pad finds every task in exactly one of
// the task file and the done-file, and every change the screen showed as done.
#include "console/testing/power_cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "adrs/adrs_testing.h"
#include "console/keys.h"
#include "conv/conv_testing.h"
#include "jot/jot_testing.h"

namespace adrs {
namespace {

using console::testing::Keys;
using console::testing::Session;
using testing::PersonFixture;

// COLE in record 1, a free record 2, BAKER in record 3, indexed in name order.
void put_small_book(Session& s) {
  testing::put_book(
      s, {testing::a_person("CY", "COLE"), PersonFixture{}, testing::a_person("AL", "BAKER")},
      {3, 1});
}

std::string record_of(const std::string& file, std::size_t length, std::size_t record) {
  return file.substr((record - 1) * length, length);
}

// name_key: the last name and then the first name, 20 bytes.
std::string name_key_of(const std::string& address) {
  using console::testing::field_of;
  return std::string(field_of(desk::address_layout, address, desk::last_name)) +
         std::string(field_of(desk::address_layout, address, desk::first_name));
}

// Every person of the address file (last name not blank) has exactly one index entry, the entries
// follow the name order, every other entry is empty, and no intent file is left (nor one cut
// short while it was written).
void expect_every_person_indexed_once(const Session& s) {
  const std::string addresses = s.file("ZEMADRS.FIL");
  const std::string index = s.file("ZEMSORT.FIL");
  ASSERT_EQ(addresses.size() % desk::address_record_length, 0u);
  ASSERT_EQ(index.size() % desk::index_entry_length, 0u);
  std::vector<std::pair<std::string, std::size_t>> people;
  for (std::size_t record = 1; record <= addresses.size() / desk::address_record_length; ++record) {
    const std::string address = record_of(addresses, desk::address_record_length, record);
    if (console::testing::field_of(desk::address_layout, address, desk::last_name) !=
        std::string(10, ' '))
      people.emplace_back(name_key_of(address), record);
  }
  std::sort(people.begin(), people.end());
  std::string expected;
  for (const auto& [key, record] : people)
    expected += testing::index_entry(static_cast<std::int64_t>(record));
  std::string entries;
  for (std::size_t at = 0; at < index.size(); at += desk::index_entry_length) {
    const std::string entry = index.substr(at, desk::index_entry_length);
    if (entry != testing::empty_index_entry()) entries += entry;
  }
  EXPECT_BYTES(entries, expected);
  EXPECT_FALSE(s.has_file("ZEMADRS.JNL"));
  EXPECT_FALSE(s.has_file("ZEMADRS.JNL.NEW")) << "an intent cut short while it was written";
}

// Runs the change with the disk stopped at each step, in both ways, until it runs to its end
// before the stop; after each, starts the address book (Enter at the re-indexing prompt when it
// repairs, else Enter leaves) and checks its files. The number of steps of the change.
int stop_the_disk_at_each_step(const std::function<void(Session&)>& put_files,
                               const std::function<void(Session&)>& change,
                               const std::function<void(const Session&)>& check_after = {}) {
  return console::testing::stop_the_disk_at_each_step(
      put_files, change, [&](Session& s, const console::testing::DiskStop&) {
        const auto restart = testing::run_adrs(s, {"\r"});
        EXPECT_EQ(restart.error_line, "");
        expect_every_person_indexed_once(s);
        if (check_after) check_after(s);
      });
}

Keys add_ann_adams() {
  Keys keys{std::string(console::key::f2), "ANN\r", "ADAMS\r"};
  for (int k = 0; k < 10 + 3 + 1; ++k) keys.push_back("\r");
  return keys;
}

// The free record 2 that ANN ADAMS gets still has the comment lines of someone deleted from it;
// once she is kept, none of them shows with her. (When she is not, the repair may have blanked
// them all the same.)
TEST(PowerCut, AnAdditionIsWhollyThereOrNotAtAll) {
  const std::string blank = testing::comment_record();
  const std::string old_comments = blank + testing::comment_record("DELETED PERSON'S LINE") + blank;
  const auto put_files = [&](Session& s) {
    put_small_book(s);
    s.put_file("ZEMCOMMT.FIL", old_comments);
  };
  const auto check_comments = [&](const Session& s) {
    const bool kept = record_of(s.file("ZEMADRS.FIL"), desk::address_record_length, 2)
                          .starts_with(testing::padded("ANN", 10) + testing::padded("ADAMS", 10));
    const std::string comments = s.file("ZEMCOMMT.FIL");
    if (kept || comments != old_comments) {
      EXPECT_BYTES(comments, blank + blank + blank);
    }
  };
  const int steps = stop_the_disk_at_each_step(
      put_files, [](Session& s) { testing::run_adrs(s, add_ann_adams()); }, check_comments);
  EXPECT_GT(steps, 10);
}

TEST(PowerCut, ADeletionOnTheRecordCardLeavesNobodyListedTwice) {
  const Keys delete_cole{std::string(console::key::f1), "COLE\r", "\r",
                         std::string(console::key::del), "Y\r"};
  const int steps = stop_the_disk_at_each_step(
      put_small_book, [&](Session& s) { testing::run_adrs(s, delete_cole); });
  EXPECT_GT(steps, 5);
}

TEST(PowerCut, AnImportIndexesEveryoneItStored) {
  const auto import_two = [](Session& s) {
    const auto old_dir = std::filesystem::current_path();
    std::filesystem::current_path(s.dir());
    conv::testing::write_file("in.csv", "first_name,last_name\r\nDI,DAVIS\r\nED,ABLE\r\n");
    conv::testing::zemconv({"import", "csv", "in.csv"});
    std::filesystem::current_path(old_dir);
  };
  const int steps = stop_the_disk_at_each_step(put_small_book, import_two);
  EXPECT_GT(steps, 10);
}

}  // namespace
}  // namespace adrs

namespace jot {
namespace {

using console::testing::DiskStop;
using console::testing::Keys;
using console::testing::Session;
using testing::a_task;
using testing::run_jot;
using testing::TaskFixture;

TaskFixture numbered_task(int n) {
  return a_task("JS", "TASK " + std::to_string(n), "031591", " 10315");
}

TaskFixture marked(TaskFixture fixture, int mark_field) {
  (mark_field == desk::delete_mark ? fixture.delete_mark : fixture.subtract_mark) = "Y ";
  return fixture;
}

std::string three_tasks(bool marked_as_completed) {
  std::string bytes;
  for (int n = 1; n <= 3; ++n) {
    const TaskFixture fixture = numbered_task(n);
    bytes += (marked_as_completed ? marked(fixture, desk::subtract_mark) : fixture).bytes();
  }
  return bytes;
}

const std::string earlier_done = testing::done_record("AB", "EARLIER", "01-01-1991");

// The first `moved` tasks follow the earlier record in the done-file, in order, and are blank in
// the task file; every other task is still in the task file, marked as completed or not. No
// transfer is left to finish.
void expect_each_task_in_one_file(const Session& s, std::size_t moved) {
  std::string done = earlier_done;
  for (std::size_t n = 1; n <= moved; ++n)
    done += testing::done_record("JS", "TASK " + std::to_string(n), "03-05-1991");
  EXPECT_BYTES(s.file("ZEMDON91.FIL"), done);
  const std::string tasks = s.file("ZEM-TODO.FIL");
  ASSERT_EQ(tasks.size(), 3u * desk::task_record_length);
  for (int n = 1; n <= 3; ++n) {
    const std::string record =
        tasks.substr((n - 1) * desk::task_record_length, desk::task_record_length);
    if (static_cast<std::size_t>(n) <= moved) {
      EXPECT_BYTES(record, testing::blank_task());
    } else {
      EXPECT_TRUE(record == numbered_task(n).bytes() ||
                  record == marked(numbered_task(n), desk::subtract_mark).bytes())
          << "task " << n << " changed";
    }
  }
  EXPECT_FALSE(s.has_file("ZEM-TODO.JNL"));
}

// The three tasks moved into the done-file, their marks typed in this SUBTRACT, stored before it,
// or written before it but never forced (the folder holds them, the disk does not).
TEST(PowerCut, ASubtractLeavesEveryTaskInExactlyOneFile) {
  struct Case {
    const char* name;
    bool marked_on_the_disk;
    bool marked_in_the_folder;
    Keys answers;
  };
  const Case cases[] = {
      {"marks typed in", false, false, {"1\r", "2\r", "3\r", "\r", "Y\r"}},
      {"marks stored before", true, true, {"\r", "Y\r"}},
      {"marks written before but never forced", false, true, {"\r", "Y\r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto put_files = [&](Session& s) {
      s.put_file("ZEM-TODO.FIL", three_tasks(c.marked_on_the_disk));
      s.put_file("ZEMDON91.FIL", earlier_done);
    };
    const auto subtract = [&](Session& s) {
      s.put_file("ZEM-TODO.FIL", three_tasks(c.marked_in_the_folder));
      Keys keys{"S", "\r"};
      keys.insert(keys.end(), c.answers.begin(), c.answers.end());
      run_jot(s, keys);
    };
    int cuts_left_to_finish = 0;
    console::testing::stop_the_disk_at_each_step(
        put_files, subtract, [&](Session& s, const DiskStop& stop) {
          const bool done_records_arrived = s.file("ZEMDON91.FIL").size() > earlier_done.size();
          if (stop.power_lost && done_records_arrived && s.has_file("ZEM-TODO.JNL"))
            ++cuts_left_to_finish;
          EXPECT_EQ(run_jot(s, {}).error_line, "");
          const std::size_t moved =
              (s.file("ZEMDON91.FIL").size() - earlier_done.size()) / desk::done_record_length;
          expect_each_task_in_one_file(s, moved);
          if (stop.change_finished) {
            EXPECT_EQ(moved, 3u);
          }
        });
    EXPECT_GT(cuts_left_to_finish, 0)
        << "no power loss left done records on the disk for the next start to finish";
  }
}

// A change of the task file through the screens: the states the file passes through, the last one
// the change itself, which the screen shows as done once the program is back at the menu.
TEST(PowerCut, AChangeTheScreenShowedAsDoneIsOnTheDisk) {
  const TaskFixture one = numbered_task(1), three = numbered_task(3);
  const std::string blank = testing::blank_task();
  const std::string before = one.bytes() + blank + three.bytes();
  const std::string one_marked_for_deletion =
      marked(one, desk::delete_mark).bytes() + blank + three.bytes();
  struct Case {
    const char* name;
    Keys keys;
    std::vector<std::string> states;
  };
  const Case cases[] = {
      {"ADD into the free record",
       {"A", "JB\r", "NEW TASK\r", "040191\r"},
       {before,
        one.bytes() + a_task("JB", "NEW TASK", "040191", " 10401").bytes() + three.bytes()}},
      {"an edit of the task",
       {"D", "\r", "3\r", "\r", "TASK 3 CHANGED\r", "\r", "\r", "\r"},
       {before, one.bytes() + blank + a_task("JS", "TASK 3 CHANGED", "031591", " 10315").bytes()}},
      {"ERASE, the deletion declined",
       {"E", "\r", "1\r", "\r", "N\r"},
       {before, one_marked_for_deletion}},
      {"ERASE",
       {"E", "\r", "1\r", "\r", "Y\r"},
       {before, one_marked_for_deletion, blank + blank + three.bytes()}},
      {"SUBTRACT, the transfer declined",
       {"S", "\r", "3\r", "\r", "N\r"},
       {before, one.bytes() + blank + marked(three, desk::subtract_mark).bytes()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console::testing::stop_the_disk_at_each_step(
        [&](Session& s) { s.put_file("ZEM-TODO.FIL", before); },
        [&](Session& s) { run_jot(s, c.keys); },
        [&](Session& s, const DiskStop& stop) {
          EXPECT_EQ(run_jot(s, {}).error_line, "");
          const std::string tasks = s.file("ZEM-TODO.FIL");
          if (stop.change_finished) {
            EXPECT_BYTES(tasks, c.states.back());
          } else {
            EXPECT_NE(std::find(c.states.begin(), c.states.end(), tasks), c.states.end())
                << "the task file is in none of the states of the change";
          }
        });
  }
}

}  // namespace
}  // namespace jot
