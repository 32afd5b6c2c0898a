// Random-key sessions: a program started again and again on its files as the runs before left
// them, each run fed screen-weighted random keys until its share of the keys is used up or it
// hands over to the calendar. At every key wait the screen's cursor and the data files are
// checked (file_watch.h, record_rules.h); a run that ends through the error ending, throws, or
// stops reaching key waits is a fault as well. Only Ctrl+C's break ending is a normal end.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/robustness/key_source.h"
#include "tests/robustness/world.h"

namespace zem::robustness {

enum class StartState { no_files, few_records, many_records, marks_and_odd_bytes, damaged_files };
inline constexpr std::array<StartState, 5> all_start_states = {
    StartState::no_files, StartState::few_records, StartState::many_records,
    StartState::marks_and_odd_bytes, StartState::damaged_files};
const char* start_state_name(StartState state);

// Writes the program's files for the start state into the world's directory.
void put_start_state(const World& world, Program program, StartState state);

struct SessionPlan {
  Program program = Program::jot;
  StartState start = StartState::few_records;
  std::uint64_t seed = 1;
  std::uint64_t keys = 1000;         // in all runs together
  std::uint64_t longest_run = 3000;  // keys
};

struct SessionFigures {
  std::uint64_t keys = 0;
  std::uint64_t runs = 0;
  std::uint64_t hand_overs = 0;
  std::uint64_t break_endings = 0;
  std::array<std::uint64_t, 3> writes{};               // record writes per data file
  std::array<std::uint64_t, context_count> answers{};  // key choices per kind of screen
  std::vector<std::string> violations;  // each with the session, run and key it was found at

  void add(const SessionFigures& other);
};

SessionFigures run_random_session(const SessionPlan& plan);

}  // namespace zem::robustness
