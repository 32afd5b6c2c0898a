// The layout of a fixed record: its fields in record order, each with its name, its width and,
// where an entry form shows it, the form's label. A file's record length, its field declaration and
// every list of its fields are taken from its one layout, so a field is added or widened in one
// place. Header-only and constexpr, so that the tests that build files byte by byte use it too.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "console/record_file.h"

namespace console {

struct FieldSpec {
  std::string_view name;
  int width;
  std::string_view label = {};  // empty where no form shows the field
};

template <std::size_t N>
struct RecordLayout {
  std::array<FieldSpec, N> fields;

  static constexpr int field_count = static_cast<int>(N);

  // The sum of the widths: the record length of the file.
  constexpr int length() const {
    int sum = 0;
    for (const FieldSpec& f : fields) sum += f.width;
    return sum;
  }
  // The 0-based byte offset of a field in the record.
  constexpr int offset(int field) const {
    int at = 0;
    for (int i = 0; i < field; ++i) at += fields[i].width;
    return at;
  }
  constexpr int width(int field) const { return fields[field].width; }
  constexpr std::string_view name(int field) const { return fields[field].name; }
  constexpr std::string_view label(int field) const { return fields[field].label; }
};

// Declares the layout's fields on the open file, in record order (declare_fields).
template <std::size_t N>
void declare_layout(int file, const RecordLayout<N>& layout) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    declare_fields(file, {layout.fields[I].width...});
  }
  (std::make_index_sequence<N>{});
}

// Opens the file with the layout's record length and declares its fields (open_record_file).
template <std::size_t N>
void open_with_layout(std::string_view name, int file, const RecordLayout<N>& layout) {
  open_record_file(name, file, layout.length());
  declare_layout(file, layout);
}

// Fills every field of the file's record buffer with spaces (a blank record).
template <std::size_t N>
void blank_fields(int file, const RecordLayout<N>& layout) {
  for (int f = 0; f < layout.field_count; ++f) set_field(file, f, "");
}

}  // namespace console
