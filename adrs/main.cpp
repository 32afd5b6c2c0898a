/*
 * Answers a help or version request on the command line and exits with its status, or else runs
 * the address book on the terminal.
 */
#include <iostream>

#include "adrs/adrs.h"
#include "console/command_line.h"
#include "console/ncurses_terminal.h"

int main(int argc, char** argv) {
  const console::ProgramSummary program{"zemadrs", "the address book of the ZEM desk suite"};
  if (const auto status = console::answer_help_or_version(program, argc, argv, std::cout))
    return *status;
  return console::run_on_terminal("ZEMADRS", adrs::run);
}
