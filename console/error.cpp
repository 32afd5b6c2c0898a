// The message table of the error codes and the source place of a failure.
#include "console/error.h"

#include <cstdint>
#include <cstdio>

namespace console {

std::string_view error_message(ErrorCode code) {
  switch (code) {
    case ErrorCode::illegal_function_call:
      return "Illegal function call";
    case ErrorCode::device_timeout:
      return "Device timeout";
    case ErrorCode::device_fault:
      return "Device fault";
    case ErrorCode::out_of_paper:
      return "Out of paper";
    case ErrorCode::field_overflow:
      return "FIELD overflow";
    case ErrorCode::bad_file_number:
      return "Bad file name or number";
    case ErrorCode::file_not_found:
      return "File not found";
    case ErrorCode::bad_file_mode:
      return "Bad file mode";
    case ErrorCode::file_already_open:
      return "File already open";
    case ErrorCode::device_io_error:
      return "Device I/O error";
    case ErrorCode::disk_full:
      return "Disk full";
    case ErrorCode::bad_record_number:
      return "Bad record number";
    case ErrorCode::bad_file_name:
      return "Bad file name";
    case ErrorCode::too_many_files:
      return "Too many files";
    case ErrorCode::permission_denied:
      return "Permission denied";
    case ErrorCode::path_file_access_error:
      return "Path/File access error";
    case ErrorCode::path_not_found:
      return "Path not found";
    case ErrorCode::break_key:
      return "*Break*";
    case ErrorCode::stop:
      return "STOP";
  }
  return "Unprintable error";
}

std::string Error::address() const {
  // The first group names the source file (a 16-bit FNV-1a hash of its base name), the second the
  // line, so the same place always shows the same address.
  std::string_view path = where_.file;
  if (auto slash = path.rfind('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (char c : path) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", (hash ^ (hash >> 16)) & 0xFFFF,
                where_.line & 0xFFFF);
  return text;
}

void raise(ErrorCode code, SourcePlace where) {
  throw Error(code, where);
}

}  // namespace console
