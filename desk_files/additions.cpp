// Adding people: the book's names kept in name_key order, the duplicate check over them, the free
// records taken in order, and the two records of a person written.
#include "desk_files/additions.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "console/record_file.h"
#include "desk_files/record_walk.h"

namespace desk {
namespace {

constexpr auto last_width = static_cast<std::size_t>(address_layout.width(last_name));
constexpr auto first_width = static_cast<std::size_t>(address_layout.width(first_name));

template <typename Key>
std::string_view last_part(const Key& key) {
  return {reinterpret_cast<const char*>(key.data()), last_width};
}

template <typename Key>
std::string_view first_part(const Key& key) {
  return {reinterpret_cast<const char*>(key.data()) + last_width, first_width};
}

}  // namespace

Additions::Additions() {
  record_count_ = address_count();
  walk_records(address_file_number, address_record_length, record_count_,
               [this](std::int64_t record, std::string_view bytes) {
                 const std::string_view first = field_in<address_layout, first_name>(bytes);
                 const std::string_view last = field_in<address_layout, last_name>(bytes);
                 if (is_free_record(first, last)) free_records_.push_back(record);
                 names_.emplace(key_of(last, first, 0), record);
               });
  added_order_ = record_count_;
}

bool Additions::KeyOrder::operator()(const Key& a, const Key& b) const {
  static_assert(std::endian::native == std::endian::little);
  std::size_t at = 0;
  for (; at + 8 <= a.size(); at += 8) {
    std::uint64_t word_a, word_b;
    std::memcpy(&word_a, a.data() + at, 8);
    std::memcpy(&word_b, b.data() + at, 8);
    if (word_a != word_b) return __builtin_bswap64(word_a) < __builtin_bswap64(word_b);
  }
  return std::lexicographical_compare(a.begin() + at, a.end(), b.begin() + at, b.end());
}

Additions::Key Additions::key_of(std::string_view last, std::string_view first,
                                 unsigned char fill) {
  Key key;
  key.fill(fill);
  std::copy(last.begin(), last.end(), key.begin());
  std::copy(first.begin(), first.end(), key.begin() + last_width);
  return key;
}

std::int64_t Additions::next_record() const {
  return next_free_ < free_records_.size() ? free_records_[next_free_] : record_count_ + 1;
}

bool Additions::book_full() const {
  return next_record() > max_record_number;
}

bool Additions::name_in_file(std::string_view first, std::string_view last) const {
  return name_holder(first, last).has_value();
}

// The names are in name_key order, so the people of one stored last name lie together in the
// order of their first names: for each stored last name that begins with `last`, one look-up finds
// the first of them whose first name begins with `first`.
std::optional<Additions::Names> Additions::name_holder(std::string_view first,
                                                       std::string_view last) const {
  if (first.size() > first_width || last.size() > last_width) return std::nullopt;
  const Key* holder = nullptr;
  std::int64_t holder_order = 0;
  auto at = names_.lower_bound(key_of(last, "", 0));
  while (at != names_.end() && last_part(at->first).starts_with(last)) {
    const std::string_view stored_last = last_part(at->first);
    const auto found = names_.lower_bound(key_of(stored_last, first, 0));
    if (found != names_.end() && last_part(found->first) == stored_last &&
        first_part(found->first).starts_with(first)) {
      const std::string_view found_first = first_part(found->first);
      if (holder == nullptr || found_first < first_part(*holder) ||
          (found_first == first_part(*holder) && found->second < holder_order)) {
        holder = &found->first;
        holder_order = found->second;
      }
    }
    at = names_.upper_bound(key_of(stored_last, "", 0xFF));
  }
  if (holder == nullptr) return std::nullopt;
  return Names{std::string(first_part(*holder)), std::string(last_part(*holder))};
}

std::int64_t Additions::add(const AddressValues& values) {
  const std::int64_t record = take(values);
  console::write_record(address_file_number, record);
  return record;
}

std::int64_t Additions::take(const AddressValues& values) {
  const std::int64_t record =
      next_free_ < free_records_.size() ? free_records_[next_free_++] : ++record_count_;
  for (int field = 0; field < address_layout.field_count; ++field) {
    console::set_field(address_file_number, field, values[static_cast<std::size_t>(field)]);
  }
  names_.emplace(key_of(console::field_view(address_file_number, last_name),
                        console::field_view(address_file_number, first_name), 0),
                 ++added_order_);
  return record;
}

void write_comments(std::int64_t record, const CommentLines& lines) {
  set_comments(lines);
  console::write_record(comment_file_number, record);
}

void set_comments(const CommentLines& lines) {
  constexpr std::array<CommentField, 3> line_fields{comment_line_1, comment_line_2, comment_line_3};
  for (std::size_t k = 0; k < lines.size(); ++k) {
    console::set_field(comment_file_number, line_fields[k], lines[k]);
  }
  console::set_field(comment_file_number, comment_spare, "");
}

void RecordBlocks::gather(std::int64_t record, std::string_view address,
                          std::string_view comments) {
  if (count_ > 0 && (record != first_record_ + count_ || count_ == block_records)) {
    write_gathered();
  }
  if (count_ == 0) first_record_ = record;
  addresses_ += address;
  comments_ += comments;
  ++count_;
}

void RecordBlocks::write_gathered() {
  if (count_ == 0) return;
  console::write_records(address_file_number, first_record_, addresses_);
  console::write_records(comment_file_number, first_record_, comments_);
  addresses_.clear();
  comments_.clear();
  count_ = 0;
}

}  // namespace desk
