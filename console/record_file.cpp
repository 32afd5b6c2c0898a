// The open-file table of the record files: opening with its fallbacks and the lock that keeps a
// second program off a file in use, the field slices of each record buffer, record reads served
// from the mapping of a held file or else through a read-ahead window, record writes that reach the
// file at once (and are copied into the windows), and deleting by wildcard name.
#include "console/record_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

#include "console/descriptor.h"
#include "console/error.h"
#include "console/fault_injection.h"
#include "console/file_contents.h"
#include "console/file_kind.h"
#include "console/lifecycle.h"
#include "console/link_rule.h"
#include "console/printer.h"

namespace console {

namespace {

enum class Mode { record, read_only };

struct Field {
  std::size_t offset = 0;
  std::size_t width = 0;
};

// File bytes read ahead in one call, so that a scan record by record through a file that is not
// held costs one system call per window instead of one per record. Kept equal to the file through
// every write of this layer.
struct ReadWindow {
  static constexpr std::size_t capacity = 64 * 1024;
  std::vector<char> bytes;
  std::int64_t start = 0;
  std::size_t valid = 0;  // bytes read; fewer than the capacity at the end of the file

  bool holds(std::int64_t offset, std::size_t length) const {
    return offset >= start &&
           offset + static_cast<std::int64_t>(length) <= start + static_cast<std::int64_t>(valid);
  }
};

struct OpenFile {
  bool open = false;
  Mode mode = Mode::record;
  std::string name;
  std::size_t record_length = 0;
  std::string buffer;
  std::vector<Field> fields;
  std::shared_ptr<Descriptor> handle;  // closed when its last owner lets go of it
  // The handle whose lock keeps other programs off the file; shared by every entry of the same
  // file, so that the lock lasts until the last of them is closed. Empty when nothing is locked.
  std::shared_ptr<Descriptor> lock_holder;
  dev_t device = 0;
  ino_t inode = 0;
  // When opening created the file, the folder it was created in (where its links led): its name
  // reaches the disk with the first flush_to_disk. Empty otherwise.
  std::string created_in;
  // The length and the held bytes of a regular file opened for records; shared by every entry of
  // the same file, so that a write under one number is seen under the others. Empty otherwise.
  std::shared_ptr<FileContents> contents;
  ReadWindow window;

