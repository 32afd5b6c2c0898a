// The sort_code_filter typed at the sort-code prompts of the scratch pad and the address book.
#pragma once

#include <string_view>

namespace desk {

// A record matches when its sort field (a task's initials, a person's sort code) begins with the
// filter, byte for byte with case counting: the empty filter matches every record, a filter longer
// than the field none.
inline bool matches_sort_code(std::string_view sort_field, std::string_view filter) {
  return sort_field.starts_with(filter);
}

}  // namespace desk
