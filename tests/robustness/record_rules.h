// What each program may write. The scratch pad changes a task record only when the keys named its
// number, when it is the free slot ADD takes, or when it blanks a marked task; it only appends to
// the done-file, and never writes the events file. The address book writes an address or comment
// record only for a person the index names or for the free record it adds to, and changes the
// index only by a delete (the entries after it move up one place) or a re-index (which must give
// the people in name order). The calendar writes only its events file and its file of repeating
// appointments: a new appointment, rule or exception into the first free record, one over one, or
// blanks over one; never the tasks or the people.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/robustness/file_watch.h"
#include "tests/robustness/typed_numbers.h"

namespace zem::robustness {

class JotRules : public RecordRules {
 public:
  JotRules(const TypedNumbers& typed, std::string clock_date)
      : typed_(typed), clock_date_(std::move(clock_date)) {}

  void start_run(const FileWatch& watch) override;
  std::string check_write(const FileWatch& watch, const RecordWrite& write) override;
  std::string check_step(const FileWatch& watch) override;

 private:
  std::string check_task_write(const FileWatch& watch, const RecordWrite& write);
  std::string check_done_append(const FileWatch& watch, const RecordWrite& write);

  const TypedNumbers& typed_;
  std::string clock_date_;
  // Initials and task of the done records appended whose task record is still to be blanked.
  std::vector<std::string> moving_;
};

class AdrsRules : public RecordRules {
 public:
  void start_run(const FileWatch& watch) override;
  std::int64_t record_limit(const FileWatch& watch, std::size_t file) const override;
  std::string check_write(const FileWatch& watch, const RecordWrite& write) override;
  std::string check_step(const FileWatch& watch) override;

 private:
  std::string check_index_change(const FileWatch& watch, const std::string& now) const;

  std::string index_before_;           // the index at the last key wait
  std::set<std::int64_t> written_;     // address records written during the run
  std::vector<std::int64_t> blanked_;  // address records blanked since the last key wait
};

class ZemRules : public RecordRules {
 public:
  explicit ZemRules(int year) : year_(year) {}

  std::string check_write(const FileWatch& watch, const RecordWrite& write) override;
  std::string check_step(const FileWatch& /*watch*/) override { return ""; }

 private:
  int year_;
};

// The index a re-index makes of the address file: one entry per person whose last name is not
// blank (record numbers up to four digits), in name_key order, equal keys in record order.
std::string reindexed(std::string_view address_file);

}  // namespace zem::robustness
