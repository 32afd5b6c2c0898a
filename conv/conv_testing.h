// Runs of zemconv for tests, in the current directory a LayerFixture has set, with the date
// 03-05-1991; and the address book's files of a small fixture book.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/error.h"
#include "conv/contact.h"
#include "conv/conv.h"
#include "conv/person.h"
#include "desk_files/desk_testing.h"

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

// The contacts of an exchange file fitted to the book's fields, and what reading the file found.
struct PlacedFile {
  ReadResult result;
  std::vector<Placed> people;
};
template <typename Reader>
PlacedFile placed_from(Reader read) {
  PlacedFile file;
  file.result = read([&](Contact&& contact) { file.people.push_back(place(contact)); });
  return file;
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
  std::string bytes = desk::testing::blank_person();
  for (const auto& [field, value] : person) {
    if (field > sort_code) continue;
    console::testing::put_field(desk::address_layout, bytes, person_fields[field].record_field,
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
    files.comments += desk::testing::comment_record(value_of(person, comment_line_1),
                                                    value_of(person, comment_line_2),
                                                    value_of(person, comment_line_3));
  }
  for (std::int64_t record : index) files.index += desk::testing::index_entry(record);
  return files;
}

// Another process holds files of the current directory, as a running program does: the child
// opens them with `open_files` and keeps them until the object goes.
class FilesHeldElsewhere {
 public:
  explicit FilesHeldElsewhere(const std::function<void()>& open_files) {
    if (::pipe(ready_) != 0 || ::pipe(release_) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready_[0]);
      ::close(release_[1]);
      hold_files(open_files);
    }
    ::close(ready_[1]);
    ::close(release_[0]);
    char ok = 0;
    opened_ = ::read(ready_[0], &ok, 1) == 1 && ok == 'y';
  }
  ~FilesHeldElsewhere() {
    ::close(release_[1]);
    ::close(ready_[0]);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  FilesHeldElsewhere(const FilesHeldElsewhere&) = delete;
  FilesHeldElsewhere& operator=(const FilesHeldElsewhere&) = delete;
  bool opened() const { return opened_; }

 private:
  [[noreturn]] void hold_files(const std::function<void()>& open_files) {
    char ok = 'y';
    try {
      open_files();
    } catch (const console::Error&) {
      ok = 'n';
    }
    if (::write(ready_[1], &ok, 1) != 1) std::_Exit(2);
    char ignored;
    while (::read(release_[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    std::_Exit(0);
  }

  int ready_[2], release_[2];
  pid_t pid_ = -1;
  bool opened_ = false;
};

// An events record: "MMDD", "HHMM" or four spaces, the text (code page 437), each padded.
inline std::string event(std::string_view date, std::string_view time, std::string_view text) {
  return console::testing::record_of(
      desk::event_layout,
      {{desk::event_date, date}, {desk::event_time, time}, {desk::event_text, text}});
}

// An iCalendar file of the events, and one event starting at a local time.
inline std::string calendar_of(std::string_view events) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + std::string(events) + "END:VCALENDAR\r\n";
}
inline std::string vevent(std::string_view start, std::string_view summary) {
  return "BEGIN:VEVENT\r\nDTSTART:" + std::string(start) + "\r\nSUMMARY:" + std::string(summary) +
         "\r\nEND:VEVENT\r\n";
}

}  // namespace conv::testing
