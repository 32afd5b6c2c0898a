// zemconv: moves address-book and scratch-pad data in and out of the suite's files.
#include <iostream>
#include <string>
#include <vector>

#include "console/lifecycle.h"
#include "conv/conv.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return conv::run_conv(args, std::cout, std::cerr, console::system_host().today());
}
