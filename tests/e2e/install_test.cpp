// The suite as a user installs it: cmake --install of this build into a temporary prefix gives
// exactly the four programs and their compressed manual pages, the installed programs start and
// find each other and name one version with their pages, every page renders without a warning,
// and the Debian package holds the same files with its copyright and changelog, needs nothing but
// the C library and the ncurses runtime, is removed and purged the way apt does it, and passes
// lintian.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
    "share/man/man1/zem.1.gz",
    "share/man/man1/zemadrs.1.gz",
    "share/man/man1/zemconv.1.gz",
    "share/man/man1/zemjot.1.gz",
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

// The programs and the footers of their manual pages name one version of the suite.
TEST_F(Install, EveryProgramAndItsManualPageNameTheSameVersion) {
  for (const std::string& program : manual_pages) {
    SCOPED_TRACE(program);
    const Output version = shell(quoted(prefix() / "bin" / program) + " --version </dev/null 2>&1");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.text, program + " (ZEM desk suite) " ZEM_VERSION "\n");

    std::string title = program;
    std::transform(title.begin(), title.end(), title.begin(), ::toupper);
    const fs::path page = prefix() / "share/man/man1" / (program + ".1.gz");
    EXPECT_EQ(shell("gzip -dc " + quoted(page) + " | head -n 1").text,
              ".TH " + title + " 1 \"\" \"ZEM desk suite " ZEM_VERSION "\" \"ZEM desk suite\"\n");
  }
}

// Each page is rendered by man when man-db is installed and always by groff, which the set-up
// installs (without man-db): its headings are plain text there too, not overstruck bold.
TEST_F(Install, EveryManualPageRendersWithoutWarnings) {
  if (!on_path("groff")) {
    FAIL() << "rendering the manual pages needs groff: install with `sudo apt-get install "
              "groff-base`";
  }
  using Render = std::string (*)(const fs::path& page);
  std::vector<Render> renderers = {[](const fs::path& page) {
    return "gzip -dc " + quoted(page) + " | groff -man -Tutf8 -ww -P-cbou";
  }};
  if (on_path("man"))
    renderers.push_back([](const fs::path& page) { return "man --warnings=w -l " + quoted(page); });
  for (const Render render : renderers) {
    for (const std::string& page : manual_pages) {
      const std::string command =
          "LC_ALL=C.UTF-8 MANWIDTH=80 " + render(prefix() / "share/man/man1" / (page + ".1.gz"));
      SCOPED_TRACE(command);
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

// The package is made once, by cpack on this build, for all tests of the group.
class DebianPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!on_path("dpkg-deb") || !on_path("cpack")) return;
    out_ = new TempDir;
    const Output pack = shell("cpack -G DEB -B " + quoted(out_->path()) + " --config " +
                              quoted(fs::path(ZEM_BUILD_DIR) / "CPackConfig.cmake") + " 2>&1");
    pack_output_ = pack.text;
    for (const auto& entry : fs::directory_iterator(out_->path())) {
      if (pack.status == 0 && entry.path().extension() == ".deb") packages_.push_back(entry.path());
    }
  }
  static void TearDownTestSuite() {
    delete out_;
    out_ = nullptr;
    packages_.clear();
  }
  void SetUp() override {
    if (out_ == nullptr) GTEST_SKIP() << "no dpkg-deb or cpack";
    ASSERT_EQ(packages_.size(), 1u) << pack_output_;
  }
  static const fs::path& deb() { return packages_.front(); }

 private:
  static inline TempDir* out_ = nullptr;
  static inline std::string pack_output_;
  static inline std::vector<fs::path> packages_;
};

TEST_F(DebianPackage, HoldsTheInstalledFilesAndNeedsOnlyTheCLibraryAndTheNcursesRuntime) {
  EXPECT_TRUE(deb().filename().string().starts_with("zem-desk_1.0.0-1_")) << deb();

  std::set<std::string> contents;
  for (const std::string& line : lines_of(shell("dpkg-deb -c " + quoted(deb())).text)) {
    if (line.starts_with("d")) continue;
    contents.insert(line.substr(line.rfind(' ') + 1));
  }
  std::set<std::string> expected = {"./usr/share/doc/zem-desk/copyright",
                                    "./usr/share/doc/zem-desk/changelog.Debian.gz",
                                    "./usr/share/lintian/overrides/zem-desk"};
  for (const std::string& file : installed_files) expected.insert("./usr/" + file);
  EXPECT_EQ(contents, expected);

  EXPECT_EQ(shell("dpkg-deb -f " + quoted(deb()) + " Package").text, "zem-desk\n");
  const std::string depends = shell("dpkg-deb -f " + quoted(deb()) + " Depends").text;
  EXPECT_EQ(depends_names(depends), (std::set<std::string>{"libc6", "libncursesw6", "libtinfo6"}))
      << depends;

  // The programs must need no library beyond the ncurses runtime and the C library with its
  // loader, which every system has; a sanitizer build links its own runtimes and is not checked.
  if (ZEM_SANITIZED || !on_path("readelf")) return;
  TempDir root;
  ASSERT_EQ(shell("dpkg-deb -x " + quoted(deb()) + " " + quoted(root.path())).status, 0);
  const std::set<std::string> allowed = {"libncursesw.so.6", "libtinfo.so.6", "libc.so.6",
                                         "libm.so.6"};
  for (const char* program : {"zem", "zemjot", "zemadrs", "zemconv"}) {
    for (const std::string& library : needed_libraries(root.path() / "usr/bin" / program)) {
      EXPECT_TRUE(allowed.count(library) || library.starts_with("ld-linux"))
          << program << " needs " << library;
    }
  }
}

