// The address book's three files: "ZEMADRS.FIL" (file 3, 201-byte address records),
// "ZEMSORT.FIL" (file 2, 10-byte index entries) and "ZEMCOMMT.FIL" (file 1, 185-byte comment
// records), with the free record, the name order, the index, deletion and the index rebuilt.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/record_layout.h"
#include "desk_files/sort_code.h"

namespace desk {

inline constexpr int comment_file_number = 1;
inline constexpr int index_file_number = 2;
inline constexpr int address_file_number = 3;

// The twelve fields of an address_record, in record order (the form shows them in another).
enum AddressField : int {
  first_name,
  last_name,
  address_1,
  address_2,
  work_phone,
  home_phone,
  fax,
  company,
  birth_date,  // MMDDYY as typed
  title,
  comment,
  sort_code,
};

// The address_record, with the entry form's labels.
inline constexpr console::RecordLayout<12> address_layout{{{
    {"first_name", 10, "FIRST NAME: [10]"},
    {"last_name", 10, "LAST NAME:  [10]"},
    {"address_1", 35, "ADDRESS #1: [35]"},
    {"address_2", 35, "ADDRESS #2: [35]"},
    {"work_phone", 10, "WORK PHONE: [10]"},
    {"home_phone", 10, "HOME PHONE: [10]"},
    {"fax", 10, "FAX:        [10]"},
    {"company", 20, "COMPANY     [20]"},
    {"birth_date", 6, "BIRTH DATE  [MMDDYY]"},
    {"title", 20, "TITLE:      [20]"},
    {"comment", 30, "COMMENT     [30]"},
    {"sort_code", 5, "SORT CODE   [ 5]"},
}}};
static_assert(address_layout.field_count == sort_code + 1);
inline constexpr int address_record_length = address_layout.length();

// The entry form's rows, top to bottom: title and company come third and fourth here.
inline constexpr std::array<AddressField, address_layout.field_count> form_order{
    first_name, last_name,  title, company,    address_1, address_2,
    work_phone, home_phone, fax,   birth_date, comment,   sort_code,
};

enum IndexField : int { record_ref, entry_spare };

inline constexpr console::RecordLayout<2> index_layout{{{
    {"record_ref", 5},
    {"entry_spare", 5},
}}};
static_assert(index_layout.field_count == entry_spare + 1);
inline constexpr int index_entry_length = index_layout.length();

enum CommentField : int { comment_line_1, comment_line_2, comment_line_3, comment_spare };

inline constexpr console::RecordLayout<4> comment_layout{{{
    {"comment_line_1", 60},
    {"comment_line_2", 60},
    {"comment_line_3", 60},
    {"comment_spare", 5},
}}};
static_assert(comment_layout.field_count == comment_spare + 1);
inline constexpr int comment_record_length = comment_layout.length();

inline constexpr char address_file_name[] = "ZEMADRS.FIL";
inline constexpr char index_file_name[] = "ZEMSORT.FIL";
inline constexpr char comment_file_name[] = "ZEMCOMMT.FIL";

// A field of spaces alone, as a blank name is (zero bytes are not blank).
bool is_blank(std::string_view field);
// A free_record: first and last name both blank. Deleting a person leaves one, adding reuses it.
bool is_free_record(std::string_view first_name_field, std::string_view last_name_field);

// The name_key of a person: last_name, then first_name, both with their padding, compared byte by
// byte by character code (SMITH before SMITHSON, every lower-case name after the upper-case ones).
inline constexpr int name_key_length =
    address_layout.width(last_name) + address_layout.width(first_name);
std::string name_key(std::string_view last_name_field, std::string_view first_name_field);

// Opening with the field declarations (a missing file is created empty).
void open_address_file();
void open_index_file();
void open_comment_file();
// Opens an existing address file as file 3 for reading alone, under a shared lock, with its
// fields; false, creating nothing, when there is none (the calendar reads the birthdays this way).
bool open_address_file_to_read();

// The record number at an index position; 0 for an empty_entry, for a position past the end and
// for any entry that does not name a record of the address file.
std::int64_t entry_at(std::int64_t position);
// Positions in the index file (its whole entries).
std::int64_t index_length();
// entry_count: the highest position whose entry is not empty; 0 when there is none.
std::int64_t entry_count();
// Records in the address file.
std::int64_t address_count();

// The largest record number a record_ref holds (a space and four digits): the book's 9,999 people.
inline constexpr std::int64_t max_record_number = 9999;

// Blanks the person's address_record (a free_record of 201 spaces), moves every index entry after
// `position` one place up and writes the last place as an empty_entry. The comment record stays; a
// position outside the index changes no entry. One change: the blank record is on the disk before
// the first entry moves, and the moved entries before the intent file goes.
void delete_person(std::int64_t position, std::int64_t record);
// Reads the comment_record of the record into the comment buffer.
void read_comments(std::int64_t record);

// The person search stops at: the first index position, in stored order, whose person's sort code
// matches the filter and whose last name (its first name.size() bytes) compares at or after the
// name; the person's address_record is then in the buffer. Position 0 when nobody matches.
struct Match {
  std::int64_t position = 0;
  std::int64_t record = 0;
};
Match find_first_match(std::string_view name, std::string_view filter);

// A change of several records (adding, deleting, an import) is announced in the intent file
// "ZEMADRS.JNL" beside the data files, forced onto the disk before the first record of the change
// is written and removed once every record of it is on the disk. One found at start-up tells of a
// change that was cut short (a crash, a kill, a power loss, an error ending): re-indexing repairs
// whatever it left, since the index is then built from the address file alone.
void begin_change(std::string_view change);
void end_change();
// An addition's change, begun before its address record is written: until comments_written, the
// intent file also notes that the comment record still holds what a person deleted from that
// record left there.
void begin_addition(std::int64_t record);
void comments_written(std::int64_t record);
// Whether a change was cut short, so that the index must be rebuilt. The address and comment files
// are cut to their whole records first (a record write cut short leaves the front of one at the
// end), and a comment record that an addition cut short had not yet written is blanked, so that
// the person it keeps shows no comment lines of another. The address and comment files must be
// open.
bool repair_interrupted_change();

// Forces the records written to the address and comment files onto the disk, so that no index
// written afterwards can name a person the disk does not hold.
void force_people_to_disk();

// Rebuilds the index file from the address file in ascending name_key order (equal keys in record
// order), skipping people whose last name is ten spaces. The address file must be open; the index
// file must not be. Calls `before_record` with each record number before that record is looked
// at. The new index is written to a file of its own and then takes the place of "ZEMSORT.FIL" in
// one step, so an interrupted rebuild leaves the old index whole; the index file is open again
// afterwards. The new index holds every person, so the intent file of a change goes with it.
void rebuild_index(const std::function<void(std::int64_t record)>& before_record);

}  // namespace desk
