// The link rule of shared folders in a temporary folder: which links are followed by the folder's
// write bits and the link's owner, chains, loops and dangling links, the links of the process file
// system, and the record files and the printer refusing a link with "Path/File access error".
#include "console/link_rule.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "console/error.h"
#include "console/printer.h"
#include "console/record_file.h"
#include "console/testing/session.h"

namespace console {
namespace {

namespace fs = std::filesystem;
using testing::code;
using testing::error_of;

constexpr uid_t another_user = 65534;

// Only the superuser can give a link to another user; without that the cases of foreign links
// cannot be built.
bool can_give_links_away() {
  return ::geteuid() == 0;
}

class LinkRuleTest : public testing::LayerFixture {
 protected:
  LinkRuleTest() {
    fs::create_directory(dir() / "outside");
    put_file("outside/target", "KEEP");
  }
  // A folder in the test's folder with exactly these mode bits.
  fs::path folder(const std::string& name, mode_t mode) const {
    const fs::path path = dir() / name;
    fs::create_directory(path);
    ::chmod(path.c_str(), mode);
    return path;
  }
  // A link at the path to the target, belonging to this user or to another.
  static void link(const fs::path& path, const fs::path& target, bool foreign = false) {
    fs::create_symlink(target, path);
    if (foreign) {
      ASSERT_EQ(::lchown(path.c_str(), another_user, another_user), 0);
    }
  }
  // Opens for writing by the rule and writes "X" at the start; false (errno ELOOP) when refused.
  static bool write_through(const fs::path& path) {
    const int fd = open_by_link_rule(path.string(), O_WRONLY | O_CREAT, 0666);
    if (fd < 0) {
      EXPECT_EQ(errno, ELOOP);
      return false;
    }
    EXPECT_EQ(::write(fd, "X", 1), 1);
    ::close(fd);
    return true;
  }
  fs::path target() const { return dir() / "outside/target"; }
};

TEST_F(LinkRuleTest, ALinkIsFollowedWhenOnlyTheFolderOwnerWritesOrTheLinkIsTheirs) {
  struct Case {
    const char* name;
    mode_t folder_mode;
    bool foreign_link;
    bool followed;
  };
  const Case cases[] = {
      {"own folder, own link", 0755, false, true},
      {"own folder, a link of another user", 0755, true, true},
      {"folder others write, a link of its owner", 0777, false, true},
      {"group-writable folder, a link of another user", 0775, true, false},
      {"sticky shared folder, a link of another user", 01777, true, false},
      {"folder others write, a link of another user", 0777, true, false},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.foreign_link && !can_give_links_away()) continue;
    put_file("outside/target", "KEEP");
    const fs::path desk = folder("desk" + std::to_string(++number), c.folder_mode);
    link(desk / "ZEM-TODO.FIL", target(), c.foreign_link);
    EXPECT_EQ(write_through(desk / "ZEM-TODO.FIL"), c.followed);
    EXPECT_EQ(file("outside/target"), c.followed ? "XEEP" : "KEEP");
    EXPECT_EQ(followed_by_link_rule((desk / "ZEM-TODO.FIL").string()),
              c.followed ? target().string() : "");
  }
}

TEST_F(LinkRuleTest, ChainsLoopsAndDanglingLinks) {
  const fs::path own = folder("own", 0755);
  // A chain is followed link by link: relative targets lead from the link's own folder.
  link(own / "second", "../outside/target");
  link(own / "first", "second");
  EXPECT_TRUE(write_through(own / "first"));
  EXPECT_EQ(file("outside/target"), "XEEP");
  EXPECT_EQ(followed_by_link_rule((own / "first").string()), (own / "../outside/target").string());

  link(own / "loop-a", "loop-b");
  link(own / "loop-b", "loop-a");
  EXPECT_FALSE(write_through(own / "loop-a"));

  // A dangling link that may be followed creates the file where it leads, as open does.
  link(own / "dangling", dir() / "outside/new");
  EXPECT_TRUE(write_through(own / "dangling"));
  EXPECT_EQ(file("outside/new"), "X");
  EXPECT_EQ(followed_by_link_rule("no-such-file"), "no-such-file");

  if (!can_give_links_away()) return;
  const fs::path shared = folder("shared", 01777);
  link(shared / "planted", dir() / "outside/planted", true);
  link(own / "via-shared", shared / "planted");
  EXPECT_FALSE(write_through(own / "via-shared")) << "the second link of the chain is refused";
  EXPECT_FALSE(fs::exists(dir() / "outside/planted"));
}

TEST_F(LinkRuleTest, LinksOfTheProcessFileSystemLeadToTheOpenFile) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string name = "/proc/self/fd/" + std::to_string(ends[1]);
  const int fd = open_by_link_rule(name, O_WRONLY | O_APPEND, 0666);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  EXPECT_EQ(::write(fd, "ok", 2), 2);
  char got[2] = {};
  EXPECT_EQ(::read(ends[0], got, 2), 2);
  EXPECT_EQ(std::string(got, 2), "ok");
  for (int end : {fd, ends[0], ends[1]}) ::close(end);
}

// The record files and the printer of a folder that others may write to, each name a link of
// another user to a file outside: the open fails with "Path/File access error", nothing is written.
TEST_F(LinkRuleTest, TheRecordFilesAndThePrinterRefuseAForeignLink) {
  if (!can_give_links_away()) GTEST_SKIP() << "needs the superuser to give a link away";
  ::chmod(dir().c_str(), 01777);
  link(dir() / "ZEM-TODO.FIL", target(), true);
  link(dir() / "LPT1.PRN", target(), true);
  const char* setting = std::getenv("ZEM_PRINTER");
  const std::string saved_printer = setting != nullptr ? setting : "";
  ::unsetenv("ZEM_PRINTER");
  EXPECT_EQ(error_of([] { open_record_file("ZEM-TODO.FIL", 1, 128); }),
            code(ErrorCode::path_file_access_error));
  EXPECT_EQ(error_of([] { open_for_reading("ZEM-TODO.FIL", 1); }),
            code(ErrorCode::path_file_access_error));
  EXPECT_EQ(error_of([] { printer_text("A TASK", newline); }),
            code(ErrorCode::path_file_access_error));
  if (!saved_printer.empty()) ::setenv("ZEM_PRINTER", saved_printer.c_str(), 1);
  EXPECT_EQ(file("outside/target"), "KEEP");
  EXPECT_FALSE(file_open(1));
}

}  // namespace
}  // namespace console
