// Writing standard output in blocks: a short write is continued, an interrupted one repeated, and
// the first failure is kept; nothing is written after it.
#include "conv/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "conv/conv.h"

namespace conv {

FdOutput::FdOutput(int fd, FdOutput* written_first) : fd_(fd), written_first_(written_first) {
  setp(buffer_, buffer_ + sizeof buffer_);
}

FdOutput::~FdOutput() {
  if (!closed_) close();
}

void FdOutput::fail(int error_number) {
  if (error_.empty()) error_ = std::strerror(error_number);
}

bool FdOutput::write_all(const char* bytes, std::size_t count) {
  // A recorded failure ends the loop, and later calls then return false without writing.
  while (count > 0 && error_.empty()) {
    const ssize_t written = ::write(fd_, bytes, count);
    if (written < 0) {
      // After EINTR error_ stays empty, so the loop repeats the call with the same bytes; another
      // error ends it.
      if (errno != EINTR) fail(errno);
      continue;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return error_.empty();
}

bool FdOutput::drain() {
  if (written_first_ != nullptr) written_first_->drain();
  const bool written = write_all(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(buffer_, buffer_ + sizeof buffer_);
  return written;
}

FdOutput::int_type FdOutput::overflow(int_type ch) {
  if (!drain()) return traits_type::eof();
  // With eof there is no character to store, only a flush; not_eof() gives a value that means
  // success.
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  *pptr() = traits_type::to_char_type(ch);
  pbump(1);
  return ch;
}

std::streamsize FdOutput::xsputn(const char* bytes, std::streamsize count) {
  const auto room = epptr() - pptr();
  if (count <= room) {
    std::memcpy(pptr(), bytes, static_cast<std::size_t>(count));
    pbump(static_cast<int>(count));
    return count;
  }
  // Buffered bytes must go out first to keep the order. A block of 200000 bytes then goes straight
  // to the descriptor, past the 65536-byte buffer.
  if (!drain() || !write_all(bytes, static_cast<std::size_t>(count))) return 0;
  return count;
}

int FdOutput::sync() {
  return drain() ? 0 : -1;
}

bool FdOutput::close() {
  drain();
  // Marked closed whatever ::close returns, so that the destructor does not close the descriptor
  // number a second time.
  closed_ = true;
  if (::close(fd_) != 0 && errno != EINTR) fail(errno);
  return error_.empty();
}

int finish_output(FdOutput& output, int status, std::ostream& err) {
  if (output.close()) return status;
  err << "zemconv: cannot write standard output: " << output.error() << '\n';
  return exit_failure;
}

}  // namespace conv
