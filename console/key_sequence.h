// The keys a terminal sends as escape sequences, decoded into the PC key texts of keys.h. Bytes
// in, key out, the same for every terminal type: the forms of xterm, tmux and screen, rxvt and the
// Linux console are all known at once, since a terminal inside another (tmux in an xterm, an
// xterm type in tmux) sends the forms of one under the name of the other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

struct KeySequence {
  // How many bytes from the front of the input make up the key; 0 while the input may be the start
  // of a longer sequence and more bytes may follow.
  std::size_t length = 0;
  // The PC key text; empty for a key the programs ignore (Shift+Right, Alt+F5, Ctrl+Home, a
  // sequence of no key at all).
  std::string key;
};

// Decodes the key at the front of input, which begins with Esc.
//
// Known forms: CSI (Esc [) and SS3 (Esc O) sequences for the cursor and editing keys, F1-F12,
// Shift+Tab and the keypad's Enter and characters; the Linux console's Esc [ [ A to E for F1-F5;
// modifiers as xterm sends them (a last parameter 2-16: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8) and as
// rxvt does (a last byte $ for Shift, ^ for Ctrl, @ for both; Esc [ a-d for Shift and Esc O a-d for
// Ctrl on the arrows; an Esc before the sequence for Alt). A modified key is the PC key the line
// entry knows for it (Ctrl with Left, Right or End) or else an ignored key. Esc and a letter or a
// digit is that key's Alt key. Esc followed by anything else is the Esc key alone (length 1): the
// byte after it is a key of its own.
//
// With more_may_follow false the input is all there is (the short wait after Esc has passed): a
// lone Esc is Esc, Esc O is Alt+O and a sequence cut short is an ignored key. A sequence broken
// by a byte that cannot belong to it (a control character, say) is an ignored key that ends
// before that byte.
KeySequence decode_key_sequence(std::string_view input, bool more_may_follow);

}  // namespace console
