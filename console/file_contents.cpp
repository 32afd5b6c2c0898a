// The held record files: their read-only mappings, the memory budget they share, and the guard
// that turns a page the system cannot supply into the layer's error instead of a bus error.
#include "console/file_contents.h"

#include <signal.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstring>

#include "console/error.h"
#include "console/fault_injection.h"

namespace console {

namespace {

std::int64_t reserved_bytes = 0;

std::int64_t steps_up_to(std::int64_t length) {
  const std::int64_t steps = (length + FileContents::block_size - 1) / FileContents::block_size;
  return steps * FileContents::block_size;
}

// A copy from a mapping ends in a bus error when the page cannot be read or no longer lies within
// the file. While such a copy runs, the handler leaves it for copy_guarded; any other bus error is
// the program's own and gets the handling it had before.
volatile sig_atomic_t copying = 0;
sigjmp_buf copy_failed;
struct sigaction before_guard {};

void on_bus_error(int, siginfo_t*, void*) {
  if (copying) siglongjmp(copy_failed, 1);
  ::sigaction(SIGBUS, &before_guard, nullptr);  // the faulting access repeats under it
}

// True once the guard is in place; a mapping is made only then.
bool guard_installed() {
  static const bool installed = [] {
    struct sigaction guard {};
    guard.sa_sigaction = on_bus_error;
    // Not blocked while handled, so that leaving the handler needs no mask restored (no system
    // call per copy).
    guard.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&guard.sa_mask);
    return ::sigaction(SIGBUS, &guard, &before_guard) == 0;
  }();
  return installed;
}

// Copies the bytes; false when the system could not supply a page of `from`.
bool copy_guarded(char* into, const char* from, std::size_t size) {
  if (sigsetjmp(copy_failed, 0) != 0) {
    copying = 0;
    return false;
  }
  copying = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(into, from, size);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  copying = 0;
  return true;
}

}  // namespace

FileContents::FileContents(std::int64_t length, bool may_hold)
    : length_(length), holding_(may_hold ? Holding::undecided : Holding::not_held) {}

FileContents::~FileContents() {
  stop_holding();
}

std::int64_t FileContents::reserved() {
  return reserved_bytes;
}

void FileContents::unmap() {
  if (mapping_ != nullptr) ::munmap(const_cast<char*>(mapping_), mapped_size_);
  mapping_ = nullptr;
  mapped_size_ = 0;
}

void FileContents::stop_holding() {
  unmap();
  reserved_bytes -= reserved_size_;
  reserved_size_ = 0;
  holding_ = Holding::not_held;
}

// Takes from the budget a step for every step up to the length of a held file.
void FileContents::reserve_steps() {
  if (holding_ != Holding::held) return;
  const std::int64_t more = steps_up_to(length_) - reserved_size_;
  if (more <= 0) return;
  if (more > budget - reserved_bytes) return stop_holding();
  reserved_bytes += more;
  reserved_size_ += more;
}

// Maps the file anew, read-only and shared with the file so that the layer's writes show in it,
// when it has grown past its mapping (or was empty when first read). The mapping covers the steps
// reserved, of which only the part up to the length is ever touched. A file the system will not
// map (or that could not be read safely through a mapping, without the guard) is held no longer.
bool FileContents::map_up_to_length(const MappingSource& source) {
  unmap();
  const auto size = static_cast<std::size_t>(reserved_size_);
  void* mapping = !guard_installed() || injected_fault(SystemCall::map, source.name) != 0
                      ? MAP_FAILED
                      : ::mmap(nullptr, size, PROT_READ, MAP_SHARED, source.fd, 0);
  if (mapping == MAP_FAILED) {
    stop_holding();
    return false;
  }
  mapping_ = static_cast<const char*>(mapping);
  mapped_size_ = size;
  return true;
}

bool FileContents::copy_out(std::int64_t offset, char* into, std::size_t size,
                            const MappingSource& source) {
  if (holding_ == Holding::undecided) {
    holding_ = Holding::held;
    reserve_steps();
  }
  if (holding_ != Holding::held) return false;
  if (static_cast<std::int64_t>(mapped_size_) < length_ && !map_up_to_length(source)) return false;
  const std::int64_t held_size =
      std::clamp<std::int64_t>(length_ - offset, 0, static_cast<std::int64_t>(size));
  const auto copied = static_cast<std::size_t>(held_size);
  if (copied > 0 && !copy_guarded(into, mapping_ + offset, copied)) {
    stop_holding();
    raise(ErrorCode::path_file_access_error);
  }
  if (copied < size) std::memset(into + copied, 0, size - copied);
  return true;
}

void FileContents::note_written(std::int64_t offset, std::size_t size) {
  length_ = std::max(length_, offset + static_cast<std::int64_t>(size));
  reserve_steps();
}

void FileContents::note_cut(std::int64_t length) {
  length_ = std::min(length_, length);
}

}  // namespace console
