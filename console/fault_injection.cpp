// The one fault hook of the layer, and the common hook that fails a kind of call from some point.
#include "console/fault_injection.h"

#include <utility>

namespace console {

namespace {

FaultHook& installed_hook() {
  static FaultHook hook;
  return hook;
}

}  // namespace

void set_fault_hook(FaultHook hook) {
  installed_hook() = std::move(hook);
}

int injected_fault(SystemCall call, std::string_view target) {
  const FaultHook& hook = installed_hook();
  return hook ? hook(call, target) : 0;
}

FaultHook fail_calls(SystemCall call, int error, int passing, std::string target) {
  return [=, seen = 0](SystemCall made, std::string_view made_on) mutable {
    if (made != call || (!target.empty() && made_on != target)) return 0;
    return seen++ < passing ? 0 : error;
  };
}

}  // namespace console
