// Two programs on the same files: a data file open in one process is refused to another with
// "Permission denied" before anything is written, while this process may open it under a second
// number; file systems without locks are used unlocked. Each test runs a real second process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/error.h"
#include "console/fault_injection.h"
#include "console/record_file.h"
#include "console/testing/session.h"

namespace console {
namespace {

using testing::code;
using testing::error_of;
using testing::no_error;

using LockingTest = testing::LayerFixture;

constexpr int opened = testing::no_error;  // what a process reports when its opens succeeded

// A second process in the same directory. It runs the opens with the layer, reports their
// result through a pipe and then keeps its files open until it is let go.
class OtherProcess {
 public:
  explicit OtherProcess(const std::function<void()>& opens) {
    int report[2], release[2];
    if (::pipe(report) != 0 || ::pipe(release) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(report[0]);
      ::close(release[1]);
      run_child(opens, report[1], release[0]);
    }
    ::close(report[1]);
    ::close(release[0]);
    report_ = report[0];
    release_ = release[1];
  }
  ~OtherProcess() { finish(); }
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;

  // What the opens gave: `opened` or the error code; waits until they are done.
  int result() {
    int value = -1;
    if (::read(report_, &value, sizeof value) != sizeof value) return -1;
    return value;
  }
  // Lets the process end, which closes its files.
  void finish() {
    if (pid_ <= 0) return;
    ::close(release_);
    ::close(report_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  [[noreturn]] static void run_child(const std::function<void()>& opens, int report, int release) {
    // The handles copied from this test process are not the other program's own.
    for (int file = 1; file <= max_file_number; ++file) close_file(file);
    const int value = error_of(opens);
    if (::write(report, &value, sizeof value) != sizeof value) std::_Exit(2);
    char ignored;
    while (::read(release, &ignored, 1) < 0 && errno == EINTR) {
    }
    std::_Exit(0);
  }

  pid_t pid_ = -1;
  int report_ = -1;
  int release_ = -1;
};

// The result of the opens in a second process that ends right after them.
int result_elsewhere(const std::function<void()>& opens) {
  OtherProcess other(opens);
  return other.result();
}

// Fails the read-write and write-only opens, so that a file falls back to read-only access.
FaultHook read_only_access() {
  return [](SystemCall call, std::string_view) {
    return call == SystemCall::open_read_write || call == SystemCall::open_write_only ? EACCES : 0;
  };
}

void open_todo() {
  open_record_file("ZEM-TODO.FIL", 1, 8);
}

void open_todo_read_only() {
  ScopedFaultHook read_only(read_only_access());
  open_todo();
}

const std::string two_records = "RECORD 1RECORD 2";

TEST_F(LockingTest, AFileHeldElsewhereIsRefusedAtOnceAndFreedWhenThatProgramEnds) {
  put_file("ZEM-TODO.FIL", two_records);
  OtherProcess holder([] {
    open_todo();
    open_record_file("ZEMEVT91.FIL", 2, 35);
  });
  ASSERT_EQ(holder.result(), opened);

  EXPECT_EQ(error_of(open_todo), code(ErrorCode::permission_denied));
  EXPECT_FALSE(file_open(1));
  EXPECT_EQ(error_of([] { open_record_file("ZEMEVT91.FIL", 2, 35); }),
            code(ErrorCode::permission_denied));
  EXPECT_EQ(error_of([] { open_record_file("ZEMADRS.FIL", 3, 201); }), opened)
      << "other files stay free";
  EXPECT_EQ(error_of([] { open_for_reading("ZEM-TODO.FIL", 2); }), opened)
      << "testing that a file exists takes no lock";
  EXPECT_BYTES(file("ZEM-TODO.FIL"), two_records);
  close_all();

  holder.finish();
  open_todo();
  declare_fields(1, {8});
  set_field(1, 0, "RECORD 3");
  write_record(1, 3);
  EXPECT_BYTES(file("ZEM-TODO.FIL"), two_records + "RECORD 3");
}

TEST_F(LockingTest, ReadOnlyHandlesShareTheFileButKeepWritersOff) {
  put_file("ZEM-TODO.FIL", two_records);
  struct Case {
    const char* name;
    void (*held_by_other)();
    void (*opened_here)();
    int expected;
  } cases[] = {
      {"writer, then writer", open_todo, open_todo, code(ErrorCode::permission_denied)},
      {"writer, then reader", open_todo, open_todo_read_only, code(ErrorCode::permission_denied)},
      {"reader, then writer", open_todo_read_only, open_todo, code(ErrorCode::permission_denied)},
      {"reader, then reader", open_todo_read_only, open_todo_read_only, opened},
  };
  for (const Case& c : cases) {
    OtherProcess holder(c.held_by_other);
    ASSERT_EQ(holder.result(), opened) << c.name;
    EXPECT_EQ(error_of(c.opened_here), c.expected) << c.name;
    close_all();
  }
  EXPECT_BYTES(file("ZEM-TODO.FIL"), two_records);
}

TEST_F(LockingTest, ASecondNumberOfTheSameFileSharesTheLockUntilTheLastIsClosed) {
  put_file("ZEMSORT.FIL", two_records);
  open_record_file("ZEMSORT.FIL", 1, 8);
  open_record_file("ZEMSORT.FIL", 2, 8);  // as the programs' own flows do
  declare_fields(2, {8});
  set_field(2, 0, "NUMBER 2");
  write_record(2, 3);
  read_record(1, 3);
  EXPECT_EQ(record_buffer(1), "NUMBER 2");

  const auto open_index = [] { open_record_file("ZEMSORT.FIL", 1, 8); };
  EXPECT_EQ(result_elsewhere(open_index), code(ErrorCode::permission_denied));
  close_file(1);  // the number that took the lock
  EXPECT_EQ(result_elsewhere(open_index), code(ErrorCode::permission_denied));
  write_record(2, 4);
  close_file(2);
  EXPECT_EQ(result_elsewhere(open_index), opened);
}

TEST_F(LockingTest, ExistingFilesOnlyOpenWithoutCreatingAndReadersShare) {
  const auto open_reader = [] { open_existing_record_file("ZEM-TODO.FIL", 1, 8, true); };
  EXPECT_FALSE(open_existing_record_file("ZEM-TODO.FIL", 1, 8, true));
  EXPECT_FALSE(open_existing_record_file("ZEM-TODO.FIL", 1, 8, false));
  EXPECT_FALSE(file_open(1));
  EXPECT_TRUE(file("ZEM-TODO.FIL").empty());
  EXPECT_FALSE(std::filesystem::exists(dir() / "ZEM-TODO.FIL"));

  put_file("ZEM-TODO.FIL", two_records);
  ASSERT_TRUE(open_existing_record_file("ZEM-TODO.FIL", 1, 8, true));
  read_record(1, 2);
  EXPECT_EQ(record_buffer(1), "RECORD 2");
  EXPECT_EQ(error_of([] { write_record(1, 1); }), code(ErrorCode::path_file_access_error));
  EXPECT_EQ(result_elsewhere(open_reader), opened);
  EXPECT_EQ(result_elsewhere(open_todo), code(ErrorCode::permission_denied));
  close_all();

  OtherProcess writer(open_todo);
  ASSERT_EQ(writer.result(), opened);
  EXPECT_EQ(error_of(open_reader), code(ErrorCode::permission_denied));
  EXPECT_EQ(error_of([] { open_existing_record_file("ZEM-TODO.FIL", 1, 8, false); }),
            code(ErrorCode::permission_denied));
  EXPECT_BYTES(file("ZEM-TODO.FIL"), two_records);
}

TEST_F(LockingTest, FileSystemsWithoutLocksAreUsedUnlocked) {
  put_file("ZEM-TODO.FIL", two_records);
  for (int refusal : {ENOLCK, EINVAL, ENOTSUP}) {
    ScopedFaultHook no_locks(fail_calls(SystemCall::lock, refusal));
    open_todo();
    read_record(1, 2);
    EXPECT_EQ(record_buffer(1), "RECORD 2") << "lock refused with errno " << refusal;
    EXPECT_EQ(result_elsewhere(open_todo), opened) << "nothing held, errno " << refusal;
    close_all();
  }
  {
    ScopedFaultHook held(fail_calls(SystemCall::lock, EAGAIN));
    EXPECT_EQ(error_of(open_todo), code(ErrorCode::permission_denied));
  }
  EXPECT_FALSE(file_open(1));
}

TEST(LockingSession, AProgramOnAHeldFileEndsBeforeWritingAnything) {
  testing::Session session;
  session.put_file("ZEMADRS.FIL", two_records);
  const std::string path = (session.dir() / "ZEMADRS.FIL").string();
  OtherProcess holder([&path] { open_record_file(path, 1, 8); });
  ASSERT_EQ(holder.result(), opened);

  bool opened_here = false;
  const testing::RunResult result = session.run("ZEMADRS",
                                                [&opened_here] {
                                                  open_record_file("ZEMADRS.FIL", 1, 8);
                                                  opened_here = true;
                                                  declare_fields(1, {8});
                                                  set_field(1, 0, "OVERWRIT");
                                                  write_record(1, 1);
                                                },
                                                {});
  EXPECT_FALSE(opened_here);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.error_line.rfind("Permission denied in module ZEMADRS  at address ", 0), 0u)
      << result.error_line;
  EXPECT_EQ(result.explanations,
            std::vector<std::string>{"The file ZEMADRS.FIL is in use by another program in this "
                                     "folder; end that program first."});
  EXPECT_BYTES(session.file("ZEMADRS.FIL"), two_records);
}

}  // namespace
}  // namespace console
