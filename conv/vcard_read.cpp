// Reading vCards (3.0, and the common forms of 2.1 and 4.0) into people. Names come from N (family
// name, given name); ORG gives the company, TITLE the title, NOTE the one-line comment. Phones go
// by type: FAX, then HOME, then WORK; a number of another type (CELL, VOICE, none) takes the work
// phone when the card has no work number, else the home phone when it has no home number. Of
// several ADR the first of type WORK is taken, else the first; its seven parts make the two
// address lines as address_lines describes. Other properties are not kept.
#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "conv/formats.h"
#include "conv/utf8.h"

namespace conv {
namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  return out;
}

std::string line_error(int line, const std::string& message) {
  return "line " + std::to_string(line) + ": " + message;
}

// One property after unfolding: its name without the group, its TYPE values, its raw value.
struct Property {
  std::string name;
  std::vector<std::string> types;
  std::string value;

  bool has_type(std::string_view type) const {
    return std::find(types.begin(), types.end(), type) != types.end();
  }
};

enum class Grouping { escapes, quotes };

// Splits at the separator where it is not escaped by a backslash (values) or quoted (parameters).
std::vector<std::string_view> split(std::string_view text, char separator, Grouping grouping) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (grouping == Grouping::quotes && text[i] == '"') quoted = !quoted;
    if (grouping == Grouping::escapes && text[i] == '\\') {
      ++i;
    } else if (text[i] == separator && !quoted) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(text.substr(std::min(start, text.size())));
  return parts;
}

std::string unescaped(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    out += next == 'n' || next == 'N' ? '\n' : next;
  }
  return out;
}

void add_types(Property& property, std::string_view parameter) {
  const std::size_t equals = parameter.find('=');
  if (equals == std::string_view::npos) {  // a bare type, as 2.1 writes it
    property.types.push_back(upper(parameter));
    return;
  }
  if (upper(parameter.substr(0, equals)) != "TYPE") return;
  std::string_view values = parameter.substr(equals + 1);
  if (values.size() >= 2 && values.front() == '"' && values.back() == '"') {
    values = values.substr(1, values.size() - 2);
  }
  for (std::string_view type : split(values, ',', Grouping::quotes)) {
    property.types.push_back(upper(type));
  }
}

// The property of one unfolded line; nullopt when the line has no colon after its name.
std::optional<Property> property_of(std::string_view text) {
  bool quoted = false;
  std::size_t colon = std::string_view::npos;
  for (std::size_t i = 0; i < text.size() && colon == std::string_view::npos; ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == ':' && !quoted) colon = i;
  }
  if (colon == std::string_view::npos) return std::nullopt;
  Property property;
  property.value = std::string(text.substr(colon + 1));
  const std::vector<std::string_view> head = split(text.substr(0, colon), ';', Grouping::quotes);
  std::string_view name = head.front();
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
    name.remove_prefix(dot + 1);
  }
  property.name = upper(name);
  for (std::size_t k = 1; k < head.size(); ++k) add_types(property, head[k]);
  return property;
}

struct LogicalLine {
  int line;
  std::string text;
};

// Joins folded lines (a line that begins with a space or a tab continues the one before).
std::optional<std::vector<LogicalLine>> unfolded(std::string_view text, std::string& error) {
  std::vector<LogicalLine> lines;
  int number = 0;
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      if (lines.empty()) {
        error = line_error(number, "a folded line continues nothing");
        return std::nullopt;
      }
      lines.back().text.append(line.substr(1));
    } else {
      lines.push_back({number, std::string(line)});
    }
  }
  return lines;
}

std::string component(const std::vector<std::string_view>& parts, std::size_t k) {
  return k < parts.size() ? trim_trailing_spaces(unescaped(parts[k])) : std::string();
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
  std::string out;
  for (const std::string& text : texts) {
    if (text.empty()) continue;
    if (!out.empty()) out += separator;
    out += text;
  }
  return out;
}

// The seven ADR parts (post office box, extended address, street, locality, region, postal code,
// country) as two lines. Without a place (locality, region, postal code, country) the lines of the
// street are the two lines, a third and further ones joined to the second with ", ". With a place,
// the first line is the street's lines, the extended address and the post office box joined with
// ", ", and the second "locality, region postal code, country".
std::array<std::string, 2> address_lines(std::string_view value) {
  const std::vector<std::string_view> parts = split(value, ';', Grouping::escapes);
  std::vector<std::string> lines;
  const std::string street = component(parts, 2);
  for (std::size_t start = 0; !street.empty() && start <= street.size();) {
    const std::size_t end = std::min(street.find('\n', start), street.size());
    lines.push_back(trim_trailing_spaces(street.substr(start, end - start)));
    start = end + 1;
  }
  for (std::size_t k : {1, 0}) {
    if (!component(parts, k).empty()) lines.push_back(component(parts, k));
  }
  if (lines.empty()) lines.emplace_back();
  const std::string region_and_code = joined({component(parts, 4), component(parts, 5)}, " ");
  const std::string place =
      joined({joined({component(parts, 3), region_and_code}, ", "), component(parts, 6)}, ", ");
  if (!place.empty()) return {joined(lines, ", "), place};
  return {lines.front(), joined({lines.begin() + 1, lines.end()}, ", ")};
}