  int fd() const { return handle->fd(); }
};

constexpr int max_record_length = 32767;
constexpr std::int64_t max_record_number = 2147483647;

std::array<OpenFile, max_file_number> open_files;

OpenFile& entry(int file) {
  if (file < 1 || file > max_file_number) raise(ErrorCode::bad_file_number);
  return open_files[static_cast<std::size_t>(file - 1)];
}

OpenFile& open_entry(int file) {
  OpenFile& entry_of_file = entry(file);
  if (!entry_of_file.open) raise(ErrorCode::bad_file_number);
  return entry_of_file;
}

OpenFile& record_entry(int file) {
  OpenFile& entry_of_file = open_entry(file);
  if (entry_of_file.mode != Mode::record) raise(ErrorCode::bad_file_mode);
  return entry_of_file;
}

const Field& field_of(int file, int index) {
  const OpenFile& entry_of_file = open_entry(file);
  if (index < 0 || static_cast<std::size_t>(index) >= entry_of_file.fields.size()) {
    raise(ErrorCode::illegal_function_call);
  }
  return entry_of_file.fields[static_cast<std::size_t>(index)];
}

std::int64_t record_offset(const OpenFile& entry_of_file, std::int64_t record) {
  if (record < 1 || record > max_record_number) raise(ErrorCode::bad_record_number);
  return (record - 1) * static_cast<std::int64_t>(entry_of_file.record_length);
}

bool has_wildcard(std::string_view name) {
  return name.find_first_of("?*") != name.npos;
}

void check_name(std::string_view name, bool wildcards_allowed) {
  if (name.empty() || name.find('\0') != name.npos || (!wildcards_allowed && has_wildcard(name))) {
    raise(ErrorCode::bad_file_name);
  }
}

// The directory part of a name, "." when it has none.
std::string directory_of(const std::string& name) {
  const auto slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

bool is_directory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The error for a failed open; `missing` is the code of a name whose directory exists but which
// itself does not.
[[noreturn]] void raise_open_failure(int error, const std::string& name, ErrorCode missing) {
  switch (error) {
    case EMFILE:
    case ENFILE:
      raise(ErrorCode::too_many_files);
    case ENAMETOOLONG:
      raise(ErrorCode::bad_file_name);
    case ENOTDIR:
      raise(ErrorCode::path_not_found);
    case EISDIR:
      refuse_special_file(name, S_IFDIR);
    case ENOENT:
      raise(is_directory(directory_of(name)) ? missing : ErrorCode::path_not_found);
    default:
      raise(ErrorCode::path_file_access_error);
  }
}

bool is_refusal(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

// True, with errno set, when the fault hook fails the call instead of the system.
bool injected(SystemCall call, std::string_view target) {
  const int error = injected_fault(call, target);
  if (error != 0) errno = error;
  return error != 0;
}

// Links in the name are followed only as the link rule allows; a refused one fails with ELOOP,
// which ends as "Path/File access error". Nothing waits: a named pipe is opened at once, to be
// refused (opened_file), rather than when a program opens its other end; on a plain file the flag
// changes nothing.
int open_file(const std::string& name, int flags, SystemCall call) {
  if (injected(call, name)) return -1;
  return open_by_link_rule(name, flags | O_NONBLOCK, 0666);
}

struct OpenedHandle {
  int fd = -1;
  bool writable = false;
  bool readable = true;
};

// Read-write access, creating the file when missing; when that is refused, write-only and then
// read-only access to an existing file. fd -1 with errno of the first refusal when all fail.
OpenedHandle open_with_fallback(const std::string& name) {
  int fd = open_file(name, O_RDWR | O_CREAT, SystemCall::open_read_write);
  if (fd >= 0 || !is_refusal(errno)) return {fd, true};
  const int refusal = errno;
  fd = open_file(name, O_WRONLY, SystemCall::open_write_only);
  if (fd >= 0) return {fd, true, false};
  if (errno == EMFILE || errno == ENFILE) return {};
  fd = open_file(name, O_RDONLY, SystemCall::open_read_only);
  if (fd >= 0) return {fd, false};
  if (errno != EMFILE && errno != ENFILE) errno = refusal;
  return {};
}

// An entry for an opened handle, not yet in the table; anything but a plain file is refused.
OpenFile opened_file(int fd, const std::string& name, Mode mode, std::size_t record_length) {
  OpenFile opened;
  opened.handle = std::make_shared<Descriptor>(fd);
  struct stat status {};
  if (::fstat(fd, &status) != 0) raise(ErrorCode::path_file_access_error);
  if (!S_ISREG(status.st_mode)) refuse_special_file(name, status.st_mode);
  opened.open = true;
  opened.mode = mode;
  opened.name = name;
  opened.record_length = record_length;
  opened.buffer.assign(record_length, '\0');
  opened.device = status.st_dev;
  opened.inode = status.st_ino;
  return opened;
}

const OpenFile* open_for_records_already(const OpenFile& opened) {
  for (const OpenFile& other : open_files) {
    if (other.open && other.mode == Mode::record && other.device == opened.device &&
        other.inode == opened.inode) {
      return &other;
    }
  }
  return nullptr;
}

// Locks the whole file for the handle's open file description: exclusive when the handle can
// write, shared when it can only read. Such locks also reach the server of a network file system
// that keeps them. Returns false where the file system keeps no locks. A file held by another
// program is named for the error ending.
bool lock_whole_file(const OpenFile& opened, bool writable) {
  struct flock whole {};
  whole.l_type = static_cast<short>(writable ? F_WRLCK : F_RDLCK);
  whole.l_whence = SEEK_SET;
  if (!injected(SystemCall::lock, opened.name) && ::fcntl(opened.fd(), F_OFD_SETLK, &whole) == 0) {
    return true;
  }
  if (errno == EAGAIN || errno == EACCES) {
    explain_ending("The file " + opened.name +
                   " is in use by another program in this folder; end that program first.");
    raise(ErrorCode::permission_denied);
  }
  if (errno == ENOLCK || errno == EINVAL || errno == ENOTSUP) return false;
  raise(ErrorCode::path_file_access_error);
}

// Keeps other programs off a file opened for records, without waiting: one that holds it already
// gives "Permission denied" before anything is read or written. A second entry of a file that this
// program has open shares the first one's lock, since a lock of its own would conflict with it.
void lock_for_records(OpenFile& opened, bool writable) {
  if (const OpenFile* first = open_for_records_already(opened)) {
    opened.lock_holder = first->lock_holder;
  } else if (lock_whole_file(opened, writable)) {
    opened.lock_holder = opened.handle;
  }
}

// Gives a file opened for records what is known of it: shared with another number it is open
// under, else its length now (taken after the lock, so that no other program changes it any more),
// its bytes held when the handle can read them and they fit into the budget.
void attach_contents(OpenFile& opened, bool readable) {
  if (const OpenFile* first = open_for_records_already(opened)) {
    opened.contents = first->contents;
    return;
  }
  struct stat status {};
  if (::fstat(opened.fd(), &status) != 0) raise(ErrorCode::path_file_access_error);
  opened.contents = std::make_shared<FileContents>(status.st_size, readable);
}

OpenFile& free_entry(std::string_view name, int file) {
  OpenFile& entry_of_file = entry(file);
  if (entry_of_file.open) raise(ErrorCode::file_already_open);
  check_name(name, false);
  return entry_of_file;
}

// Reads up to `size` bytes at the offset in one call, again when interrupted; fewer only at the end
// of the file.
std::size_t read_at(const OpenFile& entry_of_file, std::int64_t offset, char* into,
                    std::size_t size) {
  ssize_t got;
  do {
    got = injected(SystemCall::read, entry_of_file.name)
              ? -1
              : ::pread(entry_of_file.fd(), into, size, offset);
  } while (got < 0 && errno == EINTR);
  if (got < 0) raise(ErrorCode::path_file_access_error);
  return static_cast<std::size_t>(got);
}

// Fills the window around the record at offset: forward from it when the reads go on past the
// window, ending with it when they move on towards the front of the file, and with just the record
// when they jump elsewhere, so that reads scattered over a file that is not held cost no more than
// the record each.
void fill_window(OpenFile& entry_of_file, std::int64_t offset) {
  ReadWindow& window = entry_of_file.window;
  window.bytes.resize(ReadWindow::capacity);
  const auto record_length = static_cast<std::int64_t>(entry_of_file.record_length);
  const std::int64_t end = window.start + static_cast<std::int64_t>(window.valid);
  const bool forward = window.valid > 0 && offset >= window.start && offset <= end;
  const bool backward =
      window.valid > 0 && offset < window.start && offset + record_length >= window.start;
  std::int64_t start = offset;
  std::size_t size = ReadWindow::capacity;
  if (backward) {
    const auto span = static_cast<std::int64_t>(ReadWindow::capacity) - record_length;
    start = std::max<std::int64_t>(0, offset - span);
  } else if (!forward) {
    size = entry_of_file.record_length;  // a jump: a scan, if one follows, fills the window
  }
  window.valid = 0;  // a read that fails leaves the window empty
  window.valid = read_at(entry_of_file, start, window.bytes.data(), size);
  window.start = start;
}

// Copies what the window holds of the record into the buffer; the rest reads as zero bytes.
void copy_from_window(OpenFile& entry_of_file, std::int64_t offset) {
  const ReadWindow& window = entry_of_file.window;
  std::size_t available = 0;
  if (offset >= window.start && offset < window.start + static_cast<std::int64_t>(window.valid)) {
    const auto skip = static_cast<std::size_t>(offset - window.start);
    available = std::min(entry_of_file.record_length, window.valid - skip);
    std::memcpy(entry_of_file.buffer.data(), window.bytes.data() + skip, available);
  }
  std::fill(entry_of_file.buffer.begin() + static_cast<std::ptrdiff_t>(available),
            entry_of_file.buffer.end(), '\0');
}

// Writes the bytes at the offset, in as many calls as the system needs; each part that reaches the
// file is noted in what is known of it at once, so that a failure later on leaves it equal to the
// file.
void write_fully(const OpenFile& entry_of_file, std::string_view bytes, std::int64_t offset) {
  while (!bytes.empty()) {
    const ssize_t put = injected(SystemCall::write, entry_of_file.name)
                            ? -1
                            : ::pwrite(entry_of_file.fd(), bytes.data(), bytes.size(), offset);
    if (put < 0 && errno == EINTR) continue;
    if (put == 0 || (put < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))) {
      raise(ErrorCode::disk_full);
    }
    if (put < 0) raise(ErrorCode::path_file_access_error);
    if (entry_of_file.contents) {
      entry_of_file.contents->note_written(offset, static_cast<std::size_t>(put));
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
    offset += put;
  }
}

// Brings the read windows of every open entry of the same file up to date with written bytes.
void update_windows(const OpenFile& writer, std::string_view bytes, std::int64_t offset) {
  for (OpenFile& other : open_files) {
    if (!other.open || other.device != writer.device || other.inode != writer.inode) continue;
    ReadWindow& window = other.window;
    const std::int64_t from = std::max(offset, window.start);
    const std::int64_t to = std::min(offset + static_cast<std::int64_t>(bytes.size()),
                                     window.start + static_cast<std::int64_t>(window.valid));
    if (from >= to) continue;
    std::memcpy(window.bytes.data() + (from - window.start), bytes.data() + (from - offset),
                static_cast<std::size_t>(to - from));
  }
}

// Cuts the file to its whole records when a write cut short left the front of one after them. The
// read windows need nothing: they serve only the whole records they hold, and what they hold of
// the part cut off is no whole record.
void cut_to_whole_records(OpenFile& entry_of_file) {
  const std::int64_t length = entry_of_file.contents->length();
  const auto record_length = static_cast<std::int64_t>(entry_of_file.record_length);
  const std::int64_t whole = length / record_length * record_length;
  if (whole == length) return;
  int result;
  do {
    result = injected(SystemCall::truncate, entry_of_file.name)
                 ? -1
                 : ::ftruncate(entry_of_file.fd(), static_cast<off_t>(whole));
  } while (result != 0 && errno == EINTR);
  if (result != 0) raise(ErrorCode::path_file_access_error);
  entry_of_file.contents->note_cut(whole);
}

// A simple wildcard match: "?" is any one character, "*" any run of characters.
bool matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool is_open_file(const struct stat& status) {
  return std::any_of(open_files.begin(), open_files.end(), [&](const OpenFile& entry_of_file) {
    return entry_of_file.open && entry_of_file.device == status.st_dev &&
           entry_of_file.inode == status.st_ino;
  });
}

// The paths in the directory that match the pattern: files, not directories; names starting with
// "." only when the pattern does. One that is open under a file number: "File already open".
std::vector<std::string> matching_files(const std::string& directory, std::string_view pattern) {
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) {
    raise(errno == ENOENT || errno == ENOTDIR ? ErrorCode::path_not_found
                                              : ErrorCode::path_file_access_error);
  }
  std::vector<std::string> paths;
  while (const dirent* item = ::readdir(listing)) {
    const std::string_view name = item->d_name;
    if (name.front() == '.' && pattern.front() != '.') continue;
    if (!matches(pattern, name)) continue;
    std::string path = directory + "/" + std::string(name);
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) continue;
    if (is_open_file(status)) {
      ::closedir(listing);
      raise(ErrorCode::file_already_open);
    }
    paths.push_back(std::move(path));
  }
  ::closedir(listing);
  return paths;
}

void delete_paths(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) raise(ErrorCode::path_file_access_error);
  }
}

