// How long the kill loops run: 40 kills each in `make test`, ZEM_KILLS in the longer runs of
// `make soak`; a loop may run 12 s for every 40 kills besides.
#pragma once

#include <chrono>
#include <cstdlib>

namespace zem::e2e {

inline int kills_per_loop() {
  const char* setting = std::getenv("ZEM_KILLS");
  return setting != nullptr && std::atoi(setting) > 0 ? std::atoi(setting) : 40;
}

inline std::chrono::milliseconds loop_budget() {
  return std::chrono::milliseconds(12000LL * kills_per_loop() / 40);
}

}  // namespace zem::e2e
