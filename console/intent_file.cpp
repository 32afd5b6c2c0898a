// Writing, reading and removing an intent file, each forced onto the disk with the directory's
// names.
#include "console/intent_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/descriptor.h"
#include "console/error.h"
#include "console/fault_injection.h"
#include "console/file_kind.h"
#include "console/lifecycle.h"
#include "console/record_file.h"

namespace console {
namespace {

constexpr std::string_view closing_line = "END\n";

// True, with errno set, when the fault hook fails the call instead of the system.
bool injected(SystemCall call, std::string_view target) {
  const int error = injected_fault(call, target);
  if (error != 0) errno = error;
  return error != 0;
}

[[noreturn]] void raise_write_failure(int error) {
  raise(error == ENOSPC || error == EDQUOT || error == EFBIG ? ErrorCode::disk_full
                                                             : ErrorCode::path_file_access_error);
}

void write_all(int fd, const std::string& name, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put =
        injected(SystemCall::write, name) ? -1 : ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) raise_write_failure(put == 0 ? ENOSPC : errno);
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

// A medium without a cache to flush answers EINVAL or EROFS: what was written is there already.
void force_to_disk(int fd, std::string_view target) {
  while (injected(SystemCall::sync, target) || ::fdatasync(fd) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EROFS) return;
    raise_write_failure(errno);
  }
}

std::string read_all(int fd, const std::string& name) {
  std::string bytes;
  char block[4096];
  for (;;) {
    const ssize_t got = injected(SystemCall::read, name) ? -1 : ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) raise(ErrorCode::path_file_access_error);
    if (got == 0) return bytes;
    bytes.append(block, static_cast<std::size_t>(got));
  }
}

// Where an intent is written before it is renamed into place.
std::string new_name_of(std::string_view name) {
  return std::string(name) + ".NEW";
}

// Removes an intent left under its ".NEW" name by a write cut short (a kill, a full disk, an error
// ending): it never came into force, since a change begins only once its intent is renamed into
// place. Anything but a plain file under that name is none of ours and ends the program.
void remove_half_written(std::string_view name) {
  const std::string path = new_name_of(name);
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return;
    raise(ErrorCode::path_file_access_error);
  }
  if (!S_ISREG(status.st_mode)) refuse_special_file(path, status.st_mode);
  if (injected(SystemCall::remove, path) || ::unlink(path.c_str()) != 0) {
    raise(ErrorCode::path_file_access_error);
  }
  sync_directory(".");
}

}  // namespace

// The intent is written whole under this name beside it first, then renamed over it, so that an
// intent file is replaced by the next one of the same change in one step, never torn.
void write_intent(std::string_view name, std::string_view text) {
  check_for_termination();
  const std::string path = new_name_of(name);
  const int fd =
      injected(SystemCall::open_read_write, path)
          ? -1
          : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                   0666);
  if (fd < 0) {
    if (errno == EMFILE || errno == ENFILE) raise(ErrorCode::too_many_files);
    raise_write_failure(errno);
  }
  {
    const Descriptor note(fd);
    require_regular_file(note.fd(), path);
    std::string bytes(text);
    if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
    bytes += closing_line;
    write_all(note.fd(), path, bytes);
    force_to_disk(note.fd(), path);
  }
  replace_file(path, name);
}

std::optional<std::string> read_intent(std::string_view name) {
  remove_half_written(name);
  const std::string path(name);
  const int fd = injected(SystemCall::open_read_only, path)
                     ? -1
                     : ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    if (errno == ELOOP) refuse_special_file(path, S_IFLNK);
    raise(ErrorCode::path_file_access_error);
  }
  std::string bytes;
  {
    const Descriptor note(fd);
    require_regular_file(note.fd(), path);
    bytes = read_all(note.fd(), path);
  }
  if (!bytes.ends_with(closing_line)) {
    remove_intent(name);
    return std::nullopt;
  }
  bytes.resize(bytes.size() - closing_line.size());
  return bytes;
}

void remove_intent(std::string_view name) {
  bool removed = false;
  for (const std::string& path : {new_name_of(name), std::string(name)}) {
    if (injected(SystemCall::remove, path) || ::unlink(path.c_str()) != 0) {
      if (errno == ENOENT) continue;
      raise(ErrorCode::path_file_access_error);
    }
    removed = true;
  }
  if (removed) sync_directory(".");
}

}  // namespace console