// The letters of the random part of a new file's name.
constexpr std::string_view name_letters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The name without its extension: the first part of the names of its new files.
std::string new_file_stem(const std::string& name) {
  const auto slash = name.rfind('/');
  const auto dot = name.rfind('.');
  const bool has_extension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return has_extension ? name.substr(0, dot) : name;
}

// Gives a new file the permission bits and the group of the file it is to replace, when there is
// one, so that the replacement is open to nobody the old file was closed to (an address book kept
// private on a shared machine). When the user may not give that group, the group the file has
// gets what everybody else had, never more than its members had before.
void give_access_of(const std::string& replaced, const OpenFile& opened) {
  struct stat old_file {};
  if (::lstat(replaced.c_str(), &old_file) != 0 || !S_ISREG(old_file.st_mode)) return;
  struct stat new_file {};
  if (::fstat(opened.fd(), &new_file) != 0) raise(ErrorCode::path_file_access_error);
  mode_t mode = old_file.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
  if (new_file.st_gid != old_file.st_gid &&
      (injected(SystemCall::set_access, opened.name) ||
       ::fchown(opened.fd(), static_cast<uid_t>(-1), old_file.st_gid) != 0)) {
    if (errno != EPERM) raise(ErrorCode::path_file_access_error);
    mode = (mode & ~S_IRWXG) | (mode & S_IRWXO) << 3;
  }
  if (injected(SystemCall::set_access, opened.name) || ::fchmod(opened.fd(), mode) != 0) {
    raise(ErrorCode::path_file_access_error);
  }
}

}  // namespace

