// The first build on a fresh machine: tools/ensure-deps names only the packages of the group asked
// for (the programs by default, the package, the tests) with the commands that install them, and a
// build without the tests needs no GoogleTest and makes nothing but the programs and their pages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>

#include "tests/e2e/shell.h"
#include "tests/process/desk_files.h"

namespace zem::e2e {
namespace {

namespace fs = std::filesystem;

// tools/ensure-deps run by a user who is not root, with a PATH on which no command is found: every
// package checked by a command is missing, those checked by a header file are present.
Output ensure_deps_without_commands(const std::string& group) {
  const std::string as_nobody =
      ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  return shell(as_nobody + "env -i PATH=/nonexistent /bin/bash " +
               quoted(fs::path(ZEM_SOURCE_DIR) / "tools/ensure-deps") + " " + group + " 2>&1");
}

TEST(EnsureDeps, ANonRootUserIsToldThePackagesOfTheGroupAndHowToInstallThem) {
  if (::geteuid() == 0 && !on_path("setpriv")) GTEST_SKIP() << "no setpriv to leave root";
  const std::string build = "cmake g++ make";
  const std::string package = build + " dpkg-dev file";
  const std::string test =
      package + " tmux ncurses-bin groff-base lintian calcurse khal abook taskwarrior";
  struct Case {
    const char* group;
    std::string packages;
  };
  for (const Case& c :
       {Case{"", build}, Case{"build", build}, Case{"package", package}, Case{"test", test}}) {
    SCOPED_TRACE(c.group);
    const Output told = ensure_deps_without_commands(c.group);
    EXPECT_EQ(told.status, 1);
    EXPECT_EQ(told.text, "Missing packages: " + c.packages +
                             "\nInstall them with:  sudo apt-get update && sudo apt-get install "
                             "--no-install-recommends " +
                             c.packages + "\n");
  }
  const Output unknown = ensure_deps_without_commands("everything");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.text, "Usage: tools/ensure-deps [build|package|test|fuzz]\n");
}

// The targets named zem... of a configured build folder.
std::set<std::string> zem_targets(const fs::path& build) {
  std::set<std::string> targets;
  std::istringstream help(shell("cmake --build " + quoted(build) + " --target help").text);
  for (std::string line; std::getline(help, line);) {
    if (!line.starts_with("... zem")) continue;
    const std::string name = line.substr(4);
    if (name.find('.') == std::string::npos) targets.insert(name);
  }
  return targets;
}

TEST(ProgramsOnlyBuild, NeedsNoGoogleTestAndMakesOnlyTheProgramsAndTheirPages) {
  TempFolder build;
  const std::string configure = "cmake -S " + quoted(ZEM_SOURCE_DIR) + " -B " +
                                quoted(build.path()) +
                                " -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEM_TESTS=OFF"
                                " -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON 2>&1";
  const Output configured = shell(configure);
  ASSERT_EQ(configured.status, 0) << configured.text;
  EXPECT_EQ(
      zem_targets(build.path()),
      (std::set<std::string>{"zem", "zemjot", "zemadrs", "zemconv", "zem_console", "zem_desk",
                             "zem_zem", "zem_jot", "zem_adrs", "zem_conv", "zem_compressed"}));
}

}  // namespace
}  // namespace zem::e2e
