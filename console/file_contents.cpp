// The held bytes of the record files: blocks read once on first use, the memory budget they share,
// and the copies of written bytes that keep them equal to the files.
#include "console/file_contents.h"

#include <algorithm>
#include <cstring>

namespace console {

namespace {

std::int64_t reserved_bytes = 0;

std::int64_t blocks_up_to(std::int64_t length) {
  return (length + FileContents::block_size - 1) / FileContents::block_size;
}

// Calls `part` for each piece of [offset, offset + size) that lies in one block: the block's
// index, the offset within it, the count of bytes and their distance from `offset`.
template <typename Part>
void for_each_block(std::int64_t offset, std::int64_t size, Part part) {
  for (std::int64_t at = offset; at < offset + size;) {
    const std::int64_t index = at / FileContents::block_size;
    const std::int64_t within = at - index * FileContents::block_size;
    const std::int64_t count = std::min(offset + size - at, FileContents::block_size - within);
    part(static_cast<std::size_t>(index), static_cast<std::size_t>(within),
         static_cast<std::size_t>(count), static_cast<std::size_t>(at - offset));
    at += count;
  }
}

}  // namespace

FileContents::FileContents(std::int64_t length, bool may_hold)
    : length_(length), holding_(may_hold ? Holding::undecided : Holding::not_held) {}

FileContents::~FileContents() {
  stop_holding();
}

std::int64_t FileContents::reserved() {
  return reserved_bytes;
}

bool FileContents::held_for_reading() {
  if (holding_ == Holding::undecided) {
    holding_ = Holding::held;
    reserve_blocks();
  }
  return holding_ == Holding::held;
}

void FileContents::stop_holding() {
  reserved_bytes -= static_cast<std::int64_t>(blocks_.size()) * block_size;
  blocks_.clear();
  blocks_.shrink_to_fit();
  holding_ = Holding::not_held;
}

// Gives a held file a slot for every block up to its length, with the budget taken for them.
void FileContents::reserve_blocks() {
  if (holding_ != Holding::held) return;
  const auto have = static_cast<std::int64_t>(blocks_.size());
  const std::int64_t more = blocks_up_to(length_) - have;
  if (more <= 0) return;
  if (more * block_size > budget - reserved_bytes) return stop_holding();
  reserved_bytes += more * block_size;
  blocks_.resize(static_cast<std::size_t>(have + more));
}

// The block, read from the file on its first use: as much of it as the length covers, in as few
// reads as the system allows; what the file does not hold of it is zero bytes.
const char* FileContents::block(std::size_t index, const BlockReader& read) {
  std::unique_ptr<char[]>& slot = blocks_[index];
  if (slot) return slot.get();
  // Not zeroed first: the read fills the block, and only the part past the length is cleared.
  std::unique_ptr<char[]> bytes(new char[static_cast<std::size_t>(block_size)]);
  const std::int64_t start = static_cast<std::int64_t>(index) * block_size;
  const auto wanted = static_cast<std::size_t>(std::min(block_size, length_ - start));
  std::size_t filled = 0;
  while (filled < wanted) {
    const std::size_t got =
        read(start + static_cast<std::int64_t>(filled), bytes.get() + filled, wanted - filled);
    if (got == 0) break;
    filled += got;
  }
  std::memset(bytes.get() + filled, 0, static_cast<std::size_t>(block_size) - filled);
  slot = std::move(bytes);
  return slot.get();
}

void FileContents::copy_out(std::int64_t offset, char* into, std::size_t size,
                            const BlockReader& read) {
  const std::int64_t held_size =
      std::clamp<std::int64_t>(length_ - offset, 0, static_cast<std::int64_t>(size));
  for_each_block(offset, held_size,
                 [&](std::size_t index, std::size_t within, std::size_t count, std::size_t skip) {
                   std::memcpy(into + skip, block(index, read) + within, count);
                 });
  const auto copied = static_cast<std::size_t>(held_size);
  std::memset(into + copied, 0, size - copied);
}

void FileContents::note_written(std::int64_t offset, std::string_view bytes) {
  const auto size = static_cast<std::int64_t>(bytes.size());
  length_ = std::max(length_, offset + size);
  reserve_blocks();
  if (holding_ != Holding::held) return;
  for_each_block(offset, size,
                 [&](std::size_t index, std::size_t within, std::size_t count, std::size_t skip) {
                   if (char* held = blocks_[index].get()) {
                     std::memcpy(held + within, bytes.data() + skip, count);
                   }
                 });
}

}  // namespace console
