// Reading and writing comma-separated values, field by field.
#include "conv/csv.h"

#include <algorithm>
#include <array>

namespace conv {

bool CsvReader::next(CsvRecord& record) {
  while (pos_ < text_.size() && at_line_end()) skip_line_end();
  if (pos_ >= text_.size()) return false;
  record.line = line_;
  if (!read_fields(record.fields)) return false;
  skip_line_end();
  return true;
}

namespace {

bool is_blank(char ch) {
  return ch == ' ' || ch == '\t';
}

}  // namespace

bool CsvReader::at_line_end() const {
  return line_end_at(pos_);
}

bool CsvReader::line_end_at(std::size_t at) const {
  return text_[at] == '\n' || (text_[at] == '\r' && at + 1 < text_.size() && text_[at + 1] == '\n');
}

bool CsvReader::at_field_end() const {
  return field_ends_at(pos_);
}

bool CsvReader::field_ends_at(std::size_t at) const {
  return at >= text_.size() || text_[at] == separator_ || line_end_at(at);
}

std::size_t CsvReader::after_blanks(std::size_t at) const {
  while (at < text_.size() && is_blank(text_[at])) ++at;
  return at;
}

// The quote just read ends an abook field: only blanks follow it before the field's end.
bool CsvReader::at_abook_quote_end() const {
  return field_ends_at(after_blanks(pos_));
}

void CsvReader::skip_line_end() {
  if (pos_ >= text_.size()) return;
  // A carriage return is known to have its line feed here, because callers get here only at a line
  // end or at the end of the text.
  pos_ += text_[pos_] == '\r' ? 2 : 1;
  ++line_;
}

// The field at pos_ is quoted; abook's may have blanks before its quote, which are skipped.
bool CsvReader::starts_quoted() {
  const std::size_t quote = quoting_ == Quoting::abook ? after_blanks(pos_) : pos_;
  if (quote >= text_.size() || text_[quote] != '"') return false;
  pos_ = quote;
  return true;
}

// The fields of the record before it are read into again, so that their room is used again.
bool CsvReader::read_fields(std::vector<std::string>& fields) {
  for (std::size_t count = 1;; ++count) {
    if (fields.size() < count) fields.emplace_back();
    std::string& field = fields[count - 1];
    field.clear();
    const bool read = starts_quoted() ? read_quoted(field) : read_plain(field);
    if (!read) return false;
    if (pos_ >= text_.size() || text_[pos_] != separator_) {
      fields.resize(count);
      return true;
    }
    ++pos_;
  }
}

bool CsvReader::read_quoted(std::string& field) {
  const int first_line = line_;
  ++pos_;
  for (;;) {
    if (pos_ >= text_.size()) return fail("a quoted field is not closed", first_line);
    const char ch = text_[pos_++];
    if (ch == '"' && quoting_ == Quoting::doubled) {
      if (pos_ < text_.size() && text_[pos_] == '"') {
        field += '"';
        ++pos_;
        continue;
      }
      break;
    }
    if (ch == '"' && at_abook_quote_end()) {
      pos_ = after_blanks(pos_);
      break;
    }
    if (ch == '\n') ++line_;
    field += ch;
  }
  return at_field_end() || fail("text after the closing quote of a field", line_);
}

bool CsvReader::read_plain(std::string& field) {
  const std::size_t start = pos_;
  for (; pos_ < text_.size(); ++pos_) {
    const char ch = text_[pos_];
    if (ch == separator_ || ch == '\n' || (ch == '\r' && line_end_at(pos_))) break;
    if (ch == '"' && quoting_ == Quoting::doubled) {
      return fail("a quote inside a field that does not start with one", line_);
    }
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
  return std::any_of(
             field.begin(), field.end(),
             [&](char ch) { return ch == '"' || ch == '\r' || ch == '\n' || ch == separator; }) ||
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

namespace {

// A quote of the value that only blanks separate from a comma, where abook would end the field.
bool ends_abook_field_early(const std::string& value) {
  for (std::size_t at = value.find('"'); at != std::string::npos; at = value.find('"', at + 1)) {
    const std::size_t next = value.find_first_not_of(" \t", at + 1);
    if (next != std::string::npos && value[next] == ',') return true;
  }
  return false;
}

std::string abook_field(std::string_view field) {
  std::string value = one_line(field);
  if (ends_abook_field_early(value)) std::replace(value.begin(), value.end(), '"', '\'');
  return '"' + value + '"';
}

bool has_line_break(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char ch) { return ch == '\r' || ch == '\n'; });
}

// The lines of a text, each without the blanks around it, blank ones left out; the text itself
// when it holds no line break.
std::vector<std::string> lines_in(std::string_view text) {
  if (!has_line_break(text)) return {std::string(text)};
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    const std::string_view line = text.substr(start, end - start);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos) {
      lines.emplace_back(line.substr(first, line.find_last_not_of(" \t") - first + 1));
    }
    start = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
  }
  return lines;
}

}  // namespace

std::string abook_csv_record(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k > 0) out += ',';
    out += abook_field(fields[k]);
  }
  return out + '\n';
}

std::string one_line(std::string_view text) {
  if (!has_line_break(text)) return std::string(text);
  std::string out;
  for (const std::string& line : lines_in(text)) {
    if (!out.empty()) out += out.back() == ',' || out.back() == ';' ? " " : ", ";
    out += line;
  }
  return out;
}

std::string lines_of(std::string_view text) {
  if (!has_line_break(text)) return std::string(text);
  std::string out;
  for (const std::string& line : lines_in(text)) out += (out.empty() ? "" : "\n") + line;
  return out;
}

}  // namespace conv
