// The suite as a user installs it: cmake --install of this build into a temporary prefix gives
// exactly the four programs and their manual pages, the installed programs start and find each
// other, every page renders without a warning, and the Debian package holds the same files and
// needs nothing but the ncurses runtime.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/shell.h"
#include "tests/e2e/tmux.h"

namespace zem::e2e {
namespace {

namespace fs = std::filesystem;

const std::set<std::string> installed_files = {
    "bin/zem",
    "bin/zemadrs",
    "bin/zemconv",
    "bin/zemjot",
    "share/man/man1/zem.1",
    "share/man/man1/zemadrs.1",
    "share/man/man1/zemconv.1",
    "share/man/man1/zemjot.1",
};

const std::vector<std::string> manual_pages = {"zem", "zemjot", "zemadrs", "zemconv"};

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "zem-install-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The regular files below a folder, as paths relative to it.
std::set<std::string> files_below(const fs::path& root) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
  }
  return files;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    const Output install = shell("cmake --install " + quoted(ZEM_BUILD_DIR) + " --prefix " +
                                 quoted(prefix_.path()) + " 2>&1");
    ASSERT_EQ(install.status, 0) << install.text;
  }
  fs::path prefix() const { return prefix_.path(); }

 private:
  TempDir prefix_;
};

TEST_F(Install, PutsTheFourProgramsAndTheirManualPagesUnderThePrefix) {
  EXPECT_EQ(files_below(prefix()), installed_files);
  for (const char* program : {"zem", "zemjot", "zemadrs", "zemconv"}) {
    const auto permissions = fs::status(prefix() / "bin" / program).permissions();
    EXPECT_NE(permissions & fs::perms::owner_exec, fs::perms::none) << program;
  }
}

TEST_F(Install, TheInstalledProgramsStartAndFindEachOther) {
  const Output help = shell(quoted(prefix() / "bin/zemconv") + " --help 2>&1");
  EXPECT_EQ(help.status, 0) << help.text;
  EXPECT_NE(help.text.find("zemconv export"), std::string::npos) << help.text;

  if (std::string missing = missing_tools(); !missing.empty()) FAIL() << missing;
  TmuxRun run(prefix() / "bin/zem");
  run.start();
  ASSERT_TRUE(run.wait_for_text("TODAY IS 03-05-1991")) << run.screen();
  run.send_keys({"J"});
  ASSERT_TRUE(run.wait_for_program("zemjot")) << run.program_name();
  ASSERT_TRUE(run.wait_for_text("[ESC] FOR CALENDAR")) << run.screen();
  run.send_keys({"Escape"});
  ASSERT_TRUE(run.wait_for_program("zem")) << run.program_name();
  ASSERT_TRUE(run.wait_for_text("TODAY IS 03-05-1991")) << run.screen();
  run.send_keys({"A"});
  ASSERT_TRUE(run.wait_for_program("zemadrs")) << run.program_name();
  ASSERT_TRUE(run.wait_for_text("[F10] FOR HELP")) << run.screen();
  run.send_keys({"Enter"});
  ASSERT_TRUE(run.wait_for_program("zem")) << run.program_name();
  ASSERT_TRUE(run.wait_for_text("TODAY IS 03-05-1991")) << run.screen();
  run.send_keys({"Escape"});
  EXPECT_EQ(run.wait_for_exit(), 0);
}

// Each page is rendered by man when man-db is installed and always by groff, which the set-up
// installs (without man-db): its headings are plain text there too, not overstruck bold.
TEST_F(Install, EveryManualPageRendersWithoutWarnings) {
  if (!on_path("groff")) {
    FAIL() << "rendering the manual pages needs groff: install with `sudo apt-get install "
              "groff-base`";
  }
  std::vector<std::string> renderers = {"groff -man -Tutf8 -ww -P-cbou "};
  if (on_path("man")) renderers.push_back("man --warnings=w -l ");
  for (const std::string& render : renderers) {
    for (const std::string& page : manual_pages) {
      SCOPED_TRACE(render + page);
      const fs::path file = prefix() / "share/man/man1" / (page + ".1");
      const std::string command = "LC_ALL=C.UTF-8 MANWIDTH=80 " + render + quoted(file);
      const Output warnings = shell(command + " 2>&1 >/dev/null");
      EXPECT_EQ(warnings.status, 0);
      EXPECT_EQ(warnings.text, "");
      const Output shown = shell(command + " 2>/dev/null");
      EXPECT_NE(shown.text.find("\nNAME\n"), std::string::npos) << shown.text;
      EXPECT_NE(shown.text.find(page + " - "), std::string::npos) << shown.text;
    }
  }
}

