// The printer as a named pipe that the test reads.
#include "tests/process/printer_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace zem::e2e {
namespace {

int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  // Past the deadline the result is 0 and not negative, because poll takes a negative timeout as
  // waiting without limit.
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

}  // namespace

PrinterPipe::PrinterPipe(const std::filesystem::path& path) : path_(path) {
  ::mkfifo(path.c_str(), 0600);
  // The reading end comes first: a non-blocking open for writing fails while nobody has the pipe
  // open for reading.
  reader_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  keeper_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

PrinterPipe::~PrinterPipe() {
  // read_to_end may already have closed this end and left -1.
  if (keeper_ >= 0) ::close(keeper_);
  ::close(reader_);
}

int PrinterPipe::waiting() const {
  int count = 0;
  ::ioctl(reader_, FIONREAD, &count);
  return count;
}

bool PrinterPipe::read_some(std::chrono::milliseconds timeout) {
  pollfd pipe_end{.fd = reader_, .events = POLLIN, .revents = 0};
  // No data in time and a failed poll both count as nothing read.
  if (::poll(&pipe_end, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char buffer[16384];
  const ssize_t got = ::read(reader_, buffer, sizeof buffer);
  if (got <= 0) return false;
  // One call takes up to 16384 bytes, so read_at_least(100) may leave far more than 100 in the
  // report.
  report_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

bool PrinterPipe::read_at_least(std::size_t count, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The count covers the whole report since the start, not just new bytes, and one deadline holds
  // for all the reads together.
  while (report_.size() < count) {
    if (!read_some(std::chrono::milliseconds(milliseconds_until(deadline)))) return false;
  }
  return true;
}

bool PrinterPipe::read_to_end(std::chrono::milliseconds timeout) {
  // While the test holds a writing end itself, the pipe never reports its end. Call this only once
  // the program has the pipe open, or the end comes at once.
  if (keeper_ >= 0) ::close(keeper_);
  keeper_ = -1;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (read_some(std::chrono::milliseconds(milliseconds_until(deadline)))) {
  }
  // read_some returns false for the timeout as well as for the end; the hang-up flag, which poll
  // sets without being asked, tells them apart.
  pollfd pipe_end{.fd = reader_, .events = POLLIN, .revents = 0};
  return ::poll(&pipe_end, 1, 0) > 0 && (pipe_end.revents & POLLHUP) != 0;
}

}  // namespace zem::e2e
