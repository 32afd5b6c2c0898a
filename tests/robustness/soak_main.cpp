// The long random-key run: a million keys (or --keys N) through each program, shared among its
// start states, with the keys per second and the counts printed; any fault found is printed with
// its session, run and last keys, and the exit status is then 1.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/robustness/random_session.h"

namespace {

using zem::robustness::Program;
using zem::robustness::SessionFigures;

struct Options {
  std::uint64_t keys = 1'000'000;
  std::uint64_t seed = 1991;
};

Options read_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::uint64_t value = std::strtoull(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--keys") == 0) options.keys = value;
    if (std::strcmp(argv[i], "--seed") == 0) options.seed = value;
  }
  return options;
}

void print_figures(Program program, const SessionFigures& figures, double seconds) {
  const char* files = program == Program::jot    ? "task / events / done"
                      : program == Program::adrs ? "address / index / comment"
                                                 : "events / task / address";
  std::printf("%s: %llu keys in %llu runs, %.0f keys/second\n",
              std::string(zem::robustness::program_name(program)).c_str(),
              static_cast<unsigned long long>(figures.keys),
              static_cast<unsigned long long>(figures.runs),
              static_cast<double>(figures.keys) / seconds);
  std::printf("  hand-overs to %s: %llu, break endings: %llu\n",
              program == Program::zem ? "the other programs" : "the calendar",
              static_cast<unsigned long long>(figures.hand_overs),
              static_cast<unsigned long long>(figures.break_endings));
  std::printf("  record writes (%s): %llu / %llu / %llu\n", files,
              static_cast<unsigned long long>(figures.writes[0]),
              static_cast<unsigned long long>(figures.writes[1]),
              static_cast<unsigned long long>(figures.writes[2]));
  std::printf("  answers by screen:");
  for (int c = 0; c < zem::robustness::context_count; ++c) {
    const auto count = figures.answers[static_cast<std::size_t>(c)];
    if (count == 0) continue;
    std::printf(" %s %llu;",
                zem::robustness::context_name(static_cast<zem::robustness::Context>(c)),
                static_cast<unsigned long long>(count));
  }
  std::printf("\n  faults: %zu\n", figures.violations.size());
  for (const std::string& violation : figures.violations) std::printf("%s\n", violation.c_str());
}

SessionFigures soak(Program program, const Options& options) {
  SessionFigures all;
  const std::uint64_t share = options.keys / zem::robustness::all_start_states.size();
  std::uint64_t seed = options.seed;
  for (const auto start : zem::robustness::all_start_states) {
    zem::robustness::SessionPlan plan;
    plan.program = program;
    plan.start = start;
    // Sessions of a bounded length, so that each start state is met again and again.
    for (std::uint64_t left = share; left > 0; left -= plan.keys) {
      plan.seed = seed++;
      plan.keys = std::min<std::uint64_t>(left, 50'000);
      all.add(zem::robustness::run_random_session(plan));
    }
  }
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = read_options(argc, argv);
  // Printing goes to a file in each session's directory, whatever the environment says.
  ::setenv("ZEM_PRINTER", "LPT1.PRN", 1);
  bool faults = false;
  for (Program program : {Program::jot, Program::adrs, Program::zem}) {
    const auto start = std::chrono::steady_clock::now();
    const SessionFigures figures = soak(program, options);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    print_figures(program, figures, took.count());
    faults = faults || !figures.violations.empty();
  }
  return faults ? 1 : 0;
}
