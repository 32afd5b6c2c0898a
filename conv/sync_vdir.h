// A vdir collection: a folder with one file per item, named by its UID, as vdirsyncer keeps one.
// Files are written under a hidden temporary name, forced to the disk and renamed into place, so
// that a reader never sees half an item.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conv/sync_state.h"

namespace conv {

struct VdirFile {
  std::string name;
  FileStamp stamp;
};

// Text without control characters (a tab, a line break), as the state file's fields are.
bool is_plain_text(std::string_view text);

// The plain files of the folder whose names end in the extension (".vcf", ".ics"), in name order;
// hidden names, names with control characters, links and anything but plain files are passed
// over. A missing folder is created
// unless `create` is false (then it lists nothing). Failures: std::filesystem::filesystem_error.
std::vector<VdirFile> list_collection(const std::string& folder, std::string_view extension,
                                      bool create);

// Reads the files of a collection, each opened by its name in the folder held open. The kinds
// that share a collection share its reader: a file whose stamp is the one it was read with is
// not read again.
class VdirReader {
 public:
  explicit VdirReader(std::string folder);
  ~VdirReader();
  VdirReader(const VdirReader&) = delete;
  VdirReader& operator=(const VdirReader&) = delete;

  // The file's bytes, read in one go into room for the size its listing saw.
  std::string read(const VdirFile& file);

 private:
  std::string read_afresh(const VdirFile& file);

  std::string folder_;
  int fd_ = -1;  // the folder, opened at the first read
  std::map<std::string, std::pair<FileStamp, std::string>> read_;  // name to stamp and bytes
};

// Writes the file (replacing one of that name) and gives its stamp.
FileStamp write_vdir_file(const std::string& folder, const std::string& name,
                          std::string_view bytes);
void remove_vdir_file(const std::string& folder, const std::string& name);
// Forces the folder's names (files renamed in, removed) onto the disk.
void sync_vdir_folder(const std::string& folder);

// The file name of a UID: the UID with every character but letters, digits, "-", "_", "." and
// "@" made "_" (and a leading "." too), then the extension.
std::string file_name_of_uid(std::string_view uid, std::string_view extension);

}  // namespace conv
