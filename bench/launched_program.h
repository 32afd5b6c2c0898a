// A real program started on a pseudo-terminal of its own, 80x25, for the figures taken from
// outside: launch times, processor time at a key wait and peak memory.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zem::bench {

// Everything the terminal side receives until it has been quiet for the time given.
std::string drain(int master, std::chrono::milliseconds quiet = std::chrono::milliseconds(30));

class LaunchedProgram {
 public:
  // Spawns the program (argv[0] is its path) without copying this process, in `directory` when
  // one is given, with TERM=xterm-256color, on the day `today` ("YYYY-MM-DD") of the test clock
  // when one is given, and with the further settings ("NAME=value": a peer's HOME, say).
  explicit LaunchedProgram(const std::vector<std::string>& argv, const std::string& directory = {},
                           const std::string& today = {},
                           const std::vector<std::string>& settings = {});
  // Ends the program with SIGTERM and waits for it.
  ~LaunchedProgram();
  LaunchedProgram(const LaunchedProgram&) = delete;
  LaunchedProgram& operator=(const LaunchedProgram&) = delete;

  // Reads until the text has arrived in what the program drew since the last wait or the last
  // keys typed; the time from the launch.
  std::chrono::steady_clock::duration wait_for(std::string_view text);
  // Types the keys while reading what the program draws, so that neither side waits for the other.
  void type(std::string_view keys);
  // Reads what the program draws until it has been quiet for the time given.
  void wait_until_quiet(std::chrono::milliseconds quiet);

  // What the program drew since the last wait or the last keys typed, read until it has been quiet
  // for the time given or has ended, and when its last byte arrived.
  struct Drawn {
    std::string bytes;
    std::chrono::steady_clock::time_point last_byte;
  };
  Drawn drawn_until_quiet(std::chrono::milliseconds quiet);
  std::chrono::steady_clock::time_point launched_at() const { return started_; }

  // User and system time in milliseconds, from /proc/<pid>/stat.
  double processor_ms() const;
  // The name of the program the process runs now (it changes when the program hands over).
  std::string running_program() const;
  // The read calls the program has made so far (syscr of /proc/<pid>/io).
  std::int64_t read_calls() const;
  // The write calls the program has made so far (syscw of /proc/<pid>/io).
  std::int64_t write_calls() const;
  // The peak resident memory of the program so far in KB (VmHWM of /proc/<pid>/status).
  long peak_memory_kb() const;

  int master() const { return master_; }

 private:
  void receive();
  // Reads what has arrived; false once the program has ended and closed its terminal.
  bool take_arrived();

  std::string received_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point last_arrival_;
  pid_t pid_ = -1;
  int master_ = -1;
};

}  // namespace zem::bench
