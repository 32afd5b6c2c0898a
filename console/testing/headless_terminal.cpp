// The test terminal: a key script in, frames counted, the test's clock moved on by the script's
// pauses, and a clean end when the script runs out.
#include "console/testing/headless_terminal.h"

#include <algorithm>

#include "console/error.h"

namespace console::testing {
namespace {

// A pause is a zero byte, another zero byte (no key has scan code 0) and its milliseconds.
constexpr std::string_view pause_mark{"\0\0", 2};

bool is_pause(const std::string& element) {
  return element.starts_with(pause_mark);
}

std::chrono::milliseconds length_of_pause(const std::string& element) {
  return std::chrono::milliseconds(std::stoll(element.substr(pause_mark.size())));
}

std::string pause_text(std::chrono::milliseconds length) {
  return std::string(pause_mark) + std::to_string(length.count());
}

}  // namespace

std::string pause_of(std::chrono::seconds length) {
  return pause_text(length);
}

HeadlessTerminal::HeadlessTerminal(const Keys& keys) {
  add_keys(keys);
}

void HeadlessTerminal::add_keys(const Keys& keys) {
  for (const std::string& element : keys) {
    if (!element.empty() && element[0] == '\0') {
      keys_.push_back(element);
      continue;
    }
    for (char ch : element) keys_.emplace_back(1, ch);
  }
}

void HeadlessTerminal::show(const Frame& /*frame*/) {
  ++frames_;
}

bool HeadlessTerminal::pass_pause(std::chrono::milliseconds most) {
  if (keys_.empty() || !is_pause(keys_.front())) return false;
  const std::chrono::milliseconds length = length_of_pause(keys_.front());
  const std::chrono::milliseconds passed = std::min(length, most);
  now_ += passed;
  if (passed < length) {
    keys_.front() = pause_text(length - passed);
  } else {
    keys_.pop_front();
  }
  return true;
}

std::string HeadlessTerminal::wait_key() {
  while (pass_pause(std::chrono::milliseconds::max())) {
  }
  if (keys_.empty()) {
    ended_ = true;
    throw ProgramEnd{0};
  }
  std::string key = keys_.front();
  keys_.pop_front();
  return key;
}

std::string HeadlessTerminal::wait_key_within(std::chrono::milliseconds timeout) {
  const Moment deadline = now_ + std::max(timeout, std::chrono::milliseconds(0));
  while (now_ < deadline && pass_pause(deadline - now_)) {
  }
  if (!keys_.empty() && is_pause(keys_.front())) return {};
  return wait_key();
}

std::string HeadlessTerminal::poll_key() {
  // Keys of a script are typed one at a time at each wait; none is ever waiting ahead.
  return "";
}

}  // namespace console::testing