void open_record_file(std::string_view name, int file, int record_length) {
  OpenFile& entry_of_file = free_entry(name, file);
  if (record_length < 1 || record_length > max_record_length) {
    raise(ErrorCode::illegal_function_call);
  }
  const std::string path(name);
  const std::string target = followed_by_link_rule(path);
  struct stat before {};
  const bool existed = target.empty() || ::lstat(target.c_str(), &before) == 0;
  const OpenedHandle handle = open_with_fallback(path);
  if (handle.fd < 0) raise_open_failure(errno, path, ErrorCode::path_not_found);
  OpenFile opened =
      opened_file(handle.fd, path, Mode::record, static_cast<std::size_t>(record_length));
  if (!existed) opened.created_in = directory_of(target);
  lock_for_records(opened, handle.writable);
  attach_contents(opened, handle.readable);
  entry_of_file = std::move(opened);
}

bool open_existing_record_file(std::string_view name, int file, int record_length, bool read_only) {
  OpenFile& entry_of_file = free_entry(name, file);
  if (record_length < 1 || record_length > max_record_length) {
    raise(ErrorCode::illegal_function_call);
  }
  const std::string path(name);
  const int fd = read_only ? open_file(path, O_RDONLY, SystemCall::open_read_only)
                           : open_file(path, O_RDWR, SystemCall::open_read_write);
  if (fd < 0 && errno == ENOENT && is_directory(directory_of(path))) return false;
  if (fd < 0) raise_open_failure(errno, path, ErrorCode::path_not_found);
  OpenFile opened = opened_file(fd, path, Mode::record, static_cast<std::size_t>(record_length));
  lock_for_records(opened, !read_only);
  attach_contents(opened, true);
  entry_of_file = std::move(opened);
  return true;
}

