// Records, files and folders for the process tests.
#include "tests/process/desk_files.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zem::e2e {

using console::testing::record_of;

std::string task_record(std::string_view initials, std::string_view task, std::string_view date,
                        bool completed) {
  return record_of(desk::task_layout, {{desk::initials, initials},
                                       {desk::task, task},
                                       {desk::date, date},
                                       {desk::subtract_mark, completed ? "Y" : ""},
                                       {desk::due_number, " 10315"}});
}

std::string event_record(std::string_view date, std::string_view time, std::string_view text) {
  return std::string(date) + padded(time, 4) + padded(text, 27);
}

std::string person_record(std::string_view first_name, std::string_view last_name,
                          std::string_view sort_code) {
  return record_of(
      desk::address_layout,
      {{desk::first_name, first_name}, {desk::last_name, last_name}, {desk::sort_code, sort_code}});
}

std::string index_entry(std::int64_t record) {
  return record_of(desk::index_layout, {{desk::record_ref, " " + std::to_string(record)}});
}

std::string file_bytes(const std::filesystem::path& path) {
  // A stream that failed to open is at its end at once, so a missing file reads the same as an
  // empty one.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put_file(const std::filesystem::path& path, std::string_view bytes) {
  // The temporary stream is closed at the end of the statement, so a program started next finds
  // the bytes in the file.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::map<std::string, std::string> folder_contents(const std::filesystem::path& dir) {
  // The iterator gives the entries in no fixed order; the map sorts them by name, so two snapshots
  // of a folder can be compared directly.
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    contents[entry.path().filename().string()] = file_bytes(entry.path());
  }
  return contents;
}

TempFolder::TempFolder(const std::filesystem::path& parent) {
  std::string pattern = (parent / "zem-process-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, hence the modifiable string. When it fails, the
  // constructor throws and the destructor does not run.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // With an error code given, a removal that fails does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace zem::e2e
