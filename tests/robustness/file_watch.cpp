// The data files as the checks last saw them, brought up to date write by write: every change must
// lie inside the one record a write names, no record past the limit may be written, a file
// keeps a whole number of records unless it was damaged to begin with, and a cut takes off only
// the part of a record past the whole ones.
#include "tests/robustness/file_watch.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace zem::robustness {
namespace {

// A file once out of step can break a rule at each further write. Beyond the first 20, note drops
// violations without a sign.
constexpr std::size_t most_violations_kept = 20;

// Gets the length without reading the contents, which keeps the look at the files at each key wait
// cheap. size is left alone when stat fails.
bool size_on_disk(const std::filesystem::path& path, std::size_t& size) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  size = static_cast<std::size_t>(status.st_size);
  return true;
}

// The first and one past the last byte offset at which the two texts differ within the shorter.
std::pair<std::size_t, std::size_t> differing_span(std::string_view a, std::string_view b) {
  // "ABCD" against "AXYD" gives {1, 3}. Texts equal over the shorter length give first == end, as
  // "AB" against "ABCD" gives {2, 2}; bytes beyond that length are left to the caller.
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t first = 0;
  while (first < common && a[first] == b[first]) ++first;
  std::size_t end = common;
  while (end > first && a[end - 1] == b[end - 1]) --end;
  return {first, end};
}

}  // namespace

// A file that opens but is empty gives true and "". One that cannot be opened gives false and
// leaves bytes as they were, so start_run clears them first.
bool read_whole(const std::filesystem::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  bytes = content.str();
  return true;
}

std::string_view WatchedFile::record(std::int64_t r) const {
  const auto length = static_cast<std::size_t>(layout.record_length);
  const auto start = static_cast<std::size_t>(r - 1) * length;
  // With records of 35 bytes, record 3 starts at byte 70. For r below 1 the start above wraps
  // around, so r is tested first. A last record that is cut off comes back short.
  if (r < 1 || start >= bytes.size()) return {};
  return std::string_view(bytes).substr(start, length);
}

std::int64_t RecordRules::record_limit(const FileWatch& watch, std::size_t file) const {
  // count() leaves out a partial record at the end, so in a damaged file of 115 bytes with 35-byte
  // records the limit is 4, the number of the partial record itself.
  return watch.file(file).count() + 1;
}

FileWatch::FileWatch(std::filesystem::path dir, const std::vector<DataFile>& files)
    : dir_(std::move(dir)) {
  for (const DataFile& layout : files) {
    WatchedFile file;
    file.layout = layout;
    files_.push_back(std::move(file));
  }
}

void FileWatch::start_session() {
  // Has to come first, since the damaged flag is worked out from the bytes read here. Later calls
  // of start_run leave the flag alone, so it holds for the session.
  start_run();
  for (WatchedFile& file : files_) {
    file.damaged = file.bytes.size() % static_cast<std::size_t>(file.layout.record_length) != 0;
  }
}

void FileWatch::start_run() {
  pending_.clear();
  calls_since_key_wait_ = 0;
  for (WatchedFile& file : files_) {
    file.bytes.clear();
    file.exists = read_whole(dir_ / file.layout.name, file.bytes);
  }
  if (rules_ != nullptr) rules_->start_run(*this);
}

int FileWatch::file_of(std::string_view target) const {
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].layout.name == target) return static_cast<int>(i);
  }
  return -1;
}

void FileWatch::before_call(console::SystemCall call, std::string_view target) {
  ++calls_since_key_wait_;
  settle();
  const int i = file_of(target);
  if (i < 0) return;
  switch (call) {
    case console::SystemCall::write:
      pending_.emplace_back(static_cast<std::size_t>(i), Pending::write);
      break;
    case console::SystemCall::truncate:
      pending_.emplace_back(static_cast<std::size_t>(i), Pending::cut);
      break;
    case console::SystemCall::open_read_write:
    case console::SystemCall::open_write_only:
    case console::SystemCall::open_read_only:
    case console::SystemCall::lock:
      pending_.emplace_back(static_cast<std::size_t>(i), Pending::open);
      break;
    default:
      break;
  }
}

void FileWatch::settle() {
  for (const auto& [i, kind] : pending_) {
    switch (kind) {
      case Pending::write:
        settle_write(i);
        break;
      case Pending::cut:
        settle_cut(i);
        break;
      case Pending::open:
        settle_open(i);
        break;
    }
  }
  pending_.clear();
}

