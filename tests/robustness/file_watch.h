// Watches a program's data files through the layer's fault hook: each record write is seen right
// after it happened (at the next system call, key wait or end of the run), so that its record
// number, the file's length and the bytes it changed can be checked, and nothing may change a file
// without a write (or, before one, the cut of a part of a record at its end). What a program may
// write beyond that is told by its record rules.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/fault_injection.h"
#include "tests/robustness/world.h"

namespace zem::robustness {

struct WatchedFile {
  DataFile layout;
  bool damaged = false;  // its length was not a whole number of records when the session began
  bool exists = false;
  std::string bytes;         // the contents as the checks last saw them
  std::uint64_t writes = 0;  // record writes seen during the session

  std::int64_t count() const {
    return static_cast<std::int64_t>(bytes.size()) / layout.record_length;
  }
  // Record r (1-based) as far as the file holds it.
  std::string_view record(std::int64_t r) const;
};

// One record write as seen: the record's bytes before (empty past the old end) and after.
struct RecordWrite {
  std::size_t file = 0;
  std::int64_t record = 0;
  std::string_view before;
  std::string_view after;
};

class FileWatch;

// What a program may write and how its files may change from one key wait to the next. A fault is
// returned as a sentence; "" means the change is one the program may make.
class RecordRules {
 public:
  virtual ~RecordRules() = default;
  virtual void start_run(const FileWatch& /*watch*/) {}
  // The highest record number a write to the file may have now: by default one past the last.
  virtual std::int64_t record_limit(const FileWatch& watch, std::size_t file) const;
  // Checked before the file's contents as seen take the write in.
  virtual std::string check_write(const FileWatch& watch, const RecordWrite& write) = 0;
  // At each key wait and at the end of a run, after every write has been checked.
  virtual std::string check_step(const FileWatch& watch) = 0;
};

// The file's bytes; false when it cannot be read.
bool read_whole(const std::filesystem::path& path, std::string& bytes);

class FileWatch {
 public:
  FileWatch(std::filesystem::path dir, const std::vector<DataFile>& files);

  void set_rules(RecordRules* rules) { rules_ = rules; }
  // Takes the files as they are before the first run; a file whose length is then not a whole
  // number of records counts as damaged for the whole session.
  void start_session();
  // Takes the files as they are before a run.
  void start_run();
  // The fault hook calls this before every system call of the record files.
  void before_call(console::SystemCall call, std::string_view target);
  void at_key_wait();
  void end_run();

  const std::filesystem::path& dir() const { return dir_; }
  const WatchedFile& file(std::size_t i) const { return files_[i]; }
  std::size_t file_count() const { return files_.size(); }
  const std::vector<std::string>& violations() const { return violations_; }
  // Adds a fault found outside the files (the driver's own checks), up to the kept number.
  void note(const std::string& violation);
  std::uint64_t calls_since_key_wait() const { return calls_since_key_wait_; }

 private:
  enum class Pending { write, open, cut };
  void settle();
  void settle_write(std::size_t i);
  void settle_cut(std::size_t i);
  void settle_open(std::size_t i);
  void check_unwritten(std::size_t i);
  void check_step();
  void fail(const WatchedFile& file, const std::string& what);
  int file_of(std::string_view target) const;

  std::filesystem::path dir_;
  std::vector<WatchedFile> files_;
  std::vector<std::pair<std::size_t, Pending>> pending_;
  RecordRules* rules_ = nullptr;
  std::vector<std::string> violations_;
  std::uint64_t calls_since_key_wait_ = 0;
};

}  // namespace zem::robustness
