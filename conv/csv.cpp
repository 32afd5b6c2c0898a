// Reading and writing comma-separated values, field by field.
#include "conv/csv.h"

namespace conv {
namespace {

class CsvReader {
 public:
  explicit CsvReader(std::string_view text) : text_(text) {}

  CsvTable read() {
    CsvTable table;
    while (pos_ < text_.size()) {
      if (at_line_end()) {
        skip_line_end();
        continue;
      }
      CsvRecord record{line_, {}};
      if (!read_fields(record.fields)) {
        return {{}, "line " + std::to_string(error_line_) + ": " + error_};
      }
      skip_line_end();
      table.records.push_back(std::move(record));
    }
    return table;
  }

 private:
  bool at_line_end() const {
    return text_[pos_] == '\n' ||
           (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n');
  }
  bool at_field_end() const { return pos_ >= text_.size() || text_[pos_] == ',' || at_line_end(); }
  void skip_line_end() {
    if (pos_ >= text_.size()) return;
    pos_ += text_[pos_] == '\r' ? 2 : 1;
    ++line_;
  }

  bool read_fields(std::vector<std::string>& fields) {
    for (;;) {
      std::string field;
      const bool read =
          pos_ < text_.size() && text_[pos_] == '"' ? read_quoted(field) : read_plain(field);
      if (!read) return false;
      fields.push_back(std::move(field));
      if (pos_ >= text_.size() || text_[pos_] != ',') return true;
      ++pos_;
    }
  }

  bool read_quoted(std::string& field) {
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
    return at_field_end() || fail("text after the closing quote of a field");
  }

  bool read_plain(std::string& field) {
    while (!at_field_end()) {
      if (text_[pos_] == '"') return fail("a quote inside a field that does not start with one");
      field += text_[pos_++];
    }
    return true;
  }

  bool fail(const char* message) { return fail(message, line_); }
  bool fail(const char* message, int line) {
    error_ = message;
    error_line_ = line;
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  std::string error_;
  int error_line_ = 0;
};

bool needs_quotes(const std::string& field) {
  return field.find_first_of(",\"\r\n") != std::string::npos ||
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

CsvTable read_csv(std::string_view text) {
  return CsvReader(text).read();
}

std::string csv_record(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) out += ',';
    out += needs_quotes(fields[k]) ? quoted(fields[k]) : fields[k];
  }
  return out + "\r\n";
}

}  // namespace conv