void FileWatch::settle_write(std::size_t i) {
  WatchedFile& file = files_[i];
  ++file.writes;
  std::string now;
  if (!read_whole(dir_ / file.layout.name, now)) {
    fail(file, "is gone right after a record write");
    return;
  }
  const std::string& old = file.bytes;
  // Rewriting a record with the bytes it already had leaves nothing to tell its number by, so it
  // is counted but not checked.
  if (now == old) return;
  if (now.size() < old.size()) {
    fail(file, "shrank from " + std::to_string(old.size()) + " to " + std::to_string(now.size()) +
                   " bytes on a record write");
    file.bytes = std::move(now);
    return;
  }
  const auto length = static_cast<std::size_t>(file.layout.record_length);
  const auto [first, end] = differing_span(old, now);
  // A write past the old end grows the file to the end of the record written; the old bytes that
  // changed must all lie in that record.
  const auto record =
      static_cast<std::int64_t>((now.size() > old.size() ? now.size() - 1 : end - 1) / length + 1);
  // With 35-byte records, growth from 70 to 105 bytes gives record 104 / 35 + 1 = 3. Bytes 40 to
  // 49 changed at the same length give 49 / 35 + 1 = 2, which starts at byte 35.
  const std::size_t record_start = static_cast<std::size_t>(record - 1) * length;
  if (first < end && (first < record_start || end > record_start + length)) {
    fail(file, "had bytes " + std::to_string(first) + " to " + std::to_string(end - 1) +
                   " changed by a write of record " + std::to_string(record));
  }
  if (!file.damaged && now.size() % length != 0) {
    fail(file, "is " + std::to_string(now.size()) + " bytes long after a write, not a whole " +
                   "number of records");
  }
  if (rules_ != nullptr) {
    // The contents as seen are still the old ones here, so a limit taken from count() is the one
    // from before the write.
    const std::int64_t limit = rules_->record_limit(*this, i);
    if (record > limit) {
      fail(file, "had record " + std::to_string(record) + " written; the highest allowed was " +
                     std::to_string(limit));
    }
    const RecordWrite write{i, record, file.record(record),
                            std::string_view(now).substr(record_start, length)};
    if (const std::string fault = rules_->check_write(*this, write); !fault.empty()) {
      fail(file, fault);
    }
  }
  // Must stay behind the rule check: write.before points into the old contents and write.after
  // into now.
  file.bytes = std::move(now);
}

// A cut may take off only what lies past the last whole record, the front of a record whose write
// was cut short.
void FileWatch::settle_cut(std::size_t i) {
  WatchedFile& file = files_[i];
  std::string now;
  read_whole(dir_ / file.layout.name, now);
  const auto length = static_cast<std::size_t>(file.layout.record_length);
  if (now != file.bytes.substr(0, file.bytes.size() / length * length)) {
    fail(file, "was cut from " + std::to_string(file.bytes.size()) + " to " +
                   std::to_string(now.size()) + " bytes, not to its whole records");
  }
  file.bytes = std::move(now);
}

void FileWatch::settle_open(std::size_t i) {
  WatchedFile& file = files_[i];
  std::string now;
  const bool exists = read_whole(dir_ / file.layout.name, now);
  // Opening may create a file, but an empty one; contents that were there must come through
  // unchanged. Files replaced as a whole are exempt and just read again.
  if (!file.layout.replaced_whole) {
    if (file.exists && (!exists || now != file.bytes)) fail(file, "changed when it was opened");
    if (!file.exists && exists && !now.empty()) fail(file, "was created with contents");
  }
  file.exists = exists;
  file.bytes = std::move(now);
}

void FileWatch::check_unwritten(std::size_t i) {
  WatchedFile& file = files_[i];
  if (file.layout.replaced_whole) {
    file.exists = read_whole(dir_ / file.layout.name, file.bytes);
    if (!file.damaged && file.bytes.size() % static_cast<std::size_t>(file.layout.record_length)) {
      fail(file, "is " + std::to_string(file.bytes.size()) + " bytes long, not a whole number " +
                     "of records");
    }
    return;
  }
  std::size_t size = 0;
  // A key wait compares the length alone; a change that keeps the length is left to the
  // comparisons of contents in settle_open and end_run.
  const bool exists = size_on_disk(dir_ / file.layout.name, size);
  if (exists == file.exists && (!exists || size == file.bytes.size())) return;
  fail(file, "changed without a record write");
  file.exists = read_whole(dir_ / file.layout.name, file.bytes);
}

void FileWatch::at_key_wait() {
  calls_since_key_wait_ = 0;
  // A write still queued is taken in first, or the growth it caused would be reported as a change
  // without a write. The rules' step check comes last, on contents that are up to date.
  settle();
  for (std::size_t i = 0; i < files_.size(); ++i) check_unwritten(i);
  check_step();
}

void FileWatch::end_run() {
  settle();
  for (std::size_t i = 0; i < files_.size(); ++i) {
    WatchedFile& file = files_[i];
    std::string now;
    const bool exists = read_whole(dir_ / file.layout.name, now);
    if (file.layout.replaced_whole) {
      file.exists = exists;
      file.bytes = std::move(now);
    } else if (exists != file.exists || now != file.bytes) {
      fail(file, "differs at the end of the run from what its record writes made of it");
    }
  }
  check_step();
}

void FileWatch::check_step() {
  if (rules_ == nullptr) return;
  if (const std::string fault = rules_->check_step(*this); !fault.empty()) note(fault);
}

void FileWatch::fail(const WatchedFile& file, const std::string& what) {
  note(file.layout.name + " " + what);
}

void FileWatch::note(const std::string& violation) {
  if (violations_.size() < most_violations_kept) violations_.push_back(violation);
}

}  // namespace zem::robustness
