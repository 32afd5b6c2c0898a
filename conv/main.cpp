// zemconv: moves address-book, scratch-pad and calendar data in and out of the suite's files.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "console/lifecycle.h"
#include "conv/conv.h"
#include "conv/output.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Notes are written in blocks too: a note a person was refused is otherwise a write call of its
  // own. Every way out of run_conv returns here, the error ending included, so all are written.
  conv::FdOutput notes(STDERR_FILENO);
  std::ostream err(&notes);
  conv::FdOutput output(STDOUT_FILENO, &notes);
  std::ostream out(&output);
  const int status = conv::run_conv(args, out, err, console::system_host().today());
  return conv::finish_output(output, status, err);
}
