// An import of rules stored where it placed them, or, when another program took a place
// meanwhile, where an equal record or the end of the file is, its exceptions following their rule;
// finishing the same change again changes nothing.
#include "desk_files/repeats_import.h"

#include <gtest/gtest.h>

#include "console/testing/session.h"

namespace desk {
namespace {

using RepeatsImportTest = console::testing::LayerFixture;

Rule weekly(std::string text) {
  Rule rule;
  rule.first = {2026, 3, 2};
  rule.time = "0900";
  rule.text = std::move(text);
  rule.frequency = Frequency::weekly;
  rule.weekdays[1] = true;
  return rule;
}

Exception taken_away(std::int64_t rule) {
  return {rule, {2026, 3, 9}, false, "", ""};
}

TEST_F(RepeatsImportTest, EachRecordLandsOnceWhereverAnotherProgramLeftRoom) {
  const std::string stored = rule_record(weekly("Stored"));
  const std::string other = rule_record(weekly("Another program's"));
  const std::string team = rule_record(weekly("Team"));
  // The change as it was planned on a file of one rule: the rule at 2, its exception at 3.
  const RepeatsImport change{{{2, weekly("Team")}}, {{3, taken_away(2)}}, {}};
  struct Case {
    const char* name;
    std::string before;  // the file when the change is stored
    std::string after;
  };
  const Case cases[] = {
      {"as planned", stored, stored + team + exception_record(taken_away(2))},
      {"over a write of the rule cut short", stored + team.substr(0, 30) + std::string(40, '\0'),
       stored + team + exception_record(taken_away(2))},
      {"the rule's place taken", stored + other,
       stored + other + team + exception_record(taken_away(3))},
      {"the rule's place taken, a record free before it",
       stored + std::string(repeat_record_length, ' ') + other,
       stored + team + other + exception_record(taken_away(2))},
  };
  for (const Case& row : cases) {
    put_file(std::string(repeats_file_name), row.before);
    add_repeats_import(change);
    EXPECT_BYTES(file(std::string(repeats_file_name)), row.after) << row.name;
    add_repeats_import(change);
    EXPECT_BYTES(file(std::string(repeats_file_name)), row.after) << row.name << ", again";
    EXPECT_EQ(file("ZEMRPT.JNL"), "") << row.name;
  }
}

}  // namespace
}  // namespace desk
