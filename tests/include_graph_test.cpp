// The floors of the source tree, read from its #include lines: console/ at the bottom includes
// only itself, desk_files/ (the desk's records) only console/, and each program folder (jot/,
// adrs/, zem/, conv/) only itself, desk_files/ and console/, never another program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

const std::map<std::string, std::set<std::string>> allowed_below = {
    {"console", {"console"}},
    {"desk_files", {"desk_files", "console"}},
    {"jot", {"jot", "desk_files", "console"}},
    {"adrs", {"adrs", "desk_files", "console"}},
    {"zem", {"zem", "desk_files", "console"}},
    {"conv", {"conv", "desk_files", "console"}},
};

// The folder a quoted #include line names first ("desk_files" of "desk_files/events.h"); empty
// for a line that is no such include.
std::string included_folder(const std::string& line) {
  static const std::regex include(R"(^\s*#\s*include\s*"([^"/]+)/)");
  std::smatch match;
  return std::regex_search(line, match, include) ? match[1].str() : "";
}

// Whether a file of the folder may include a header of the included folder. Folders outside the
// floors (system headers, the tests' own) are no business of this rule.
bool may_include(const std::string& folder, const std::string& included) {
  if (!allowed_below.contains(included)) return true;
  return allowed_below.at(folder).contains(included);
}

// "file: line" for each #include of the folder's sources that breaks the floors.
std::vector<std::string> arrows_out_of(const std::filesystem::path& source_dir,
                                       const std::string& folder, int& files_read) {
  std::vector<std::string> wrong;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source_dir / folder)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    ++files_read;
    std::ifstream source(entry.path());
    for (std::string line; std::getline(source, line);) {
      if (!may_include(folder, included_folder(line))) {
        wrong.push_back(std::filesystem::relative(entry.path(), source_dir).string() + ": " + line);
      }
    }
  }
  return wrong;
}

TEST(IncludeGraph, TheRuleReadsIncludeLines) {
  const struct Case {
    const char* folder;
    const char* line;
    bool allowed;
  } cases[] = {
      {"jot", "#include \"jot/jot.h\"", true},
      {"jot", "#include \"desk_files/task_file.h\"", true},
      {"jot", "#include \"console/screen.h\"", true},
      {"jot", "#include \"zem/state.h\"", false},
      {"zem", "  #  include \"adrs/adrs.h\"  // the address book", false},
      {"conv", "#include \"jot/jot_testing.h\"", false},
      {"adrs", "#include \"conv/book.h\"", false},
      {"desk_files", "#include \"console/record_file.h\"", true},
      {"desk_files", "#include \"jot/jot.h\"", false},
      {"console", "#include \"desk_files/events.h\"", false},
      {"console", "#include \"console/testing/records.h\"", true},
      {"zem", "#include <gtest/gtest.h>", true},
      {"zem", "// #include \"jot/jot.h\" was here", true},
      {"conv", "#include \"tests/process/desk_files.h\"", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(may_include(c.folder, included_folder(c.line)), c.allowed)
        << c.folder << ": " << c.line;
  }
}

TEST(IncludeGraph, NoProgramIncludesAnotherAndEachFloorOnlyThoseBelow) {
  const std::filesystem::path source_dir = ZEM_SOURCE_DIR;
  for (const auto& [folder, below] : allowed_below) {
    int files_read = 0;
    for (const std::string& arrow : arrows_out_of(source_dir, folder, files_read)) {
      ADD_FAILURE() << arrow;
    }
    EXPECT_GT(files_read, 0) << folder << " has no sources under " << source_dir;
  }
}

}  // namespace
