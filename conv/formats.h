// The address book's people as exchange files: CSV with a header row and vCard 3.0, both UTF-8.
// Writing takes people as read from the book; reading gives people as the file holds them, with
// trailing spaces dropped, or the reason the whole file cannot be read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "conv/person.h"

namespace conv {

// A header row with the fifteen column names of person_fields, then one record per person.
std::string people_as_csv(const std::vector<Person>& people);
// The header names columns of person_fields (any order and case, last_name among them, none twice);
// every record has as many fields as the header. A byte order mark in front is skipped.
Parsed people_from_csv(std::string_view text);

// One card per person, lines ended by CRLF and folded at 75 bytes.
std::string people_as_vcard(const std::vector<Person>& people);
// Cards between BEGIN:VCARD and END:VCARD; folded lines, LF line ends and property groups are
// taken. The file must hold at least one card and nothing but cards and blank lines.
Parsed people_from_vcard(std::string_view text);

}  // namespace conv
