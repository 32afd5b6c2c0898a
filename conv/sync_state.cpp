// The state file as plain text: a first line naming the layout, a "folder" line per collection,
// an "item" line per pairing with its fields split by tabs, and a closing "END" line.
#include "conv/sync_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <initializer_list>

#include "console/error.h"
#include "console/fault_injection.h"
#include "console/record_file.h"

namespace conv {
namespace {

constexpr std::string_view first_line = "ZEMSYNC 1";
constexpr char new_state_name[] = "ZEMSYNC.NEW";

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    fields.push_back(line.substr(start, tab - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

bool number_of(const std::string& text, std::int64_t& number) {
  if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos) return false;
  number = std::stoll(text);
  return true;
}

bool read_item(const std::vector<std::string>& fields, SyncState& state) {
  if (fields.size() != 10) return false;
  SyncEntry entry{fields[2], fields[3], fields[4], fields[5], fields[6], {}};
  // A file of the collection itself: a damaged name must not reach another folder.
  if (entry.file.empty() || entry.file.starts_with('.') ||
      entry.file.find('/') != std::string::npos) {
    return false;
  }
  if (!number_of(fields[7], entry.stamp.size) || !number_of(fields[8], entry.stamp.mtime) ||
      !number_of(fields[9], entry.stamp.inode)) {
    return false;
  }
  state.entries[fields[1]].push_back(std::move(entry));
  return true;
}

[[noreturn]] void fail_write(int error) {
  ::unlink(new_state_name);
  console::raise(error == ENOSPC ? console::ErrorCode::disk_full
                                 : console::ErrorCode::path_file_access_error);
}

void write_durably(const std::string& text) {
  if (const int error = console::injected_fault(console::SystemCall::rename, sync_state_name)) {
    fail_write(error);
  }
  const int fd =
      ::open(new_state_name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) fail_write(errno);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      fail_write(error);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) fail_write(errno);
  if (::rename(new_state_name, sync_state_name) != 0) fail_write(errno);
  console::sync_directory(".");
}

// A line of the fields split by tabs.
void append_fields(std::string& text, std::initializer_list<std::string_view> fields) {
  for (const std::string_view field : fields) {
    text += field;
    text += '\t';
  }
  text.back() = '\n';
}

}  // namespace

SyncState read_sync_state(std::string& damage) {
  SyncState state;
  std::ifstream in(sync_state_name, std::ios::binary);
  if (!in) return state;
  std::string line;
  if (!std::getline(in, line) || line != first_line) {
    damage = std::string(sync_state_name) + " is not a sync state of this suite";
    return {};
  }
  while (std::getline(in, line)) {
    if (line == "END") return state;
    const std::vector<std::string> fields = fields_of(line);
    const bool read = fields[0] == "folder" && fields.size() == 3
                          ? state.folders.emplace(fields[1], fields[2]).second
                          : fields[0] == "item" && read_item(fields, state);
    if (!read) break;
  }
  damage = std::string(sync_state_name) + " is damaged; move it away to pair the items afresh";
  return {};
}

void write_sync_state(const SyncState& state) {
  std::string text(first_line);
  text += '\n';
  for (const auto& [collection, folder] : state.folders) {
    append_fields(text, {"folder", collection, folder});
  }
  for (const auto& [collection, entries] : state.entries) {
    for (const SyncEntry& e : entries) {
      append_fields(text, {"item", collection, e.key, e.desk_hash, e.uid, e.file, e.file_hash,
                           std::to_string(e.stamp.size), std::to_string(e.stamp.mtime),
                           std::to_string(e.stamp.inode)});
    }
  }
  text += "END\n";
  write_durably(text);
}

}  // namespace conv