void open_for_reading(std::string_view name, int file) {
  OpenFile& entry_of_file = free_entry(name, file);
  const std::string path(name);
  const int fd = open_file(path, O_RDONLY, SystemCall::open_read_only);
  if (fd < 0) raise_open_failure(errno, path, ErrorCode::file_not_found);
  entry_of_file = opened_file(fd, path, Mode::read_only, 0);
}

void declare_fields(int file, std::initializer_list<int> widths) {
  OpenFile& entry_of_file = entry(file);
  if (!entry_of_file.open || entry_of_file.mode != Mode::record) raise(ErrorCode::bad_file_mode);
  std::vector<Field> fields;
  std::size_t offset = 0;
  for (int width : widths) {
    if (width < 0) raise(ErrorCode::illegal_function_call);
    fields.push_back({offset, static_cast<std::size_t>(width)});
    offset += static_cast<std::size_t>(width);
  }
  if (offset > entry_of_file.record_length) raise(ErrorCode::field_overflow);
  entry_of_file.fields = std::move(fields);
}

std::string field(int file, int index) {
  return std::string(field_view(file, index));
}

std::string_view field_view(int file, int index) {
  const Field& slice = field_of(file, index);
  return std::string_view(open_entry(file).buffer).substr(slice.offset, slice.width);
}

