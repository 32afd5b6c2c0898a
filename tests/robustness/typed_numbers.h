// The record numbers a stream of keys can have named. A line entry ends at Enter and began at some
// key after the Enter before it; every such line, edited by the line-entry keys, is taken as an
// answer and its numeric value (whole, as the programs round it) counts as named. The set is thus
// larger than what was typed at a record-number prompt, never smaller.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace zem::robustness {

class TypedNumbers {
 public:
  // Forgets every key and number (a new run).
  void clear();
  // Takes the next key as the program receives it.
  void add_key(const std::string& key);
  bool named(std::int64_t number) const { return named_.count(number) != 0; }
  std::size_t size() const { return named_.size(); }

 private:
  void add_lines_ending_here();

  std::vector<std::string> since_enter_;
  std::unordered_set<std::int64_t> named_;
};

// The line that line entry's editing makes of the keys from `first` on, typed from an empty line.
std::string edited_line(const std::vector<std::string>& keys, std::size_t first);

}  // namespace zem::robustness