// The package name of each entry of a Depends field, without its version.
std::set<std::string> depends_names(const std::string& field) {
  std::set<std::string> names;
  std::istringstream entries(field);
  for (std::string entry; std::getline(entries, entry, ',');) {
    std::istringstream words(entry);
    std::string name;
    words >> name;
    if (!name.empty()) names.insert(name);
  }
  return names;
}

// The shared libraries an ELF file names as needed.
std::set<std::string> needed_libraries(const fs::path& binary) {
  std::set<std::string> libraries;
  for (const std::string& line : lines_of(shell("readelf -d " + quoted(binary)).text)) {
    const auto open = line.find("(NEEDED)");
    if (open == std::string::npos) continue;
    const auto from = line.find('[');
    const auto to = line.find(']');
    if (from != std::string::npos && to > from)
      libraries.insert(line.substr(from + 1, to - from - 1));
  }
  return libraries;
}

TEST(DebianPackage, HoldsTheInstalledFilesAndNeedsOnlyTheNcursesRuntime) {
  if (!on_path("dpkg-deb") || !on_path("cpack")) GTEST_SKIP() << "no dpkg-deb or cpack";
  TempDir out;
  const Output pack = shell("cpack -G DEB -B " + quoted(out.path()) + " --config " +
                            quoted(fs::path(ZEM_BUILD_DIR) / "CPackConfig.cmake") + " 2>&1");
  ASSERT_EQ(pack.status, 0) << pack.text;
  std::vector<fs::path> packages;
  for (const auto& entry : fs::directory_iterator(out.path())) {
    if (entry.path().extension() == ".deb") packages.push_back(entry.path());
  }
  ASSERT_EQ(packages.size(), 1u) << pack.text;
  const fs::path deb = packages.front();
  EXPECT_TRUE(deb.filename().string().starts_with("zem-desk_")) << deb;

  std::set<std::string> contents;
  for (const std::string& line : lines_of(shell("dpkg-deb -c " + quoted(deb)).text)) {
    if (line.starts_with("d")) continue;
    contents.insert(line.substr(line.rfind(' ') + 1));
  }
  std::set<std::string> expected;
  for (const std::string& file : installed_files) expected.insert("./usr/" + file);
  EXPECT_EQ(contents, expected);

  EXPECT_EQ(shell("dpkg-deb -f " + quoted(deb) + " Package").text, "zem-desk\n");
  const std::string depends = shell("dpkg-deb -f " + quoted(deb) + " Depends").text;
  EXPECT_EQ(depends_names(depends), (std::set<std::string>{"libncursesw6", "libtinfo6"}))
      << depends;

  // The programs must need no library beyond the ncurses runtime and the C library with its
  // loader, which every system has; a sanitizer build links its own runtimes and is not checked.
  if (ZEM_SANITIZED || !on_path("readelf")) return;
  TempDir root;
  ASSERT_EQ(shell("dpkg-deb -x " + quoted(deb) + " " + quoted(root.path())).status, 0);
  const std::set<std::string> allowed = {"libncursesw.so.6", "libtinfo.so.6", "libc.so.6",
                                         "libm.so.6"};
  for (const char* program : {"zem", "zemjot", "zemadrs", "zemconv"}) {
    for (const std::string& library : needed_libraries(root.path() / "usr/bin" / program)) {
      EXPECT_TRUE(allowed.count(library) || library.starts_with("ld-linux"))
          << program << " needs " << library;
    }
  }
}

}  // namespace
}  // namespace zem::e2e
