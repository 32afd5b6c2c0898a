// Reading and writing the files of a vdir collection with the system calls themselves, each
// failure told with the file it concerns.
#include "conv/sync_vdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "console/fault_injection.h"

namespace conv {
namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
  throw std::filesystem::filesystem_error(what, path,
                                          std::error_code(error, std::generic_category()));
}

std::string path_of(const std::string& folder, const std::string& name) {
  return folder + "/" + name;
}

FileStamp stamp_of(const struct stat& status) {
  return {static_cast<std::int64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
          static_cast<std::int64_t>(status.st_ino)};
}

void write_all(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(path.c_str());
      fail("cannot write", path, error);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

bool is_plain_text(std::string_view text) {
  return std::none_of(text.begin(), text.end(),
                      [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; });
}

std::vector<VdirFile> list_collection(const std::string& folder, std::string_view extension,
                                      bool create) {
  if (create && ::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    fail("cannot create the collection", folder, errno);
  }
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    if (!create && errno == ENOENT) return {};
    fail("cannot read the collection", folder, errno);
  }
  std::vector<VdirFile> files;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.starts_with('.') || !name.ends_with(extension) || !is_plain_text(name)) continue;
    struct stat status {};
    if (::fstatat(::dirfd(dir), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(status.st_mode)) files.push_back({name, stamp_of(status)});
  }
  ::closedir(dir);
  std::sort(files.begin(), files.end(),
            [](const VdirFile& a, const VdirFile& b) { return a.name < b.name; });
  return files;
}

VdirReader::VdirReader(std::string folder) : folder_(std::move(folder)) {}

VdirReader::~VdirReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::string VdirReader::read(const VdirFile& file) {
  auto [known, added] = read_.try_emplace(file.name);
  if (!added && known->second.first == file.stamp) return known->second.second;
  known->second = {file.stamp, read_afresh(file)};
  return known->second.second;
}

std::string VdirReader::read_afresh(const VdirFile& file) {
  if (fd_ < 0) fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) fail("cannot read the collection", folder_, errno);
  const int fd = ::openat(fd_, file.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) fail("cannot read", path_of(folder_, file.name), errno);
  // Room for the size the listing saw and a byte more, so that a file grown since is seen to be.
  std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(file.stamp.size, 0)) + 1, '\0');
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      fail("cannot read", path_of(folder_, file.name), error);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

FileStamp write_vdir_file(const std::string& folder, const std::string& name,
                          std::string_view bytes) {
  const std::string path = path_of(folder, name);
  const std::string temporary = path_of(folder, "." + name + ".zemconv");
  if (const int error = console::injected_fault(console::SystemCall::write, path)) {
    fail("cannot write", path, error);
  }
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) fail("cannot write", temporary, errno);
  write_all(fd, bytes, temporary);
  struct stat status {};
  if (::fsync(fd) != 0 || ::fstat(fd, &status) != 0) {
    const int error = errno;
    ::close(fd);
    fail("cannot write", temporary, error);
  }
  if (::close(fd) != 0) fail("cannot write", temporary, errno);
  if (::rename(temporary.c_str(), path.c_str()) != 0) fail("cannot rename", temporary, errno);
  return stamp_of(status);
}

void remove_vdir_file(const std::string& folder, const std::string& name) {
  const std::string path = path_of(folder, name);
  if (const int error = console::injected_fault(console::SystemCall::remove, path)) {
    fail("cannot remove", path, error);
  }
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail("cannot remove", path, errno);
}

void sync_vdir_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail("cannot open", folder, errno);
  const int result = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (result != 0 && error != EINVAL) fail("cannot force to the disk", folder, error);
}

std::string file_name_of_uid(std::string_view uid, std::string_view extension) {
  std::string name(uid);
  for (char& ch : name) {
    const bool safe = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                      (ch >= '0' && ch <= '9') || ch == '-' || ch == '_' || ch == '.' || ch == '@';
    if (!safe) ch = '_';
  }
  if (name.empty() || name.front() == '.') name.insert(name.begin(), '_');
  return name + std::string(extension);
}

}  // namespace conv
