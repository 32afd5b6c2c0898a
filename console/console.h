// The program's one console: the screen with its cursor and colours, and the keyboard with its
// traps and soft keys. Free functions over the layer's own state, as both programs use them.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace console {

// Installs the terminal that shows the screen and delivers keys (run_program does this). The
// console state (screen, cursor, colours, traps, soft keys) starts fresh.
void attach_terminal(Terminal& terminal);
Terminal& terminal();
const Screen& screen();

// Fills the screen with spaces in the current colours; cursor to row 1, column 1.
void clear_screen();
// Foreground 0-31 (16-31 blinking), background 0-15 (only the low three bits reach the cells).
// Anything else: "Illegal function call".
void set_colour(int foreground, int background);
// Row 1-25, column 1-80, else "Illegal function call". Cancels a pending wrap.
void locate(int row, int column);
int cursor_row();
int cursor_column();  // 81 while a wrap is pending

// One item at the cursor by the fit and wrap rules; `newline` adds a newline after it.
void print_text(std::string_view text, Ending ending = stay);
// The number text of the value followed by one space, as one item (" 5 ", "-5 ").
void print_number(double value, Ending ending = stay);
// A whole number right-aligned in a field of as many places as the format has "#" characters;
// "%" and the whole number when it does not fit ("###" with 1234 gives "%1234").
void print_formatted(std::string_view format, double value, Ending ending = stay);
// Spaces up to column ((max(n,1)-1) mod 80)+1, after a newline when the cursor is past it.
void tab_to(int column);

// The next key: "" when none is waiting (never waits), one byte for an ordinary key, a zero byte
// and the scan code for an extended key. Trapped keys never arrive; F1-F10 with a soft-key string
// deliver the string one character per call.
std::string read_key();
// As read_key, but blocks until a key arrives; the screen is brought up to date first.
std::string wait_key();
// As wait_key, but only until the host's clock (clock_now) reaches the deadline: then "" without
// a key. A deadline already passed gives a key only when one is waiting.
std::string wait_key_until(Moment deadline);
// Hands an ordinary key back: the next read_key or wait_key delivers it before anything else, so
// a screen that waits for a key to choose what to do can pass a typed digit on to a line entry.
void unread_key(char key);
// Sounds the bell.
void beep();
// Sends the screen to the terminal now (for progress marks during long work).
void present();

// Switches the trap of one extended key (key::f1 ...) on or off; a trapped key is swallowed.
void set_key_trap(std::string_view key, bool on);
// Stores the first 15 characters of the text as soft-key string n (1-10); else "Illegal function
// call".
void set_soft_key(int n, std::string_view text);
// This platform has no keyboard flag byte: the Num Lock calls only keep the state.
void num_lock_on();
void num_lock_off();
bool num_lock_state();

// Switches every key trap off and forgets a soft-key expansion in progress (clear_all_state).
void clear_key_state();
// Empties the keyboard buffer (what is waiting at the terminal included).
void flush_keyboard();

// The screen itself, for the layer's own line entry and error ending, which place characters and
// the cursor directly.
Screen& mutable_screen();

}  // namespace console
