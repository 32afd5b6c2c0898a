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
  conv::FdOutput output(STDOUT_FILENO);
  std::ostream out(&output);
  const int status = conv::run_conv(args, out, std::cerr, console::system_host().today());
  return conv::finish_output(output, status, std::cerr);
}
