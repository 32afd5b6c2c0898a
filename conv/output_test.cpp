// Standard output of zemconv: an export whose bytes cannot all be written, flushed or closed ends
// with exit status 2 and the reason, whatever was written before.
#include "conv/output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "conv/conv.h"

namespace conv {
namespace {

struct OutputCase {
  const char* name;
  int (*open)();
  int status;
  const char* err;
};

int dev_full() {
  return ::open("/dev/full", O_WRONLY);
}
int dev_null() {
  return ::open("/dev/null", O_WRONLY);
}
int closed_descriptor() {
  const int fd = ::open("/dev/null", O_WRONLY);
  ::close(fd);
  return fd;
}

TEST(FdOutput, AnyByteNotWrittenEndsWithStatusTwoAndTheReason) {
  const OutputCase cases[] = {
      {"written", dev_null, exit_success, ""},
      {"full device", dev_full, exit_failure,
       "zemconv: cannot write standard output: No space left on device\n"},
      {"closed output", closed_descriptor, exit_failure,
       "zemconv: cannot write standard output: Bad file descriptor\n"},
  };
  for (const OutputCase& c : cases) {
    for (const std::size_t size : {std::size_t{10}, std::size_t{200000}}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size));
      FdOutput output(c.open());
      std::ostream out(&output);
      out << std::string(size, 'x');
      std::ostringstream err;
      EXPECT_EQ(finish_output(output, exit_success, err), c.status);
      EXPECT_EQ(err.str(), c.err);
    }
  }
}

// Notes and output sent to the same file come out in the order of an unbuffered standard error:
// each note before the block of output written after it, the last notes when they are closed.
TEST(FdOutput, NotesAreWrittenBeforeEachBlockOfOutput) {
  char name[] = "/tmp/zem-output-XXXXXX";
  const int file = ::mkstemp(name);
  ASSERT_GE(file, 0);
  {
    FdOutput notes(::dup(file));
    std::ostream err(&notes);
    FdOutput output(::dup(file), &notes);
    std::ostream out(&output);
    err << "note 1\n";
    out << "count\n";
    err << "note 2\n";
    out << std::string(100000, 'x');
    out << "end\n";
    err << "note 3\n";
    EXPECT_EQ(finish_output(output, exit_success, err), exit_success);
    err << "note 4\n";
  }
  std::string written(200000, '\0');
  written.resize(static_cast<std::size_t>(::pread(file, written.data(), written.size(), 0)));
  ::close(file);
  ::unlink(name);
  EXPECT_EQ(written,
            "note 1\nnote 2\ncount\n" + std::string(100000, 'x') + "note 3\nend\nnote 4\n");
}

}  // namespace
}  // namespace conv
