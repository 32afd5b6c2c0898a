// Follows symbolic links one at a time, each only when the rule of shared folders allows it, and
// opens the file at the end without following any further link on the way.
#include "console/link_rule.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace console {
namespace {

constexpr int max_links = 40;

// A handle that is only a place in the file tree (O_PATH), closed with its owner.
class PlaceHandle {
 public:
  PlaceHandle(const std::string& path, int flags)
      : fd_(::open(path.c_str(), O_PATH | O_CLOEXEC | flags)) {}
  ~PlaceHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  PlaceHandle(const PlaceHandle&) = delete;
  PlaceHandle& operator=(const PlaceHandle&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Where the link's text leads when read from the link's folder.
std::string joined(const std::string& folder, const std::string& target) {
  if (target.starts_with('/') || folder == ".") return target;
  return folder + "/" + target;
}

bool may_follow(const struct stat& folder, const struct stat& link) {
  const bool owner_alone_writes = (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  return owner_alone_writes || link.st_uid == folder.st_uid;
}

// What lies at a path, for the next step along its links.
struct Step {
  enum Kind { not_a_link, link, system_link, failed } kind = failed;
  std::string next;  // where a link leads
  uid_t owner = 0;   // the link's
};

Step failure(int error) {
  errno = error;
  return {};
}

int failure_code(int error) {
  errno = error;
  return -1;
}

// Looks at the path without following it; failed (errno set) when it cannot be looked at or is a
// link the rule refuses (ELOOP).
Step examine(const std::string& path) {
  const PlaceHandle at(path, O_NOFOLLOW);
  if (at.fd() < 0) return errno == ENOENT ? Step{Step::not_a_link, {}} : failure(errno);
  struct stat link_status {};
  if (::fstat(at.fd(), &link_status) != 0) return failure(errno);
  if (!S_ISLNK(link_status.st_mode)) return {Step::not_a_link, {}};

  const std::string folder = folder_of(path);
  const PlaceHandle folder_handle(folder, O_DIRECTORY);
  struct stat folder_status {};
  struct statfs file_system {};
  if (folder_handle.fd() < 0 || ::fstat(folder_handle.fd(), &folder_status) != 0 ||
      ::fstatfs(folder_handle.fd(), &file_system) != 0) {
    return failure(errno);
  }
  if (file_system.f_type == PROC_SUPER_MAGIC) return {Step::system_link, {}};
  if (!may_follow(folder_status, link_status)) return failure(ELOOP);

  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlinkat(at.fd(), "", target.data(), target.size());
  if (length < 0) return failure(errno);
  target.resize(static_cast<std::size_t>(length));
  return {Step::link, joined(folder, target), link_status.st_uid};
}

}  // namespace

int open_by_link_rule(const std::string& name, int flags, mode_t mode) {
  std::string path = name;
  for (int links = 0;; ++links) {
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    // A link at the end fails with ELOOP, or with EACCES when the open may create a file in a
    // sticky folder.
    if (fd >= 0 || (errno != ELOOP && errno != EACCES)) return fd;
    const int failure = errno;
    Step step = examine(path);
    switch (step.kind) {
      case Step::link:
        if (links == max_links) return failure_code(ELOOP);
        path = std::move(step.next);
        break;
      case Step::system_link:
        return ::open(path.c_str(), flags | O_CLOEXEC, mode);
      case Step::not_a_link:  // refused access, or a loop among the folders
        return failure_code(failure);
      case Step::failed:
        return -1;
    }
  }
}

std::string followed_by_link_rule(const std::string& name) {
  return followed_by_link_rule(name, [](uid_t) { return true; });
}

std::string followed_by_link_rule(const std::string& name, bool (*owner_allowed)(uid_t owner)) {
  std::string path = name;
  for (int links = 0; links <= max_links; ++links) {
    Step step = examine(path);
    if (step.kind == Step::failed) return {};
    if (step.kind != Step::link) return path;
    if (!owner_allowed(step.owner)) {
      errno = ELOOP;
      return {};
    }
    path = std::move(step.next);
  }
  errno = ELOOP;
  return {};
}

}  // namespace console
