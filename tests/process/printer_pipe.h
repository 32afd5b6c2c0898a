// A named pipe standing in for the printer: the test reads the report from it as far as it
// likes, so that a report longer than the pipe waits in the middle for the printer to take more.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace zem::e2e {

class PrinterPipe {
 public:
  // Makes the pipe and opens its reading end, so that a program can open it for writing at once.
  explicit PrinterPipe(const std::filesystem::path& path);
  ~PrinterPipe();
  PrinterPipe(const PrinterPipe&) = delete;
  PrinterPipe& operator=(const PrinterPipe&) = delete;

  // The environment setting that makes the pipe the programs' printer.
  std::string setting() const { return "ZEM_PRINTER=" + path_.string(); }
  // Bytes the program has put in that nobody has read yet.
  int waiting() const;
  // Reads until the report holds at least `count` bytes; false when they did not come in time.
  bool read_at_least(std::size_t count, std::chrono::milliseconds timeout);
  // Reads until the program closes its end; false when it did not in time.
  bool read_to_end(std::chrono::milliseconds timeout);
  // Everything read so far.
  const std::string& report() const { return report_; }

 private:
  // Reads what is there, waiting up to the timeout; false at the end of the pipe or the timeout.
  bool read_some(std::chrono::milliseconds timeout);

  std::filesystem::path path_;
  int reader_ = -1;
  int keeper_ = -1;  // a writing end of the test's own, so that the pipe has no end before use
  std::string report_;
};

}  // namespace zem::e2e
