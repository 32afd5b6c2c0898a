/*
 * Runs the scratch pad's loop on the terminal under the name ZEMJOT.
 */
#include "jot/jot.h"
#include "console/ncurses_terminal.h"

int main() { return console::run_on_terminal("ZEMJOT", jot::run); }
