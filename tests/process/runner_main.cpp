// zem_headless_runner: the scratch pad or the address book as a real process without a screen, so
// that tests can hold it at a key wait, feed it keys through a pipe, signal it or kill it.
//
//   zem_headless_runner zemjot|zemadrs [--date YYYY-MM-DD] [--hold-at TEXT]
//
// Standard input is the keyboard, read blocking: each byte is an ordinary key, a zero byte and
// the byte after it an extended key; its end finishes the run as a used-up key script does
// (status 0). Before every key wait the 25 screen rows go to standard output in UTF-8, followed by
// the line "== key wait ==". With --hold-at, the first frame shown that contains the text is
// written followed by "== held ==", and the program stays in that moment of its work until a
// termination signal arrives. The hand-off to the calendar writes "== hand-over to PATH ==" and
// ends with status 0. SIGTERM, SIGHUP and SIGINT end the program as on the real terminal, with
// status 128 plus the signal number; the error ending's line goes to standard error.
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "adrs/adrs.h"
#include "console/cp437.h"
#include "console/error.h"
#include "console/lifecycle.h"
#include "console/terminal.h"
#include "jot/jot.h"
#include "zem/calendar.h"

namespace zem::process {
namespace {

constexpr std::array<int, 3> termination_signals{SIGTERM, SIGHUP, SIGINT};
volatile std::sig_atomic_t signal_arrived = 0;

void on_termination_signal(int signal_number) {
  signal_arrived = signal_number;
  console::request_termination(signal_number);
}

// Without SA_RESTART, so that a signal ends a blocking read or wait at once.
void catch_termination_signals() {
  struct sigaction action {};
  action.sa_handler = on_termination_signal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : termination_signals) sigaction(signal_number, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);  // a test that stopped reading the screens is no failure here
}

// Holds the termination signals back while it lives, so that a check of the flag and the sleep
// after it cannot miss a signal arriving in between.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal_number : termination_signals) sigaddset(&blocked, signal_number);
    sigprocmask(SIG_BLOCK, &blocked, &previous_);
  }
  ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;
  const sigset_t& previous() const { return previous_; }

 private:
  sigset_t previous_{};
};

void write_out(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

std::string screen_text(const console::Frame& frame) {
  std::string text;
  for (int row = 1; row <= console::screen_rows; ++row) {
    std::string bytes;
    for (int column = 1; column <= console::screen_columns; ++column)
      bytes.push_back(static_cast<char>(frame.at(row, column).ch));
    text += console::cp437_to_utf8(bytes) + '\n';
  }
  return text;
}

class PipeTerminal : public console::Terminal {
 public:
  explicit PipeTerminal(std::string hold_text) : hold_text_(std::move(hold_text)) {}

  void show(const console::Frame& frame) override {
    frame_ = frame;
    if (hold_text_.empty() || screen_text(frame).find(hold_text_) == std::string::npos) return;
    hold_text_.clear();
    write_out(screen_text(frame) + "== held ==\n");
    wait_for_signal();
  }
  std::string wait_key() override {
    write_out(screen_text(frame_) + "== key wait ==\n");
    const char first = next_byte();
    if (first != '\0') return std::string(1, first);
    return {'\0', next_byte()};
  }
  // The test's keys are what ends a wait: time that passes without one is not a key.
  std::string wait_key_within(std::chrono::milliseconds /*timeout*/) override { return wait_key(); }
  // Keys are taken one at a time at each wait; none is ever reported waiting ahead, so the
  // keyboard flushes of the programs drop nothing that the test typed ahead.
  std::string poll_key() override { return ""; }
  void beep() override {}
  void release() override {}
  void resume() override {}
  bool interactive() const override { return false; }

 private:
  static void wait_for_signal() {
    const SignalsBlocked blocked;
    while (signal_arrived == 0) sigsuspend(&blocked.previous());
  }

  // The next byte of standard input, waiting for it; a termination signal ends the wait through
  // the program's own check, the end of the input ends the run.
  char next_byte() {
    while (next_ == end_) {
      {
        const SignalsBlocked blocked;
        console::check_for_termination();
        pollfd keyboard{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
        ::ppoll(&keyboard, 1, nullptr, &blocked.previous());
      }
      console::check_for_termination();
      const ssize_t got = ::read(STDIN_FILENO, buffer_.data(), buffer_.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) throw console::ProgramEnd{0};
      next_ = 0;
      end_ = static_cast<std::size_t>(got);
    }
    return buffer_[next_++];
  }

  std::string hold_text_;
  console::Frame frame_{};
  std::array<char, 4096> buffer_{};
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

struct Options {
  std::string program;
  std::string hold_text;
  bool fixed_date = false;
  console::Date date;
};

bool read_date(std::string_view text, console::Date& date) {
  return std::sscanf(std::string(text).c_str(), "%4d-%2d-%2d", &date.year, &date.month,
                     &date.day) == 3;
}

bool read_options(int argc, char** argv, Options& options) {
  if (argc < 2) return false;
  options.program = argv[1];
  if (options.program != "zemjot" && options.program != "zemadrs" && options.program != "zem") {
    return false;
  }
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    if (name == "--date") {
      if (!read_date(argv[i + 1], options.date)) return false;
      options.fixed_date = true;
    } else if (name == "--hold-at") {
      options.hold_text = argv[i + 1];
    } else {
      return false;
    }
  }
  return argc % 2 == 0;
}

// The system host, with the date fixed on request and the hand-off reported instead of made.
console::Host runner_host(const Options& options) {
  console::Host host = console::system_host();
  if (options.fixed_date) host.today = [date = options.date] { return date; };
  host.exec = [](const std::string& path) {
    write_out("== hand-over to " + path + " ==\n");
    ::_exit(0);
  };
  return host;
}

int run(const Options& options) {
  catch_termination_signals();
  PipeTerminal terminal(options.hold_text);
  if (options.program == "zem") {
    return console::run_program("ZEM", terminal, runner_host(options), zem::run);
  }
  const bool scratch_pad = options.program == "zemjot";
  const std::function<void()> body = scratch_pad ? jot::run : adrs::run;
  return console::run_program(scratch_pad ? "ZEMJOT" : "ZEMADRS", terminal, runner_host(options),
                              body);
}

}  // namespace
}  // namespace zem::process

int main(int argc, char** argv) {
  zem::process::Options options;
  if (!zem::process::read_options(argc, argv, options)) {
    std::fprintf(
        stderr,
        "usage: zem_headless_runner zemjot|zemadrs|zem [--date YYYY-MM-DD] [--hold-at TEXT]\n");
    return 2;
  }
  return zem::process::run(options);
}
