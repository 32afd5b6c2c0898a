// The state of the desk's sync with a vdir, kept beside the desk's files in "ZEMSYNC.DAT": for
// each paired item the desk record and a digest of what it held at the last sync, and the vdir
// file with a digest of its bytes and its size and modification time. A change is found by
// comparing each side with it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "conv/digest.h"

namespace conv {

inline constexpr char sync_state_name[] = "ZEMSYNC.DAT";

// The size, modification time (ns) and inode of a vdir file: equal ones mean unchanged bytes.
struct FileStamp {
  std::int64_t size = -1, mtime = 0, inode = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// One pairing. An empty `key` is a vdir file the desk could not take (left out): it is tried
// again only when the file changes.
struct SyncEntry {
  std::string key;        // the desk record ("17" for a person or a task, "1991:17" for an event)
  std::string desk_hash;  // digest of the desk's record at the last sync; empty when left out
  std::string uid;
  std::string file;       // the file's name in its collection
  std::string file_hash;  // digest of the file's bytes at the last sync
  FileStamp stamp;
  friend bool operator==(const SyncEntry&, const SyncEntry&) = default;
};

// Each collection ("contacts", "calendar", "tasks") with the absolute path of its folder and its
// entries: a collection synced with another folder starts afresh.
struct SyncState {
  std::map<std::string, std::string> folders;
  std::map<std::string, std::vector<SyncEntry>> entries;
};

// The state of the current directory; empty when there is none. A file that is not whole (its
// closing line missing) or not in this layout: the reason in `damage`.
SyncState read_sync_state(std::string& damage);
// Writes the state under a new name, forces it to the disk and renames it over the old one, so a
// cut-short run leaves the old state or the new whole.
void write_sync_state(const SyncState& state);

}  // namespace conv
