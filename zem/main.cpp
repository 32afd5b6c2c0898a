/*
 * Answers a help or version request on the command line and stops, or else runs the calendar on a
 * terminal.
 */
#include <iostream>

#include "console/command_line.h"
#include "console/ncurses_terminal.h"
#include "zem/calendar.h"

int main(int argc, char** argv) {
  const console::ProgramSummary program{"zem", "the desk calendar of the ZEM desk suite"};
  if (const auto status = console::answer_help_or_version(program, argc, argv, std::cout))
    return *status;
  return console::run_on_terminal("ZEM", zem::run);
}
