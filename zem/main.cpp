#include <iostream>

#include "console/command_line.h"
#include "console/ncurses_terminal.h"
#include "zem/calendar.h"

int main(int argc, char** argv) {
  const console::ProgramSummary program{
      "zem", "the desk calendar of the ZEM desk suite", " [FOLDER]",
      "It keeps the desk's files in FOLDER, else in $ZEM_DESK, else in the current directory."};
  if (const auto status = console::answer_help_or_version(program, argc, argv, std::cout))
    return *status;
  if (const auto failure = zem::change_to_desk(argc, argv)) {
    std::cerr << "ZEM cannot start: " << *failure << ".\n";
    return 1;
  }
  return console::run_on_terminal("ZEM", zem::run);
}
