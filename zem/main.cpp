#include <iostream>

#include "console/command_line.h"
#include "console/lifecycle.h"
#include "console/ncurses_terminal.h"
#include "zem/agenda_command.h"
#include "zem/calendar.h"

int main(int argc, char** argv) {
  const console::ProgramSummary program{
      "zem", "the desk calendar of the ZEM desk suite",
      " [FOLDER]\n       zem --agenda [DAYS] [FOLDER]",
      "It keeps the desk's files in FOLDER, else in $ZEM_DESK, else in the current directory.\n"
      "--agenda prints the entries of today and the DAYS-1 days after it and exits."};
  if (const auto status = console::answer_help_or_version(program, argc, argv, std::cout))
    return *status;
  if (const auto status =
          zem::answer_agenda(argc, argv, console::system_host().today(), std::cout, std::cerr))
    return *status;
  if (const auto failure = zem::change_to_desk(argc, argv)) {
    std::cerr << "ZEM cannot start: " << *failure << ".\n";
    return 1;
  }
  return console::run_on_terminal("ZEM", zem::run);
}
