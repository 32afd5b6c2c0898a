// Reading and writing comma-separated values, field by field.
#include "conv/csv.h"

#include <array>

namespace conv {

// Between calls pos_ stands at the start of a line. Empty lines are passed over but still counted,
// so record.line is the line in the file, not the number of the record. After an error the record
// may hold only part of its fields.
bool CsvReader::next(CsvRecord& record) {
  while (pos_ < text_.size() && at_line_end()) skip_line_end();
  if (pos_ >= text_.size()) return false;
  record.line = line_;
  record.fields.clear();
  if (!read_fields(record.fields)) return false;
  skip_line_end();
  return true;
}

bool CsvReader::at_line_end() const {
  // Needs pos_ inside the text. A carriage return without a line feed after it is no line end and
  // stays in the field.
  return text_[pos_] == '\n' ||
         (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n');
}

bool CsvReader::at_field_end() const {
  return pos_ >= text_.size() || text_[pos_] == separator_ || at_line_end();
}

void CsvReader::skip_line_end() {
  if (pos_ >= text_.size()) return;
  // A carriage return is known to have its line feed here, because callers get here only at a line
  // end or at the end of the text.
  pos_ += text_[pos_] == '\r' ? 2 : 1;
  ++line_;
}

bool CsvReader::read_fields(std::vector<std::string>& fields) {
  for (;;) {
    std::string field;
    const bool read =
        pos_ < text_.size() && text_[pos_] == '"' ? read_quoted(field) : read_plain(field);
    if (!read) return false;
    fields.push_back(std::move(field));
    // After a separator another field always follows, so "a,b," gives three fields, the last one
    // empty.
    if (pos_ >= text_.size() || text_[pos_] != separator_) return true;
    ++pos_;
  }
}

bool CsvReader::read_quoted(std::string& field) {
  // Kept because line_ moves on over line breaks inside the quotes; the error should name the line
  // where the field opens.
  const int first_line = line_;
  ++pos_;
  for (;;) {
    if (pos_ >= text_.size()) return fail("a quoted field is not closed", first_line);
    const char ch = text_[pos_++];
    if (ch == '"') {
      if (pos_ < text_.size() && text_[pos_] == '"') {
        field += '"';
        ++pos_;
        continue;
      }
      break;
    }
    if (ch == '\n') ++line_;
    field += ch;
  }
  // A field such as "a"x is an error instead of being joined to ax.
  return at_field_end() || fail("text after the closing quote of a field", line_);
}

bool CsvReader::read_plain(std::string& field) {
  const std::size_t start = pos_;
  while (!at_field_end()) {
    if (text_[pos_] == '"') {
      return fail("a quote inside a field that does not start with one", line_);
    }
    ++pos_;
  }
  field.assign(text_.substr(start, pos_ - start));
  return true;
}

bool CsvReader::fail(const char* message, int line) {
  error_ = "line " + std::to_string(line) + ": " + message;
  return false;
}

char separator_of(std::string_view text) {
  constexpr std::array<char, 3> separators = {',', ';', '\t'};
  std::array<int, 3> counts{};
  bool quoted = false;
  // A line break inside quotes does not end the first line. A doubled quote switches `quoted`
  // twice and so changes nothing.
  for (std::size_t i = 0; i < text.size() && (quoted || text[i] != '\n'); ++i) {
    if (text[i] == '"') quoted = !quoted;
    for (std::size_t k = 0; k < separators.size(); ++k) {
      if (!quoted && text[i] == separators[k]) ++counts[k];
    }
  }
  std::size_t best = 0;
  for (std::size_t k = 1; k < separators.size(); ++k) {
    // Only a larger count wins, so a tie goes to the earlier separator. For a;b;c,d the semicolon
    // wins by 2 to 1.
    if (counts[k] > counts[best]) best = k;
  }
  return separators[best];
}

namespace {

bool needs_quotes(const std::string& field, char separator) {
  return field.find_first_of("\"\r\n") != std::string::npos ||
         field.find(separator) != std::string::npos ||
         (!field.empty() && (field.front() == ' ' || field.back() == ' '));
}

std::string quoted(const std::string& field) {
  std::string out = "\"";
  for (char ch : field) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + '"';
}

}  // namespace

std::string csv_record(const std::vector<std::string>& fields, char separator,
                       std::string_view line_end) {
  std::string out;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) out += separator;
    out += needs_quotes(fields[k], separator) ? quoted(fields[k]) : fields[k];
  }
  return out.append(line_end);
}

}  // namespace conv
