// The test terminal: a key script in, frames counted, and a clean end when the script runs out.
#include "console/testing/headless_terminal.h"

#include "console/error.h"

namespace console::testing {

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

std::string HeadlessTerminal::wait_key() {
  if (keys_.empty()) {
    ended_ = true;
    throw ProgramEnd{0};
  }
  std::string key = keys_.front();
  keys_.pop_front();
  return key;
}

std::string HeadlessTerminal::poll_key() {
  // Keys of a script are typed one at a time at each wait; none is ever waiting ahead.
  return "";
}

}  // namespace console::testing
