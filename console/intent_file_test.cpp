// Intent files: what is written reads back whole, a file cut short while it was written reads as
// none and goes (under its own name or its ".NEW" one), a link is never written through, a pipe
// or a folder is never read or waited on, and every failure has its message.
#include "console/intent_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "console/error.h"
#include "console/fault_injection.h"
#include "console/testing/session.h"

namespace console {
namespace {

using testing::code;
using testing::error_of;

using IntentFileTest = testing::LayerFixture;

TEST_F(IntentFileTest, WrittenTextReadsBackUntilRemoved) {
  EXPECT_EQ(read_intent("ZEMX.JNL"), std::nullopt);
  write_intent("ZEMX.JNL", "SUBTRACT\nTASKS 1 2");
  // The text came without a final newline, so write_intent adds one before the closing line; text
  // that already ends in one, like "ADD 7\n" below, gets no second.
  EXPECT_EQ(file("ZEMX.JNL"), "SUBTRACT\nTASKS 1 2\nEND\n");
  EXPECT_EQ(read_intent("ZEMX.JNL"), "SUBTRACT\nTASKS 1 2\n");
  write_intent("ZEMX.JNL", "ADD 7\n");
  EXPECT_EQ(read_intent("ZEMX.JNL"), "ADD 7\n");
  put_file("ZEMX.JNL.NEW", "ADD 8\n");  // left by a write cut short
  remove_intent("ZEMX.JNL");
  EXPECT_FALSE(std::filesystem::exists(dir() / "ZEMX.JNL"));
  EXPECT_FALSE(std::filesystem::exists(dir() / "ZEMX.JNL.NEW"));
  // Both unlinks answer ENOENT, which is skipped, so nothing is raised and the directory is not
  // forced.
  remove_intent("ZEMX.JNL");  // none there: nothing to do
}

TEST_F(IntentFileTest, AFileCutShortWhileWrittenReadsAsNoneAndIsRemoved) {
  // Cut before the first byte, just before the closing line, and inside it: "ADD 7\nEN" does not
  // end with "END\n", so even two of its four bytes do not count.
  for (const char* torn : {"", "SUBTRACT\nTASKS 1 2\n", "ADD 7\nEN"}) {
    put_file("ZEMX.JNL", torn);
    EXPECT_EQ(read_intent("ZEMX.JNL"), std::nullopt) << torn;
    EXPECT_FALSE(std::filesystem::exists(dir() / "ZEMX.JNL")) << torn;
  }
}

// An intent is in force only once it is renamed into place, so one left under the ".NEW" name (a
// kill, a full disk or an error while it was written) never was: the next read takes it away,
// whether or not an intent of an earlier stage of the change is in force.
TEST_F(IntentFileTest, AnIntentLeftUnderItsNewNameGoesAtTheNextRead) {
  for (const char* half_written : {"", "ADD 8\n", "ADD 8\nEND\n"}) {
    SCOPED_TRACE(half_written);
    put_file("ZEMX.JNL.NEW", half_written);
    EXPECT_EQ(read_intent("ZEMX.JNL"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(dir() / "ZEMX.JNL.NEW"));
    write_intent("ZEMX.JNL", "ADD 7\nCOMMENTS 7");
    put_file("ZEMX.JNL.NEW", half_written);
    EXPECT_EQ(read_intent("ZEMX.JNL"), "ADD 7\nCOMMENTS 7\n");
    EXPECT_FALSE(std::filesystem::exists(dir() / "ZEMX.JNL.NEW"));
    remove_intent("ZEMX.JNL");
  }
}

// Only a plain file is an intent. A named pipe under either name is never waited on (a child
// process that waits is ended by its alarm, and the test fails), and neither it nor a folder is
// read, written or removed: the program ends with "Path/File access error".
TEST_F(IntentFileTest, APipeOrAFolderUnderEitherNameEndsWithoutWaiting) {
  struct Case {
    const char* name;
    const char* path;
    bool pipe;  // else a folder
    std::function<void()> call;
  };
  const auto read = [] { read_intent("ZEMX.JNL"); };
  const auto write = [] { write_intent("ZEMX.JNL", "ADD 7"); };
  const Case cases[] = {
      {"a pipe, read", "ZEMX.JNL", true, read},
      {"a folder, read", "ZEMX.JNL", false, read},
      {"a pipe under the new name, read", "ZEMX.JNL.NEW", true, read},
      {"a folder under the new name, read", "ZEMX.JNL.NEW", false, read},
      {"a pipe under the new name, written", "ZEMX.JNL.NEW", true, write},
      {"a folder under the new name, written", "ZEMX.JNL.NEW", false, write},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = dir() / c.path;
    ASSERT_EQ(c.pipe ? ::mkfifo(path.c_str(), 0600) : ::mkdir(path.c_str(), 0700), 0);
    EXPECT_EXIT(testing::exit_with([&c] {
                  ::alarm(5);
                  return error_of(c.call);
                }),
                ::testing::ExitedWithCode(code(ErrorCode::path_file_access_error)), "");
    EXPECT_EQ(std::filesystem::status(path).type(),
              c.pipe ? std::filesystem::file_type::fifo : std::filesystem::file_type::directory);
    std::filesystem::remove(path);
  }
}

TEST_F(IntentFileTest, ALinkOfEitherNameIsNeverWrittenThrough) {
  put_file("OUTSIDE", "KEEP");
  ASSERT_EQ(::symlink("OUTSIDE", (dir() / "ZEMX.JNL").c_str()), 0);
  write_intent("ZEMX.JNL", "ADD 7");
  EXPECT_EQ(file("ZEMX.JNL"), "ADD 7\nEND\n");
  EXPECT_FALSE(std::filesystem::is_symlink(dir() / "ZEMX.JNL"));
  ASSERT_EQ(::symlink("OUTSIDE", (dir() / "ZEMX.JNL.NEW").c_str()), 0);
  EXPECT_EQ(error_of([] { write_intent("ZEMX.JNL", "ADD 8"); }),
            code(ErrorCode::path_file_access_error));
  // Nor is it taken for a half-written intent at the next read: it is no file of ours.
  EXPECT_EQ(error_of([] { read_intent("ZEMX.JNL"); }), code(ErrorCode::path_file_access_error));
  EXPECT_TRUE(std::filesystem::is_symlink(dir() / "ZEMX.JNL.NEW"));
  EXPECT_EQ(file("OUTSIDE"), "KEEP");
  std::filesystem::remove(dir() / "ZEMX.JNL.NEW");
  EXPECT_EQ(read_intent("ZEMX.JNL"), "ADD 7\n");
}

TEST_F(IntentFileTest, FailuresEndWithTheirMessages) {
  struct Case {
    const char* name;
    SystemCall call;
    int error;
    ErrorCode expected;
  };
  // ENOSPC becomes "Disk full" and EIO the general access error; EMFILE is told apart only at the
  // open.
  const Case cases[] = {
      {"full disk while written", SystemCall::write, ENOSPC, ErrorCode::disk_full},
      {"forcing it fails", SystemCall::sync, EIO, ErrorCode::path_file_access_error},
      {"the folder cannot be forced", SystemCall::sync_directory, EIO,
       ErrorCode::path_file_access_error},
      {"no free handle", SystemCall::open_read_write, EMFILE, ErrorCode::too_many_files},
      {"it cannot be renamed into place", SystemCall::rename, EIO,
       ErrorCode::path_file_access_error},
  };
  for (const Case& c : cases) {
    // Lives for one round, so each case meets its own fault alone; a ".NEW" file left by a failed
    // round is truncated by the next open.
    const ScopedFaultHook fault(fail_calls(c.call, c.error));
    EXPECT_EQ(error_of([] { write_intent("ZEMX.JNL", "ADD 7"); }), code(c.expected)) << c.name;
  }
  write_intent("ZEMX.JNL", "ADD 7");
  // Set only after the write above. EACCES, unlike ENOENT, is not skipped.
  const ScopedFaultHook fault(fail_calls(SystemCall::remove, EACCES));
  EXPECT_EQ(error_of([] { remove_intent("ZEMX.JNL"); }), code(ErrorCode::path_file_access_error));
}

}  // namespace
}  // namespace console
