// Runs of zemconv for tests, in the current directory a LayerFixture has set, with the date
// 03-05-1991; and the address book's files of a small fixture book.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "adrs/adrs_testing.h"
#include "conv/conv.h"
#include "conv/person.h"

namespace conv::testing {

struct ConvRun {
  int status = 0;
  std::string out, err;
};

inline ConvRun zemconv(const std::vector<std::string>& args,
                       const console::Date& today = {1991, 3, 5}) {
  std::ostringstream out, err;
  const int status = run_conv(args, out, err, today);
  return {status, out.str(), err.str()};
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The address, comment and index files of a book.
struct BookFiles {
  std::string addresses, comments, index;

  static BookFiles in(const std::filesystem::path& dir) {
    return {read_file(dir / "ZEMADRS.FIL"), read_file(dir / "ZEMCOMMT.FIL"),
            read_file(dir / "ZEMSORT.FIL")};
  }
  void put(const std::filesystem::path& dir) const {
    write_file(dir / "ZEMADRS.FIL", addresses);
    write_file(dir / "ZEMCOMMT.FIL", comments);
    write_file(dir / "ZEMSORT.FIL", index);
  }
};

// A stored person: the values of some fields (code page 437 bytes), the others blank.
using StoredPerson = std::map<PersonField, std::string>;

inline std::string value_of(const StoredPerson& person, PersonField field) {
  const auto found = person.find(field);
  return found == person.end() ? std::string() : found->second;
}

inline std::string address_record(const StoredPerson& person) {
  std::string bytes = adrs::testing::blank_person();
  for (const auto& [field, value] : person) {
    if (field > sort_code) continue;
    console::testing::put_field(adrs::address_layout, bytes, person_fields[field].record_field,
                                value);
  }
  return bytes;
}

// The files of people stored at records 1, 2, ... with the given index entries.
inline BookFiles book_of(const std::vector<StoredPerson>& people,
                         const std::vector<std::int64_t>& index) {
  BookFiles files;
  for (const StoredPerson& person : people) {
    files.addresses += address_record(person);
    files.comments += adrs::testing::comment_record(value_of(person, comment_line_1),
                                                    value_of(person, comment_line_2),
                                                    value_of(person, comment_line_3));
  }
  for (std::int64_t record : index) files.index += adrs::testing::index_entry(record);
  return files;
}

}  // namespace conv::testing
