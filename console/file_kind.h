// The check that a name of the suite's files holds a plain file, shared by the record files and
// the intent files: anything else under such a name (a folder, a named pipe, a device, a socket,
// a link where none is followed) ends the program rather than being read, written or waited on.
// Internal to the layer.
#pragma once

#include <sys/types.h>

#include <string_view>

namespace console {

// Ends through the error ending with "Path/File access error", explained by a line that says what
// lies under the name instead of a file.
[[noreturn]] void refuse_special_file(std::string_view name, mode_t mode);
// Refuses, as above, a handle that is not a regular file; a handle that cannot be examined is
// "Path/File access error" as well.
void require_regular_file(int fd, std::string_view name);

}  // namespace console
