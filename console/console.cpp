// The console state of the running program and the screen and keyboard calls over it.
#include "console/console.h"

#include <array>
#include <bitset>

#include "console/error.h"
#include "console/lifecycle.h"
#include "console/printer.h"
#include "console/text.h"

namespace console {
namespace {

// set_soft_key cuts longer texts to this many bytes when storing them, so deliver needs no length
// check of its own.
constexpr std::size_t soft_key_length = 15;

// attach_terminal replaces this object as a whole, so a new member needs a default initialiser to
// start fresh with each terminal.
struct ConsoleState {
  // Not owned: it is null until attach_terminal runs, and the terminal must outlive the calls that
  // use it.
  Terminal* terminal = nullptr;
  Screen screen;
  std::bitset<256> traps;  // by scan code
  std::array<std::string, 10> soft_keys;
  std::string expansion;  // the rest of a soft-key string being delivered
  bool num_lock = false;
};

// Built on first use, so the state does not depend on the order in which static objects are set
// up.
ConsoleState& state() {
  static ConsoleState console_state;
  return console_state;
}

// Applies traps and soft keys to a key taken from the terminal; "" when nothing is delivered.
std::string deliver(std::string key) {
  auto& s = state();
  const unsigned char scan = key::scan_code(key);
  // The trap comes before the soft keys, so a trapped function key swallows its string as well.
  if (scan != 0 && s.traps.test(scan)) return "";
  if (scan >= key::scan_code(key::f1) && scan <= key::scan_code(key::f10)) {
    // The index relies on consecutive scan codes from F1 to F10: F3 lies two after F1 and reads
    // element 2, where set_soft_key(3, ...) stores.
    const std::string& soft = s.soft_keys[scan - key::scan_code(key::f1)];
    if (!soft.empty()) {
      // For "AB", "B" is kept here and "A" is returned. Both callers come here only with an empty
      // expansion, so nothing is overwritten.
      s.expansion = soft.substr(1);
      return soft.substr(0, 1);
    }
  }
  return key;
}

std::string next_expanded_char() {
  auto& s = state();
  std::string ch = s.expansion.substr(0, 1);
  s.expansion.erase(0, 1);
  return ch;
}

}  // namespace

void attach_terminal(Terminal& terminal) {
  // The reset must come first; done second, it would null the terminal pointer again.
  state() = ConsoleState{};
  state().terminal = &terminal;
}

Terminal& terminal() {
  return *state().terminal;
}
const Screen& screen() {
  return state().screen;
}

void clear_screen() {
  state().screen.clear();
}

void set_colour(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    raise(ErrorCode::illegal_function_call);
  }
  state().screen.set_attribute(make_attribute(foreground, background));
}

void locate(int row, int column) {
  if (row < 1 || row > Screen::rows || column < 1 || column > Screen::columns) {
    raise(ErrorCode::illegal_function_call);
  }
  state().screen.move_to(row, column);
}

int cursor_row() {
  return state().screen.cursor_row();
}
int cursor_column() {
  return state().screen.cursor_column();
}

void print_text(std::string_view text, Ending ending) {
  state().screen.write_item(text, ending);
}

void print_number(double value, Ending ending) {
  // The space is joined on before the write, so the fit rule counts it with the number.
  state().screen.write_item(text_of_number(value) + " ", ending);
}

void print_formatted(std::string_view format, double value, Ending ending) {
  state().screen.write_item(formatted_number(format, value), ending);
}

void tab_to(int column) {
  state().screen.tab_to(column);
}

std::string read_key() {
  // Characters of an expansion bypass deliver, so no trap applies to them.
  if (!state().expansion.empty()) return next_expanded_char();
  return deliver(state().terminal->poll_key());
}

std::string wait_key() {
  if (!state().expansion.empty()) return next_expanded_char();
  flush_printer();
  for (;;) {
    // Repeated on every pass, so the termination check also runs after a swallowed key, before the
    // next blocking wait.
    present();
    std::string key = deliver(state().terminal->wait_key());
    if (!key.empty()) return key;
  }
}

std::string wait_key_until(Moment deadline) {
  if (!state().expansion.empty()) return next_expanded_char();
  flush_printer();
  for (;;) {
    present();
    const std::chrono::milliseconds left = deadline - clock_now();
    std::string key = deliver(state().terminal->wait_key_within(left));
    if (!key.empty()) return key;
    if (left.count() <= 0 || clock_now() >= deadline) return "";
  }
}

void unread_key(char key) {
  // Put in front of what is left: with "B" pending, '9' gives "9B". Of several keys handed back,
  // the last comes out first.
  state().expansion.insert(0, 1, key);
}

void beep() {
  state().terminal->beep();
}

void present() {
  check_for_termination();
  state().terminal->show(state().screen.frame());
}

void set_key_trap(std::string_view key, bool on) {
  const unsigned char scan = key::scan_code(key);
  // deliver skips the trap test for scan code 0, so a trap on such a key could have no effect.
  if (scan == 0) raise(ErrorCode::illegal_function_call);
  state().traps.set(scan, on);
}

void set_soft_key(int n, std::string_view text) {
  if (n < 1 || n > 10) raise(ErrorCode::illegal_function_call);
  // An empty text removes the string, after which deliver passes the function key itself on.
  state().soft_keys[n - 1] = std::string(text.substr(0, soft_key_length));
}

void num_lock_on() {
  state().num_lock = true;
}
void num_lock_off() {
  state().num_lock = false;
}
bool num_lock_state() {
  return state().num_lock;
}

// Soft-key strings and the Num Lock state survive this call.
void clear_key_state() {
  state().traps.reset();
  state().expansion.clear();
}

void flush_keyboard() {
  state().expansion.clear();
  // Polled keys are dropped without going through deliver, so a waiting soft key cannot start a
  // new expansion.
  while (!state().terminal->poll_key().empty()) {
  }
}

// Line entry and the error ending write through the same screen; they reach it here.
Screen& mutable_screen() {
  return state().screen;
}

}  // namespace console
