// A vdir collection: a folder with one file per item, named by its UID, as vdirsyncer keeps one.
// Files are written under a hidden temporary name, forced to the disk and renamed into place, so
// that a reader never sees half an item.
#pragma once

#include <string>
#include <string_view>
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
std::string read_vdir_file(const std::string& folder, const std::string& name);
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
