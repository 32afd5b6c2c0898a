// Adding people to the address book, as the entry form adds one and zemconv many: the record each
// new person takes, the duplicate-name check and the limit of the index, and the writing of the
// person's address and comment records.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desk_files/address_files.h"

namespace desk {

// A person's twelve address fields, by AddressField.
using AddressValues = std::array<std::string, address_layout.field_count>;
// A person's three comment lines.
using CommentLines = std::array<std::string, 3>;

// The names and free records of the address file, read in one pass when the additions begin; each
// addition then costs a look-up, not another pass over the book. The address file (and, to write
// comments, the comment file) must be open while the additions last, and nothing else may add to
// it meanwhile: the caller holds its lock.
class Additions {
 public:
  Additions();

  // The record the next person takes: the first free_record, else the one after the last (1 for
  // an empty file). It may exceed max_record_number: see book_full.
  std::int64_t next_record() const;
  // The next person's record number would not fit into an index entry.
  bool book_full() const;
  // The duplicate check: some stored person's first name begins with `first` and last name with
  // `last`, each the stored field's front byte for byte. Free records count as people of blank
  // names.
  bool name_in_file(std::string_view first, std::string_view last) const;
  // The names of the person the check finds, with their padding: of those it finds, the one whose
  // first name comes first in byte order, and of those the one stored first. None when it finds
  // nobody.
  struct Names {
    std::string first_name;
    std::string last_name;
  };
  std::optional<Names> name_holder(std::string_view first, std::string_view last) const;
  // Writes the person's address_record at next_record() and returns that record number; the
  // person's names then count for later checks. Nothing checks the person: the caller refuses
  // first.
  std::int64_t add(const AddressValues& values);
  // As add, but writes nothing: the record's bytes are left in the address file's record buffer,
  // for the caller to write (in a block with the next people's).
  std::int64_t take(const AddressValues& values);

 private:
  using Key = std::array<unsigned char, name_key_length>;  // a name_key as unsigned bytes
  // Byte order, as std::less of the keys, told eight bytes at a time.
  struct KeyOrder {
    bool operator()(const Key& a, const Key& b) const;
  };
  static Key key_of(std::string_view last, std::string_view first, unsigned char fill);
  // Each name_key with the order it was first stored in.
  std::map<Key, std::int64_t, KeyOrder> names_;
  std::vector<std::int64_t> free_records_;  // in record order
  std::size_t next_free_ = 0;
  std::int64_t record_count_ = 0;
  std::int64_t added_order_ = 0;  // past every record number: the people added come after
};

// Writes the comment_record at the record: the three lines, each cut or padded to its 60 bytes,
// and comment_spare five spaces.
void write_comments(std::int64_t record, const CommentLines& lines);
// The same comment_record put into the comment file's record buffer, written nowhere.
void set_comments(const CommentLines& lines);

// The address and comment records of people added one after another, gathered and written in one
// write per file for each run of following record numbers (at most a block of them). Records are
// to be given in the order they are taken; write_gathered must be called before they are forced
// to disk.
class RecordBlocks {
 public:
  // Gathers the two records of the person at `record`, writing the ones gathered before first
  // when the record does not follow them or the block is full.
  void gather(std::int64_t record, std::string_view address, std::string_view comments);
  void write_gathered();

 private:
  static constexpr std::int64_t block_records = 256;
  std::int64_t first_record_ = 0;
  std::int64_t count_ = 0;
  std::string addresses_;
  std::string comments_;
};

}  // namespace desk
