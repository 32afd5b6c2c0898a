// What the record-file layer knows of one open file: its length, followed through every write of
// the layer, and, for a file that fits into the memory set aside for all held files together when
// it is first read, its bytes, read in large blocks on first use and kept equal to the file through
// every write of the layer. Internal to the layer (record_file.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace console {

// Reads up to `size` bytes of the file at `offset` into `into`; returns the bytes read, fewer only
// at the end of the file. Raises the layer's error when the read fails.
using BlockReader = std::function<std::size_t(std::int64_t offset, char* into, std::size_t size)>;

class FileContents {
 public:
  // Held files are read in blocks of this size, each with one read on its first use.
  static constexpr std::int64_t block_size = 64 * 1024;
  // The memory all held files may take together: enough for the address and index files of a
  // full address book (9,999 people), which are read all over; the comment file, of which a card
  // reads one record at a time, need not fit beside them.
  static constexpr std::int64_t budget = 48 * block_size;

  // A file of the given length as it was opened; with `may_hold` it is held from its first read
  // on, if every block up to its length fits then into what is left of the budget, and for as
  // long as its growth keeps fitting.
  FileContents(std::int64_t length, bool may_hold);
  ~FileContents();
  FileContents(const FileContents&) = delete;
  FileContents& operator=(const FileContents&) = delete;

  // The length at the open, grown by every write noted since.
  std::int64_t length() const { return length_; }
  // Whether reads are served from the held blocks; the first call decides whether the file is
  // held at all.
  bool held_for_reading();

  // Copies `size` bytes from `offset` into `into` from the held blocks, reading each missing block
  // through `read` first; bytes at or past the length are zero bytes. Only for a held file. A read
  // that fails leaves the block unread, to be tried again by the next copy.
  void copy_out(std::int64_t offset, char* into, std::size_t size, const BlockReader& read);
  // Takes in bytes that reached the file at `offset`: the length grows to cover them and the blocks
  // read so far take them (a block not read yet comes from the file when first used). A file that
  // grows past what is left of the budget is held no longer and lets its blocks go.
  void note_written(std::int64_t offset, std::string_view bytes);

  // The part of the budget the held files have taken (a block for each block up to their lengths,
  // read or not).
  static std::int64_t reserved();

 private:
  enum class Holding { undecided, held, not_held };

  void reserve_blocks();
  void stop_holding();
  const char* block(std::size_t index, const BlockReader& read);

  std::int64_t length_;
  Holding holding_;
  std::vector<std::unique_ptr<char[]>> blocks_;  // a slot per block up to the length; empty unread
};

}  // namespace console
