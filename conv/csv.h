// Comma-separated values: records of fields, written with CRLF line ends and quoted where a field
// needs it, and read back record by record with the quoting rules of RFC 4180 (LF line ends are
// taken as well, and a semicolon or a tab may separate the fields instead of the comma).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace conv {

struct CsvRecord {
  int line = 0;  // the line the record starts on (a quoted field may span lines)
  std::vector<std::string> fields;
};

// Reads the records one at a time; empty lines are left out. Errors: a quoted field that is never
// closed, text between a closing quote and the next separator or line end, a quote inside a field
// that does not start with one.
class CsvReader {
 public:
  CsvReader(std::string_view text, char separator) : text_(text), separator_(separator) {}
  // The next record; false at the end of the text or on an error.
  bool next(CsvRecord& record);
  // "line 7: ..." after next() failed on an error; empty at the end of the text.
  const std::string& error() const { return error_; }

 private:
  bool at_line_end() const;
  bool at_field_end() const;
  void skip_line_end();
  bool read_fields(std::vector<std::string>& fields);
  bool read_quoted(std::string& field);
  bool read_plain(std::string& field);
  bool fail(const char* message, int line);

  std::string_view text_;
  char separator_;
  std::size_t pos_ = 0;
  int line_ = 1;
  std::string error_;
};

// The separator of a file: of the comma, the semicolon and the tab, the one its first line holds
// most often outside quotes (the comma when it holds none).
char separator_of(std::string_view text);

// One record with its line end (CRLF unless given). A field is quoted (its quotes doubled) when it
// holds the separator, a quote or a line break, or begins or ends with a space.
std::string csv_record(const std::vector<std::string>& fields, char separator = ',',
                       std::string_view line_end = "\r\n");

}  // namespace conv
