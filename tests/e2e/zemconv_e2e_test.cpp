// The real zemconv binary in a temporary folder: exports whose output cannot be written end with
// status 2 and the reason.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/shell.h"
#include "tests/e2e/tmux.h"

namespace zem::e2e {
namespace {

namespace fs = std::filesystem;

class Zemconv : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zem-conv-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  // Standard output goes where `output` sends it (a redirection), else with standard error.
  Output zemconv(const std::string& arguments, const std::string& output = "") {
    return shell("cd '" + folder_.string() + "' && '" + built("zemconv").string() + "' " +
                 arguments + " 2>&1 " + output);
  }
  const fs::path& folder() const { return folder_; }

 private:
  fs::path folder_;
};

TEST_F(Zemconv, AnExportThatCannotBeWrittenEndsWithStatusTwo) {
  put("people.csv", "first_name,last_name\nJO,SMITH\nANN,LEE\n");
  ASSERT_EQ(zemconv("import csv people.csv").status, 0);
  put("ZEM-TODO.FIL", std::string(128, 'x'));
  for (const std::string exported : {"export vcard", "export csv", "export tasks csv"}) {
    SCOPED_TRACE(exported);
    const Output full = zemconv(exported, ">/dev/full");
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.text, "zemconv: cannot write standard output: No space left on device\n");
    const Output closed = zemconv(exported, ">&-");
    EXPECT_EQ(closed.status, 2);
    EXPECT_EQ(closed.text, "zemconv: cannot write standard output: Bad file descriptor\n");
    EXPECT_EQ(zemconv(exported, ">/dev/null").status, 0);
  }
}

}  // namespace
}  // namespace zem::e2e
