// A seam for tests of failures: a hook that the record files and the printer channel ask right
// before each system call they make, so that a test can make any of those calls fail exactly as
// the system would. The programs run unchanged on top; without a hook (the default) every call
// goes to the system.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace console {

// The system calls the hook is asked about.
enum class SystemCall {
  open_read_write,  // open_record_file's first try, which creates a missing file; writing an
                    // intent file
  open_write_only,  // its fallbacks after a refusal
  open_read_only,   // the last fallback, open_for_reading, and reading an intent file
  lock,             // the lock a record file takes when it is opened
  read,             // filling a record file's read-ahead window, reading an intent file
  map,              // mapping a held record file for reading (refused: read through its window)
  write,            // writing a record (each part of it, when the system takes it in parts)
  truncate,         // cutting the part of a record off the end of a record file
  sync,             // flush_to_disk, and forcing an intent file onto the disk
  sync_directory,   // forcing a directory's names (created, renamed, removed) onto the disk
  rename,           // replacing a file by another under its name (target: the name replaced)
  remove,           // removing an intent file
  set_access,       // giving a new file the mode or the group of the file it is to replace
  printer_open,     // opening the printer device or starting its print command
  printer_write,    // writing a block of printer bytes
};

// Returns 0 to let the call go to the system, or an errno value with which the call then fails
// without reaching the system. `target` is the file name as opened, or the printer device.
using FaultHook = std::function<int(SystemCall call, std::string_view target)>;

// Installs the hook, replacing the one before; an empty hook removes it.
void set_fault_hook(FaultHook hook);
// What the layer asks before each call: 0 without a hook.
int injected_fault(SystemCall call, std::string_view target);

// A hook that fails every call of the kind on the target (any target when empty) with the error,
// once the first `passing` of those calls have gone to the system.
FaultHook fail_calls(SystemCall call, int error, int passing = 0, std::string target = {});

// Installs a hook for the lifetime of the object and removes it again.
class ScopedFaultHook {
 public:
  explicit ScopedFaultHook(FaultHook hook) { set_fault_hook(std::move(hook)); }
  ~ScopedFaultHook() { set_fault_hook(nullptr); }
  ScopedFaultHook(const ScopedFaultHook&) = delete;
  ScopedFaultHook& operator=(const ScopedFaultHook&) = delete;
};

}  // namespace console
