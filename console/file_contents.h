// What the record-file layer knows of one open file: its length, followed through every write of
// the layer, and, for a file that fits into the memory set aside for all held files together when
// it is first read, a read-only shared mapping of it: the file's own cached pages, seen without a
// copy and equal to the file through every write of the layer. Internal to the layer
// (record_file.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace console {

// What a held file is mapped from: a handle that can read it and its name as opened (which the
// fault hook is asked with).
struct MappingSource {
  int fd;
  std::string_view name;
};

class FileContents {
 public:
  // The mapping of a held file covers whole steps of this size up to its length.
  static constexpr std::int64_t block_size = 64 * 1024;
  // The memory all held files may take together: enough for the address and index files of a
  // full address book (9,999 people), which are read all over; the comment file, of which a card
  // reads one record at a time, need not fit beside them.
  static constexpr std::int64_t budget = 48 * block_size;

  // A file of the given length as it was opened; with `may_hold` it is held from its first read
  // on, if every step up to its length fits then into what is left of the budget, and for as long
  // as its growth keeps fitting.
  FileContents(std::int64_t length, bool may_hold);
  ~FileContents();
  FileContents(const FileContents&) = delete;
  FileContents& operator=(const FileContents&) = delete;

  // The length at the open, grown by every write noted since.
  std::int64_t length() const { return length_; }

  // Copies `size` bytes from `offset` into `into` from the mapping, made or grown from `source`
  // first when it does not reach the length; bytes at or past the length are zero bytes. False,
  // with nothing copied, when the file is not held (it does not fit, or cannot be mapped): the
  // caller reads it through its window. A page of the mapping that cannot be read (an error of
  // the medium, or the file shortened by another program) raises "Path/File access error"; the
  // file is held no longer, so a later read goes to the file itself.
  bool copy_out(std::int64_t offset, char* into, std::size_t size, const MappingSource& source);
  // Takes in that `size` bytes reached the file at `offset`: the length grows to cover them. The
  // mapping shows the written bytes by itself. A file that grows past what is left of the budget
  // is held no longer.
  void note_written(std::int64_t offset, std::size_t size);
  // Takes in that the file was cut to the length (shorter than it was): nothing past it is read
  // from the mapping any more. The steps taken from the budget stay taken.
  void note_cut(std::int64_t length);

  // The part of the budget the held files have taken (a step for each step up to their lengths).
  static std::int64_t reserved();

 private:
  enum class Holding { undecided, held, not_held };

  void reserve_steps();
  bool map_up_to_length(const MappingSource& source);
  void unmap();
  void stop_holding();

  std::int64_t length_;
  Holding holding_;
  std::int64_t reserved_size_ = 0;  // the steps up to the length, taken from the budget
  const char* mapping_ = nullptr;
  std::size_t mapped_size_ = 0;
};

}  // namespace console
