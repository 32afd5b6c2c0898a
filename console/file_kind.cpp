// What lies under a file's name when it is not a file, named for the error ending.
#include "console/file_kind.h"

#include <sys/stat.h>

#include <string>

#include "console/error.h"
#include "console/lifecycle.h"

namespace console {
namespace {

std::string_view what_it_is(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a named pipe, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  if (S_ISLNK(mode)) return "a symbolic link, not a file";
  return "not a file";
}

}  // namespace

void refuse_special_file(std::string_view name, mode_t mode) {
  explain_ending(std::string(name) + " is " + std::string(what_it_is(mode)) +
                 "; move it away first.");
  raise(ErrorCode::path_file_access_error);
}

void require_regular_file(int fd, std::string_view name) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) raise(ErrorCode::path_file_access_error);
  if (!S_ISREG(status.st_mode)) refuse_special_file(name, status.st_mode);
}

}  // namespace console