void set_field(int file, int index, std::string_view text) {
  const Field& slice = field_of(file, index);
  const std::size_t copied = std::min(text.size(), slice.width);
  std::string& buffer = open_entry(file).buffer;
  buffer.replace(slice.offset, copied, text.substr(0, copied));
  std::fill_n(buffer.begin() + static_cast<std::ptrdiff_t>(slice.offset + copied),
              slice.width - copied, ' ');
}

std::string record_buffer(int file) {
  return open_entry(file).buffer;
}

void read_record(int file, std::int64_t record) {
  check_for_termination();
  OpenFile& entry_of_file = record_entry(file);
  const std::int64_t offset = record_offset(entry_of_file, record);
  if (entry_of_file.contents &&
      entry_of_file.contents->copy_out(offset, entry_of_file.buffer.data(),
                                       entry_of_file.record_length,
                                       {entry_of_file.fd(), entry_of_file.name})) {
    return;
  }
  if (!entry_of_file.window.holds(offset, entry_of_file.record_length)) {
    fill_window(entry_of_file, offset);
  }
  copy_from_window(entry_of_file, offset);
}

void read_records_into(int file, std::int64_t first_record, std::int64_t count,
                       std::string& records) {
  check_for_termination();
  OpenFile& entry_of_file = record_entry(file);
  if (count < 0) raise(ErrorCode::illegal_function_call);
  records.clear();
  if (count == 0) return;
  const std::int64_t offset = record_offset(entry_of_file, first_record);
  record_offset(entry_of_file, first_record + count - 1);
  // Every byte is written below, so a buffer kept from the last block is neither cleared nor
  // given fresh pages.
  records.resize(static_cast<std::size_t>(count) * entry_of_file.record_length);
  if (entry_of_file.contents &&
      entry_of_file.contents->copy_out(offset, records.data(), records.size(),
                                       {entry_of_file.fd(), entry_of_file.name})) {
    return;
  }
  // Not held: read straight from the file (which every write has reached); past its end, zeros.
  std::size_t filled = 0;
  while (filled < records.size()) {
    const std::size_t got = read_at(entry_of_file, offset + static_cast<std::int64_t>(filled),
                                    records.data() + filled, records.size() - filled);
    if (got == 0) break;
    filled += got;
  }
  std::fill(records.begin() + static_cast<std::ptrdiff_t>(filled), records.end(), '\0');
}

std::string read_records(int file, std::int64_t first_record, std::int64_t count) {
  std::string records;
  read_records_into(file, first_record, count, records);
  return records;
}

void write_record(int file, std::int64_t record) {
  check_for_termination();
  OpenFile& entry_of_file = record_entry(file);
  const std::int64_t offset = record_offset(entry_of_file, record);
  cut_to_whole_records(entry_of_file);
  write_fully(entry_of_file, entry_of_file.buffer, offset);
  update_windows(entry_of_file, entry_of_file.buffer, offset);
}

void write_records(int file, std::int64_t first_record, std::string_view records) {
  check_for_termination();
  OpenFile& entry_of_file = record_entry(file);
  if (records.size() % entry_of_file.record_length != 0) raise(ErrorCode::illegal_function_call);
  const std::int64_t offset = record_offset(entry_of_file, first_record);
  cut_to_whole_records(entry_of_file);
  write_fully(entry_of_file, records, offset);
  update_windows(entry_of_file, records, offset);
}

void cut_partial_record(int file) {
  cut_to_whole_records(record_entry(file));
}

std::int64_t file_length(int file) {
  const OpenFile& entry_of_file = open_entry(file);
  if (entry_of_file.contents) return entry_of_file.contents->length();
  struct stat status {};
  if (::fstat(entry_of_file.fd(), &status) != 0) raise(ErrorCode::path_file_access_error);
  return status.st_size;
}

