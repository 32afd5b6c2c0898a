// A terminal for tests: keys come from a script, frames are kept, beeps are counted. When the
// script runs out, the next wait for a key ends the run cleanly, with or without a timeout. The
// terminal keeps the test's clock too: it stands still while keys are typed and moves on only by
// the pauses of the script, so tests of timed behaviour never sleep.
#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "console/terminal.h"

namespace console::testing {

// A key script: each element is either one extended key (a text starting with a zero byte, such
// as console::key::f1), a pause (pause_of), or ordinary text typed one character at a time ("JS\r"
// types J, S, Enter).
using Keys = std::vector<std::string>;

// A script element in which no key is typed while the clock moves on by the seconds.
std::string pause_of(std::chrono::seconds length);

class HeadlessTerminal : public Terminal {
 public:
  explicit HeadlessTerminal(const Keys& keys = {});
  void add_keys(const Keys& keys);

  void show(const Frame& frame) override;
  // Pauses pass on the clock; the end of the script ends the run.
  std::string wait_key() override;
  // Pauses pass on the clock up to the timeout: a pause that goes on past it ends the wait
  // without a key.
  std::string wait_key_within(std::chrono::milliseconds timeout) override;
  std::string poll_key() override;
  void beep() override { ++beeps_; }
  void release() override { ++releases_; }
  void resume() override {}
  bool interactive() const override { return interactive_; }

  void set_interactive(bool on) { interactive_ = on; }
  void set_clock(Moment now) { now_ = now; }
  Moment now() const { return now_; }
  int beeps() const { return beeps_; }
  int releases() const { return releases_; }
  int frames_shown() const { return frames_; }
  bool script_ended() const { return ended_; }
  std::size_t keys_left() const { return keys_.size(); }

 private:
  // Takes the pause at the front of the script, at most `most` of it; true when there was one.
  bool pass_pause(std::chrono::milliseconds most);

  std::deque<std::string> keys_;
  Moment now_{};
  int beeps_ = 0;
  int releases_ = 0;
  int frames_ = 0;
  bool ended_ = false;
  bool interactive_ = false;
};

}  // namespace console::testing
