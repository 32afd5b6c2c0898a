// The data files of the scratch pad and the address book as the process tests build and inspect
// them: records made field by field, folders read back whole, and a temporary folder per test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "console/testing/records.h"
#include "desk_files/address_files.h"
#include "desk_files/done_file.h"
#include "desk_files/task_file.h"

namespace zem::e2e {

inline constexpr std::size_t task_length = desk::task_record_length;
inline constexpr std::size_t done_length = desk::done_record_length;
inline constexpr std::size_t person_length = desk::address_record_length;
inline constexpr std::size_t entry_length = desk::index_entry_length;
inline constexpr std::size_t comment_length = desk::comment_record_length;

using console::testing::padded;

// A task record with the initials, the task text and a due date MMDDYY, marked as completed or
// not (never for deletion).
std::string task_record(std::string_view initials, std::string_view task, std::string_view date,
                        bool completed);
// An events record: the date "MMDD", the time "HHMM" or blank, the text (code page 437) padded.
std::string event_record(std::string_view date, std::string_view time, std::string_view text);
// A person's address record with the names and the sort code, the other fields blank.
std::string person_record(std::string_view first_name, std::string_view last_name,
                          std::string_view sort_code);
// An index entry as re-indexing writes it: " 7" padded to 5, then five spaces.
std::string index_entry(std::int64_t record);

std::string file_bytes(const std::filesystem::path& path);  // "" when missing
void put_file(const std::filesystem::path& path, std::string_view bytes);
// Every file of the folder by name, with its bytes.
std::map<std::string, std::string> folder_contents(const std::filesystem::path& dir);

// A fresh folder below the temporary directory (or another), removed again with everything in it.
class TempFolder {
 public:
  explicit TempFolder(const std::filesystem::path& parent = std::filesystem::temp_directory_path());
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace zem::e2e