std::int64_t record_count(int file) {
  const OpenFile& entry_of_file = record_entry(file);
  return file_length(file) / static_cast<std::int64_t>(entry_of_file.record_length);
}

void flush_to_disk(int file) {
  OpenFile& entry_of_file = open_entry(file);
  while (injected(SystemCall::sync, entry_of_file.name) || ::fdatasync(entry_of_file.fd()) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EROFS) return;  // the medium keeps no cache to flush
    raise(errno == ENOSPC || errno == EDQUOT ? ErrorCode::disk_full
                                             : ErrorCode::path_file_access_error);
  }
  if (!entry_of_file.created_in.empty()) {
    sync_directory(entry_of_file.created_in);
    entry_of_file.created_in.clear();
  }
}

void sync_directory(std::string_view directory) {
  const std::string path(directory);
  const int fd = open_file(path, O_RDONLY | O_DIRECTORY, SystemCall::open_read_only);
  if (fd < 0) raise(ErrorCode::path_file_access_error);
  const Descriptor opened(fd);
  while (injected(SystemCall::sync_directory, path) || ::fsync(opened.fd()) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EROFS) return;
    raise(ErrorCode::path_file_access_error);
  }
}

void replace_file(std::string_view from, std::string_view to) {
  const std::string old_name(from), new_name(to);
  if (injected(SystemCall::rename, new_name) || ::rename(old_name.c_str(), new_name.c_str()) != 0) {
    raise(ErrorCode::path_file_access_error);
  }
  sync_directory(directory_of(new_name));
}

std::string open_new_record_file(std::string_view name, int file, int record_length) {
  OpenFile& entry_of_file = free_entry(name, file);
  if (record_length < 1 || record_length > max_record_length) {
    raise(ErrorCode::illegal_function_call);
  }
  const std::string stem = new_file_stem(std::string(name));
  std::random_device seed;
  std::uniform_int_distribution<std::size_t> pick(0, name_letters.size() - 1);
  std::string path;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    path = stem + "-";
    for (int k = 0; k < 6; ++k) path += name_letters[pick(seed)];
    path += ".NEW";
    if (injected(SystemCall::open_read_write, path)) break;
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) raise_open_failure(errno, path, ErrorCode::path_not_found);
  OpenFile opened = opened_file(fd, path, Mode::record, static_cast<std::size_t>(record_length));
  opened.created_in = directory_of(path);
  give_access_of(std::string(name), opened);
  lock_for_records(opened, true);
  attach_contents(opened, true);
  entry_of_file = std::move(opened);
  return path;
}

void delete_new_record_files(std::string_view name) {
  const std::string stem = new_file_stem(std::string(name));
  const auto slash = stem.rfind('/');
  const std::string base = slash == std::string::npos ? stem : stem.substr(slash + 1);
  delete_paths(matching_files(directory_of(stem), base + "-??????.NEW"));
}

std::string followed_name(std::string_view name) {
  std::string path = followed_by_link_rule(std::string(name));
  if (path.empty()) raise(ErrorCode::path_file_access_error);
  return path;
}

void close_file(int file) {
  OpenFile& entry_of_file = entry(file);
  if (!entry_of_file.open) return;
  // Every write has already reached the file, so closing (with the last owner of the handle) has
  // nothing left to report.
  entry_of_file = OpenFile{};
}

void close_all() {
  for (int file = 1; file <= max_file_number; ++file) close_file(file);
  close_printer();
}

bool file_open(int file) {
  return file >= 1 && file <= max_file_number &&
         open_files[static_cast<std::size_t>(file - 1)].open;
}

void delete_file(std::string_view pattern) {
  check_name(pattern, true);
  const std::string name(pattern);
  const auto slash = name.rfind('/');
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.empty()) raise(ErrorCode::bad_file_name);
  const std::vector<std::string> paths = matching_files(directory_of(name), base);
  if (paths.empty()) raise(ErrorCode::file_not_found);
  delete_paths(paths);
}

}  // namespace console
