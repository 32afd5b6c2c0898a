// The address book as CSV: one column per field of person_fields, in the order of the entry form
// followed by the three comment lines.
#include <algorithm>
#include <cctype>
#include <optional>

#include "conv/csv.h"
#include "conv/formats.h"
#include "conv/utf8.h"

namespace conv {
namespace {

std::string line_error(int line, const std::string& message) {
  return "line " + std::to_string(line) + ": " + message;
}

std::string column_name(std::string text) {
  const auto first = text.find_first_not_of(' ');
  text = trim_trailing_spaces(first == std::string::npos ? "" : text.substr(first));
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return text;
}

std::optional<PersonField> field_of_column(const std::string& name) {
  for (int k = 0; k < person_field_count; ++k) {
    if (name == person_fields[k].column) return static_cast<PersonField>(k);
  }
  return std::nullopt;
}

// The field of each column, or the error of the header.
struct Columns {
  std::vector<PersonField> fields;
  std::string error;
};

Columns columns_of(const CsvRecord& header) {
  Columns columns;
  for (const std::string& text : header.fields) {
    const std::string name = column_name(text);
    const std::optional<PersonField> field = field_of_column(name);
    if (!field) return {{}, line_error(header.line, "unknown column \"" + name + "\"")};
    if (std::find(columns.fields.begin(), columns.fields.end(), *field) != columns.fields.end()) {
      return {{}, line_error(header.line, "column \"" + name + "\" appears twice")};
    }
    columns.fields.push_back(*field);
  }
  if (std::find(columns.fields.begin(), columns.fields.end(), last_name) == columns.fields.end()) {
    return {{}, line_error(header.line, "the header has no last_name column")};
  }
  return columns;
}

}  // namespace

std::string people_as_csv(const std::vector<Person>& people) {
  std::vector<std::string> header;
  for (const FieldLayout& layout : person_fields) header.emplace_back(layout.column);
  std::string out = csv_record(header);
  for (const Person& person : people) {
    out += csv_record({person.values.begin(), person.values.end()});
  }
  return out;
}

Parsed people_from_csv(std::string_view file) {
  const Utf8Text utf8 = checked_utf8(file);
  if (!utf8.error.empty()) return {{}, utf8.error};
  const CsvTable table = read_csv(utf8.text);
  if (!table.error.empty()) return {{}, table.error};
  if (table.records.empty()) return {{}, line_error(1, "no header row")};
  const Columns columns = columns_of(table.records.front());
  if (!columns.error.empty()) return {{}, columns.error};

  Parsed parsed;
  for (std::size_t r = 1; r < table.records.size(); ++r) {
    const CsvRecord& record = table.records[r];
    if (record.fields.size() != columns.fields.size()) {
      return {{},
              line_error(record.line, std::to_string(record.fields.size()) +
                                          " fields where the header has " +
                                          std::to_string(columns.fields.size()))};
    }
    Person person;
    person.line = record.line;
    for (std::size_t c = 0; c < columns.fields.size(); ++c) {
      person[columns.fields[c]] = trim_trailing_spaces(record.fields[c]);
    }
    parsed.people.push_back(std::move(person));
  }
  return parsed;
}

}  // namespace conv
