// Standard output and standard error of zemconv as streams written in blocks. Standard output
// remembers the first failing write, so that an export cut short (a full disk, a closed output)
// ends with exit status 2 and the reason.
#pragma once

#include <streambuf>
#include <string>

namespace conv {

class FdOutput : public std::streambuf {
 public:
  // The bytes of `written_first` (the notes) are written before each block of this output, so that
  // the two keep the order they were written in when both go to the same place.
  explicit FdOutput(int fd, FdOutput* written_first = nullptr);
  ~FdOutput() override;
  FdOutput(const FdOutput&) = delete;
  FdOutput& operator=(const FdOutput&) = delete;

  // Writes what is buffered and closes the descriptor. False when any byte could not be written,
  // the descriptor could not be closed or it was closed already; error() says why.
  bool close();
  // The reason of the first failure ("No space left on device"); empty while none happened.
  const std::string& error() const { return error_; }

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  bool write_all(const char* bytes, std::size_t count);
  bool drain();
  void fail(int error_number);

  int fd_;
  FdOutput* written_first_;
  bool closed_ = false;
  std::string error_;
  char buffer_[64 * 1024];
};

// Closes the output after a run and turns a failure into exit status 2 with the reason on `err`;
// otherwise returns the run's status.
int finish_output(FdOutput& output, int status, std::ostream& err);

}  // namespace conv
