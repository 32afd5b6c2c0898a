// Comma-separated values: records of fields, written with CRLF line ends and quoted where a field
// needs it, and read back record by record with the quoting rules of RFC 4180 (LF line ends are
// taken as well, and a semicolon or a tab may separate the fields instead of the comma); and the
// quoting of abook's CSV files, which doubles no quote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace conv {

struct CsvRecord {
  int line = 0;  // the line the record starts on (a quoted field may span lines)
  std::vector<std::string> fields;
};

// How a quoted field ends. `doubled` (RFC 4180): at a quote that is not doubled, two quotes
// standing for one. `abook`: at the first quote that only blanks (spaces, tabs) separate from the
// separator or the line end; every other quote is the field's own, a quote inside a field that
// does not start with one too, and blanks around a quoted field are left out.
enum class Quoting { doubled, abook };

// Reads the records one at a time; empty lines are left out. Errors: a quoted field that is never
// closed, text between a closing quote and the next separator or line end, and, with doubled
// quoting, a quote inside a field that does not start with one.
class CsvReader {
 public:
  CsvReader(std::string_view text, char separator, Quoting quoting = Quoting::doubled)
      : text_(text), separator_(separator), quoting_(quoting) {}
  // The next record; false at the end of the text or on an error.
  bool next(CsvRecord& record);
  // "line 7: ..." after next() failed on an error; empty at the end of the text.
  const std::string& error() const { return error_; }

 private:
  bool at_line_end() const;
  bool line_end_at(std::size_t at) const;
  bool at_field_end() const;
  bool field_ends_at(std::size_t at) const;
  void skip_line_end();
  bool starts_quoted();
  bool read_fields(std::vector<std::string>& fields);
  bool read_quoted(std::string& field);
  bool read_plain(std::string& field);
  std::size_t after_blanks(std::size_t at) const;
  bool at_abook_quote_end() const;
  bool fail(const char* message, int line);

  std::string_view text_;
  char separator_;
  Quoting quoting_;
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

// One record as abook writes its csv: every field in quotes, the quotes inside as they are, LF at
// the end. abook reads a file line by line and a quoted field to its first quote that only blanks
// separate from a comma or the line end; so that each field reads back as written, its line breaks
// are written as one_line gives them and, when it holds a quote that would end it early, each of
// its double quotes as an apostrophe.
std::string abook_csv_record(const std::vector<std::string>& fields);

// The lines of a field (ended by CRLF, LF or CR) as one line: each without the blanks around it,
// blank ones left out, the others joined by ", " (by a space after a line that ends in a comma or
// semicolon), as a street and a building written on two lines read on one. A text without a line
// break comes back as it is.
std::string one_line(std::string_view text);
// The same lines, each without the blanks around it and blank ones left out, joined by LF.
std::string lines_of(std::string_view text);

}  // namespace conv