// A dpkg database of its own in a temporary root: the package is installed, removed and purged
// there as apt does it, leaving the system's own packages alone.
class PackageRoot {
 public:
  PackageRoot() {
    fs::create_directories(admin() / "info");
    fs::create_directories(admin() / "updates");
    std::ofstream(admin() / "status").flush();
  }
  // dpkg on this root; the C library and ncurses of its dependencies are not recorded there.
  Output dpkg(const std::string& arguments) const {
    return shell("dpkg --root=" + quoted(root_.path()) +
                 " --force-not-root --force-script-chrootless --force-depends --log=/dev/null " +
                 arguments + " 2>&1");
  }
  // The state dpkg keeps of the package: "ii " installed, "rc " removed with its configuration
  // kept, empty when it knows nothing of it.
  std::string state() const {
    return shell("dpkg-query --admindir=" + quoted(admin()) +
                 " -W -f='${db:Status-Abbrev}' zem-desk 2>/dev/null")
        .text;
  }
  // What apt-get purge would do here, simulated without a lock or a cache file of the system's.
  Output simulated_apt_purge() const {
    return shell("apt-get -s -o Dir::State::status=" + quoted(admin() / "status") +
                 " -o Debug::NoLocking=1 -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache="
                 " purge zem-desk 2>&1");
  }
  // What the root holds besides the folder of dpkg's database.
  std::set<std::string> left_over() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_.path())) {
      if (entry.path().filename() != "var") names.insert(entry.path().filename().string());
    }
    return names;
  }

 private:
  fs::path admin() const { return root_.path() / "var/lib/dpkg"; }
  TempDir root_;
};

TEST_F(DebianPackage, AnAptPurgeAfterAnAptRemoveFindsThePackageAndLeavesNothing) {
  if (!on_path("dpkg") || !on_path("apt-get")) GTEST_SKIP() << "no dpkg or apt-get";
  const PackageRoot root;
  const Output installed = root.dpkg("--install " + quoted(deb()));
  ASSERT_EQ(installed.status, 0) << installed.text;
  EXPECT_EQ(root.state(), "ii ");

  const Output removed = root.dpkg("--remove zem-desk");
  EXPECT_EQ(removed.status, 0) << removed.text;
  EXPECT_EQ(root.state(), "rc ");
  const Output apt = root.simulated_apt_purge();
  EXPECT_EQ(apt.status, 0) << apt.text;
  EXPECT_NE(apt.text.find("Purg zem-desk"), std::string::npos) << apt.text;

  const Output purged = root.dpkg("--purge zem-desk");
  EXPECT_EQ(purged.status, 0) << purged.text;
  EXPECT_EQ(root.state(), "");
  EXPECT_EQ(root.left_over(), std::set<std::string>{});
}

// lintian's errors, warnings and notes, the hardening and unneeded-section ones among them; a
// sanitizer build is not hardened the Debian way and is not checked.
TEST_F(DebianPackage, LintianFindsNothingToReport) {
  if (!on_path("lintian"))
    FAIL() << "checking the package needs lintian: `sudo apt-get install lintian`";
  if (ZEM_SANITIZED) GTEST_SKIP() << "a sanitizer build is not packaged";
  // The tags come on standard output; standard error may hold lintian's own notices (one for root).
  TempDir notices;
  const fs::path notice_file = notices.path() / "stderr";
  const Output report =
      shell("lintian --info --display-info " + quoted(deb()) + " 2>" + quoted(notice_file));
  EXPECT_EQ(report.text, "");
  EXPECT_EQ(report.status, 0) << shell("cat " + quoted(notice_file)).text;
}

}  // namespace
}  // namespace zem::e2e