// The MMDDYY form of a BDAY value (YYYY-MM-DD or YYYYMMDD, with or without a time; --MM-DD or
// --MMDD without a year gives MMDD).
std::optional<std::string> typed_birth_date(std::string_view value) {
  value = value.substr(0, value.find('T'));
  const bool without_year = value.starts_with("--");
  std::string digits;
  for (char ch : value) {
    if (ch == '-') continue;
    if (ch < '0' || ch > '9') return std::nullopt;
    digits += ch;
  }
  if (without_year && digits.size() == 4) return digits;
  if (!without_year && digits.size() == 8) return digits.substr(4, 4) + digits.substr(2, 2);
  return std::nullopt;
}

class CardReader {
 public:
  explicit CardReader(int line) { person_.line = line; }

  void take(const Property& property) {
    const std::string& name = property.name;
    if (name == "N") return take_name(property.value);
    if (name == "ORG") return take_once(company, first_part(property.value));
    if (name == "TITLE") return take_once(title, property.value);
    if (name == "NOTE") return take_once(comment, property.value);
    if (name == "ADR") return take_address(property);
    if (name == "TEL") return take_phone(property);
    if (name == "BDAY") return take_text(birthday_, property.value);
    if (name == "X-ZEM-BIRTH-DATE") return take_text(zem_birth_date_, property.value);
    if (name == "X-ZEM-SORT-CODE") return take_once(sort_code, property.value);
    if (name == "X-ZEM-COMMENT-1") return take_once(comment_line_1, property.value);
    if (name == "X-ZEM-COMMENT-2") return take_once(comment_line_2, property.value);
    if (name == "X-ZEM-COMMENT-3") return take_once(comment_line_3, property.value);
  }

  Person finish() {
    for (PersonField phone : {work_phone, home_phone}) {
      if (person_[phone].empty() && next_other_phone_ < other_phones_.size()) {
        person_[phone] = other_phones_[next_other_phone_++];
      }
    }
    if (zem_birth_date_) {
      person_[birth_date] = *zem_birth_date_;
    } else if (birthday_ && !birthday_->empty()) {
      if (const std::optional<std::string> typed = typed_birth_date(*birthday_)) {
        person_[birth_date] = *typed;
      } else {
        person_.problems.push_back("birth date \"" + *birthday_ + "\" is not a date");
      }
    }
    for (std::string& value : person_.values) value = trim_trailing_spaces(value);
    return person_;
  }

 private:
  void take_text(std::optional<std::string>& slot, std::string_view value) {
    if (!slot) slot = unescaped(value);
  }
  void take_once(PersonField field, std::string_view value) {
    if (taken_[field]) return;
    taken_[field] = true;
    person_[field] = unescaped(value);
  }
  // The organization's name, without its units.
  static std::string_view first_part(std::string_view value) {
    return split(value, ';', Grouping::escapes).front();
  }
  void take_name(std::string_view value) {
    const std::vector<std::string_view> parts = split(value, ';', Grouping::escapes);
    take_once(last_name, parts[0]);
    take_once(first_name, parts.size() > 1 ? parts[1] : std::string_view());
  }
  void take_address(const Property& property) {
    if (address_taken_work_ || (address_taken_ && !property.has_type("WORK"))) return;
    const std::array<std::string, 2> lines = address_lines(property.value);
    person_[address_1] = lines[0];
    person_[address_2] = lines[1];
    address_taken_ = true;
    address_taken_work_ = property.has_type("WORK");
  }
  void take_phone(const Property& property) {
    if (property.has_type("FAX")) return take_once(fax, property.value);
    if (property.has_type("HOME")) return take_once(home_phone, property.value);
    if (property.has_type("WORK")) return take_once(work_phone, property.value);
    other_phones_.push_back(unescaped(property.value));
  }

  Person person_;
  std::array<bool, person_field_count> taken_{};
  bool address_taken_ = false;
  bool address_taken_work_ = false;
  std::vector<std::string> other_phones_;
  std::size_t next_other_phone_ = 0;
  std::optional<std::string> birthday_;
  std::optional<std::string> zem_birth_date_;
};

bool is(const Property& property, std::string_view name, std::string_view value) {
  return property.name == name && upper(trim_trailing_spaces(property.value)) == value;
}

}  // namespace

Parsed people_from_vcard(std::string_view file) {
  const Utf8Text utf8 = checked_utf8(file);
  if (!utf8.error.empty()) return {{}, utf8.error};
  std::string error;
  const std::optional<std::vector<LogicalLine>> lines = unfolded(utf8.text, error);
  if (!lines) return {{}, error};

  Parsed parsed;
  std::optional<CardReader> card;
  int card_line = 0;
  for (const LogicalLine& line : *lines) {
    if (line.text.find_first_not_of(" \t") == std::string::npos) continue;
    const std::optional<Property> property = property_of(line.text);
    if (!property) return {{}, line_error(line.line, "a property without a colon")};
    if (!card) {
      if (!is(*property, "BEGIN", "VCARD")) {
        return {{}, line_error(line.line, "BEGIN:VCARD expected")};
      }
      card.emplace(line.line);
      card_line = line.line;
    } else if (is(*property, "BEGIN", "VCARD")) {
      return {{},
              line_error(line.line,
                         "BEGIN:VCARD inside the card of line " + std::to_string(card_line))};
    } else if (is(*property, "END", "VCARD")) {
      parsed.people.push_back(card->finish());
      card.reset();
    } else {
      card->take(*property);
    }
  }
  if (card) return {{}, line_error(card_line, "the card has no END:VCARD")};
  if (parsed.people.empty()) return {{}, line_error(1, "no vCard in the file")};
  return parsed;
}

}  // namespace conv
