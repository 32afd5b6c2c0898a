// A terminal for tests: keys come from a script, frames are kept, beeps are counted. When the
// script runs out, the next wait for a key ends the run cleanly.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "console/terminal.h"

namespace console::testing {

// A key script: each element is either one extended key (a text starting with a zero byte, such
// as console::key::f1) or ordinary text typed one character at a time ("JS\r" types J, S, Enter).
using Keys = std::vector<std::string>;

class HeadlessTerminal : public Terminal {
 public:
  explicit HeadlessTerminal(const Keys& keys = {});
  void add_keys(const Keys& keys);

  void show(const Frame& frame) override;
  std::string wait_key() override;
  std::string poll_key() override;
  void beep() override { ++beeps_; }
  void release() override { ++releases_; }
  void resume() override {}
  bool interactive() const override { return interactive_; }

  void set_interactive(bool on) { interactive_ = on; }
  int beeps() const { return beeps_; }
  int releases() const { return releases_; }
  int frames_shown() const { return frames_; }
  bool script_ended() const { return ended_; }
  std::size_t keys_left() const { return keys_.size(); }

 private:
  std::deque<std::string> keys_;
  int beeps_ = 0;
  int releases_ = 0;
  int frames_ = 0;
  bool ended_ = false;
  bool interactive_ = false;
};

}  // namespace console::testing
