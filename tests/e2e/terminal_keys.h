// The keys of the terminals the programs meet, byte for byte as each sends them, for the
// end-to-end tests that write them raw into the program's terminal: xterm, tmux and screen, rxvt
// and the Linux console, each under its own terminal type.
#pragma once

#include <string>
#include <vector>

namespace zem::e2e {

// A key as a terminal sends it, and the PC key codes the program should receive as the probe shows
// them ("00 73"); "" for a key the programs ignore.
struct SentKey {
  std::string bytes;
  std::string codes;
};

// How one terminal sends the keys the tests of the programs press.
struct TerminalKeys {
  std::string name;  // the terminal program
  std::string term;  // its terminal type
  std::string f1, home, page_up;
  std::string ctrl_left, ctrl_right, ctrl_end;
  std::string shift_right, shift_f5;
  // Every key the terminal sends, plain and with the modifiers 2-8 where it has a form for them.
  std::vector<SentKey> keys;
};

// The terminals whose terminal type this machine knows: screen and screen-256color as tmux and
// GNU screen send (tmux itself), xterm-256color as xterm sends and as tmux sends under that type,
// rxvt-unicode and linux.
std::vector<TerminalKeys> known_terminals();

// The keys of a list that the programs ignore, one after the other.
std::string ignored_keys(const std::vector<SentKey>& keys);

}  // namespace zem::e2e
