// Comma-separated values: records of fields, written with CRLF line ends and quoted where a field
// needs it, and read back with the quoting rules of RFC 4180 (LF line ends are taken as well).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace conv {

struct CsvRecord {
  int line = 0;  // the line the record starts on (a quoted field may span lines)
  std::vector<std::string> fields;
};

struct CsvTable {
  std::vector<CsvRecord> records;  // empty lines are left out
  std::string error;               // "line 7: ..."; the records are empty then
};

// Reads the records. Errors: a quoted field that is never closed, text between a closing quote
// and the next comma or line end, a quote inside a field that does not start with one.
CsvTable read_csv(std::string_view text);
// One record with its CRLF. A field is quoted (its quotes doubled) when it holds a comma, a quote
// or a line break, or begins or ends with a space.
std::string csv_record(const std::vector<std::string>& fields);

}  // namespace conv
