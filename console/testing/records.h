// Records built and read field by field from a record layout, for the fixtures of the tests and
// for checks of the files' bytes.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "console/record_layout.h"

namespace console::testing {

// The text padded with spaces or cut to the width, as set_field stores it.
inline std::string padded(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

// A record of spaces in every field.
template <std::size_t N>
std::string blank_record(const RecordLayout<N>& layout) {
  return std::string(static_cast<std::size_t>(layout.length()), ' ');
}

// Puts the text into one field of a whole record, padded or cut to the field's width.
template <std::size_t N>
void put_field(const RecordLayout<N>& layout, std::string& record, int field,
               std::string_view text) {
  const auto width = static_cast<std::size_t>(layout.width(field));
  record.replace(static_cast<std::size_t>(layout.offset(field)), width, padded(text, width));
}

// A record of the layout with the given fields set; every other field is spaces.
template <std::size_t N>
std::string record_of(const RecordLayout<N>& layout,
                      std::initializer_list<std::pair<int, std::string_view>> values) {
  std::string bytes = blank_record(layout);
  for (const auto& [field, text] : values) put_field(layout, bytes, field, text);
  return bytes;
}

// The bytes of one field of a record (shorter when the record is cut short).
template <std::size_t N>
std::string_view field_of(const RecordLayout<N>& layout, std::string_view record, int field) {
  const auto offset = static_cast<std::size_t>(layout.offset(field));
  if (offset >= record.size()) return {};
  return record.substr(offset, static_cast<std::size_t>(layout.width(field)));
}

}  // namespace console::testing
