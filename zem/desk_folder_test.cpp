// The desk's folder: the argument, else ZEM_DESK, else the current folder; the folder changed to
// kept in ZEM_DESK for the calendar's return, and a clear reason when it cannot be entered.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "zem/calendar.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

// A temporary folder holding the folders "desk" and "other" and the file "file", entered for the
// test; the current folder and ZEM_DESK are restored afterwards.
class DeskFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zem-desk-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern);
    fs::create_directory(root_ / "desk");
    fs::create_directory(root_ / "other");
    std::ofstream(root_ / "file") << "not a folder";
    old_dir_ = fs::current_path();
    if (const char* setting = std::getenv("ZEM_DESK")) old_setting_ = setting;
    fs::current_path(root_);
  }
  void TearDown() override {
    fs::current_path(old_dir_);
    if (old_setting_) {
      ::setenv("ZEM_DESK", old_setting_->c_str(), 1);
    } else {
      ::unsetenv("ZEM_DESK");
    }
    fs::remove_all(root_);
  }

  fs::path root_;

 private:
  fs::path old_dir_;
  std::optional<std::string> old_setting_;
};

TEST_F(DeskFolder, TheArgumentElseZemDeskElseTheCurrentFolder) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* setting;  // nullptr: ZEM_DESK unset
    const char* entered;  // below the root; "" for the root itself
    const char* kept;     // ZEM_DESK afterwards, below the root; nullptr: unset
  } const cases[] = {
      {"neither", {}, nullptr, "", nullptr},
      {"an empty ZEM_DESK counts as none", {}, "", "", ""},
      {"the argument", {"desk"}, nullptr, "desk", "desk"},
      {"ZEM_DESK, kept as an absolute path", {}, "desk", "desk", "desk"},
      {"the argument wins", {"other"}, "desk", "other", "other"},
      {"the argument wins over a missing ZEM_DESK", {"desk"}, "missing", "desk", "desk"},
      {"the argument as an absolute path", {"ROOT/desk"}, nullptr, "desk", "desk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::current_path(root_);
    if (c.setting != nullptr) {
      ::setenv("ZEM_DESK", c.setting, 1);
    } else {
      ::unsetenv("ZEM_DESK");
    }
    std::vector<std::string> words{"zem"};
    for (std::string argument : c.arguments) {
      if (argument.starts_with("ROOT")) argument.replace(0, 4, root_.string());
      words.push_back(argument);
    }
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    EXPECT_EQ(change_to_desk(static_cast<int>(argv.size()), argv.data()), std::nullopt);
    EXPECT_EQ(fs::current_path(), *c.entered == '\0' ? root_ : root_ / c.entered);
    const char* kept = std::getenv("ZEM_DESK");
    if (c.kept == nullptr) {
      EXPECT_EQ(kept, nullptr);
    } else if (*c.kept == '\0') {
      EXPECT_STREQ(kept, "");
    } else {
      EXPECT_EQ(std::string(kept), (root_ / c.kept).string());
    }
  }
}

TEST_F(DeskFolder, AFolderThatCannotBeEnteredIsRefusedWithItsReason) {
  struct Case {
    std::vector<const char*> argv;
    const char* setting;
    std::string reason;
  } const cases[] = {
      {{"zem", "missing"},
       nullptr,
       "the desk's folder \"missing\" cannot be opened: No such file or directory"},
      {{"zem", "file"}, nullptr, "the desk's folder \"file\" cannot be opened: Not a directory"},
      {{"zem", ""}, nullptr, "the desk's folder \"\" cannot be opened: No such file or directory"},
      {{"zem"},
       "missing",
       "the desk's folder \"missing\" of ZEM_DESK cannot be opened: No such file or directory"},
      {{"zem", "desk", "other"}, nullptr, "it takes one argument, the desk's folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    if (c.setting != nullptr) {
      ::setenv("ZEM_DESK", c.setting, 1);
    } else {
      ::unsetenv("ZEM_DESK");
    }
    EXPECT_EQ(change_to_desk(static_cast<int>(c.argv.size()), c.argv.data()), c.reason);
    EXPECT_EQ(fs::current_path(), root_) << "the current folder stays";
    if (c.setting != nullptr) {
      EXPECT_STREQ(std::getenv("ZEM_DESK"), c.setting);
    }
  }
}

}  // namespace
}  // namespace zem
