#include "console/ncurses_terminal.h"
#include "zem/calendar.h"

int main() {
  return console::run_on_terminal("ZEM", zem::run);
}
