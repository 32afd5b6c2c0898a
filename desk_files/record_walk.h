// A walk over every whole record of an open file, a block of records read at a time into one
// buffer kept for the whole walk and each record seen there in place: the calendar reads thousands
// of tasks, people and appointments at its start without a read call or a copy per record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/record_file.h"
#include "console/record_layout.h"

namespace desk {

// Calls visit(record number, record bytes) for records 1 to `count` of the file, in order.
template <typename Visit>
void walk_records(int file, int record_length, std::int64_t count, Visit visit) {
  const std::int64_t block = std::max<std::int64_t>(1, 64 * 1024 / record_length);
  const auto length = static_cast<std::size_t>(record_length);
  std::string bytes;
  for (std::int64_t first = 1; first <= count; first += block) {
    const std::int64_t in_block = std::min(block, count - first + 1);
    console::read_records_into(file, first, in_block, bytes);
    for (std::int64_t i = 0; i < in_block; ++i) {
      visit(first + i,
            std::string_view(bytes).substr(static_cast<std::size_t>(i) * length, length));
    }
  }
}

// A field's bytes within a record of the layout, at a place worked out when compiling.
template <const auto& layout, int field>
std::string_view field_in(std::string_view record) {
  constexpr auto offset = static_cast<std::size_t>(layout.offset(field));
  constexpr auto width = static_cast<std::size_t>(layout.width(field));
  return record.substr(offset, width);
}

}  // namespace desk
