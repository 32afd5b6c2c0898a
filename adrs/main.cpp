#include "adrs/adrs.h"
#include "console/ncurses_terminal.h"

int main() { return console::run_on_terminal("ZEMADRS", adrs::run); }
