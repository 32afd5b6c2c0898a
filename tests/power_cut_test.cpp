// The address book's changes of several records with the disk stopped at every step in turn: the
// program ending there as after a crash, or the disk then holding only what was forced onto it, as
// after a power loss. Whatever the step, the next start of the address book finds every person
// indexed exactly once, in name order, and no change left to repair; a person the index names is
// always on the disk.
#include "console/testing/power_cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "adrs/adrs_testing.h"
#include "console/fault_injection.h"
#include "console/keys.h"
#include "conv/conv_testing.h"

namespace adrs {
namespace {

using console::testing::Keys;
using console::testing::PowerCut;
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
  return std::string(field_of(adrs::address_layout, address, adrs::last_name)) +
         std::string(field_of(adrs::address_layout, address, adrs::first_name));
}

// Every person of the address file (last name not blank) has exactly one index entry, the entries
// follow the name order, every other entry is empty, and no intent file is left (nor one cut
// short while it was written).
void expect_every_person_indexed_once(const Session& s) {
  const std::string addresses = s.file("ZEMADRS.FIL");
  const std::string index = s.file("ZEMSORT.FIL");
  ASSERT_EQ(addresses.size() % adrs::address_record_length, 0u);
  ASSERT_EQ(index.size() % adrs::index_entry_length, 0u);
  std::vector<std::pair<std::string, std::size_t>> people;
  for (std::size_t record = 1; record <= addresses.size() / adrs::address_record_length; ++record) {
    const std::string address = record_of(addresses, adrs::address_record_length, record);
    if (console::testing::field_of(adrs::address_layout, address, adrs::last_name) !=
        std::string(10, ' '))
      people.emplace_back(name_key_of(address), record);
  }
  std::sort(people.begin(), people.end());
  std::string expected;
  for (const auto& [key, record] : people)
    expected += testing::index_entry(static_cast<std::int64_t>(record));
  std::string entries;
  for (std::size_t at = 0; at < index.size(); at += adrs::index_entry_length) {
    const std::string entry = index.substr(at, adrs::index_entry_length);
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
  for (int cut_at = 1;; ++cut_at) {
    bool finished = false;
    for (const bool power_loss : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "disk stopped at step " << cut_at
                                        << (power_loss ? ", power lost" : ", crashed"));
      Session s;
      put_files(s);
      PowerCut power(s.dir(), cut_at);
      {
        const console::ScopedFaultHook stopped(power.hook());
        change(s);
      }
      finished = !power.cut();
      if (power_loss) power.restore_disk();
      const auto restart = testing::run_adrs(s, {"\r"});
      EXPECT_EQ(restart.error_line, "");
      expect_every_person_indexed_once(s);
      if (check_after) check_after(s);
      if (::testing::Test::HasFailure()) return cut_at;
    }
    if (finished) return cut_at;
  }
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
    const bool kept = record_of(s.file("ZEMADRS.FIL"), adrs::address_record_length, 2)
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
