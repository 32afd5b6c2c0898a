// Content lines of iCalendar files: folding and escaping on the way out; unfolding, the split into
// name, parameters and value, and the nesting of BEGIN and END on the way in.
#include "conv/ical.h"

#include <algorithm>
#include <cctype>

#include "conv/utf8.h"

namespace conv {
namespace {

constexpr std::size_t octets_per_line = 75;

bool continues_character(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

std::string at_line(int line, const std::string& message) {
  return "line " + std::to_string(line) + ": " + message;
}

bool is_name_character(char ch) {
  return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-';
}

// Splits the line at the first unquoted colon into the name with its parameters and the value.
std::optional<std::pair<std::string_view, std::string_view>> head_and_value(std::string_view line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) return std::pair{line.substr(0, i), line.substr(i + 1)};
  }
  return std::nullopt;
}

// The parameters after the name: "NAME=value" or "NAME=\"value\"", separated by unquoted ';'.
// A list of values ("a,b") is kept as one value. False when one has no '=' or an empty name.
bool read_parameters(std::string_view text, IcalProperty& property) {
  while (!text.empty()) {
    const std::size_t equals = text.find('=');
    if (equals == 0 || equals == std::string_view::npos) return false;
    const std::string_view name = text.substr(0, equals);
    if (!std::all_of(name.begin(), name.end(), is_name_character)) return false;
    std::size_t end = equals + 1;
    for (bool quoted = false; end < text.size() && (quoted || text[end] != ';'); ++end) {
      if (text[end] == '"') quoted = !quoted;
    }
    std::string value(text.substr(equals + 1, end - equals - 1));
    std::erase(value, '"');
    property.parameters.emplace_back(upper(name), std::move(value));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return true;
}

std::optional<IcalProperty> property_of(std::string_view line, int number) {
  const auto split = head_and_value(line);
  if (!split) return std::nullopt;
  const auto [head, value] = *split;
  const std::size_t name_end = std::min(head.find(';'), head.size());
  const std::string_view name = head.substr(0, name_end);
  if (name.empty() || !std::all_of(name.begin(), name.end(), is_name_character)) {
    return std::nullopt;
  }
  IcalProperty property{upper(name), {}, std::string(value), number};
  if (name_end < head.size() && !read_parameters(head.substr(name_end + 1), property)) {
    return std::nullopt;
  }
  return property;
}

struct LogicalLine {
  int number;
  std::string text;
};

// The lines with folds joined; empty with the error set when a fold continues nothing.
std::vector<LogicalLine> unfolded(std::string_view text, std::string& error) {
  std::vector<LogicalLine> lines;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with(' ') || line.starts_with('\t')) {
      if (lines.empty()) {
        error = at_line(number, "a folded line continues nothing");
        return {};
      }
      lines.back().text.append(line.substr(1));
    } else {
      lines.push_back({number, std::string(line)});
    }
  }
  return lines;
}

// Builds the component tree from the properties, BEGIN opening and END closing components.
class Nesting {
 public:
  // False with the error set when the property does not fit where it stands.
  bool take(IcalProperty property) {
    if (property.name == "BEGIN") return begin(property);
    if (property.name == "END") return end(property);
    if (open_.empty()) return fail(property.line, property.name + " outside a VCALENDAR");
    open_.back().properties.push_back(std::move(property));
    return true;
  }

  // The calendars once the file has ended, or the error.
  IcalFile finish() {
    if (!error_.empty()) return {{}, error_};
    if (!open_.empty()) {
      return {{}, at_line(open_.back().line, "BEGIN:" + open_.back().name + " has no END")};
    }
    if (calendars_.empty()) return {{}, at_line(1, "no VCALENDAR in the file")};
    return {std::move(calendars_), ""};
  }

 private:
  bool begin(const IcalProperty& property) {
    const std::string name = upper(property.value);
    if (open_.empty() && name != "VCALENDAR") {
      return fail(property.line, "BEGIN:VCALENDAR expected");
    }
    if (!open_.empty() && name == "VCALENDAR") {
      return fail(property.line, "a VCALENDAR inside another");
    }
    open_.push_back({name, property.line, {}, {}});
    return true;
  }

  bool end(const IcalProperty& property) {
    const std::string name = upper(property.value);
    if (open_.empty() || open_.back().name != name) {
      return fail(property.line, "END:" + name + " ends no BEGIN:" + name);
    }
    IcalComponent done = std::move(open_.back());
    open_.pop_back();
    (open_.empty() ? calendars_ : open_.back().components).push_back(std::move(done));
    return true;
  }

  bool fail(int line, const std::string& message) {
    error_ = at_line(line, message);
    return false;
  }

  std::vector<IcalComponent> open_;
  std::vector<IcalComponent> calendars_;
  std::string error_;
};

}  // namespace

void add_content_line(std::string& out, std::string_view line) {
  std::size_t room = octets_per_line;
  while (line.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && continues_character(line[cut])) --cut;
    if (cut == 0) cut = room;  // not UTF-8 at all: cut where the octets end
    out.append(line.substr(0, cut)).append("\r\n ");
    line.remove_prefix(cut);
    room = octets_per_line - 1;  // the space that begins the continued line
  }
  out.append(line).append("\r\n");
}

std::string escaped_text(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\\' || ch == ';' || ch == ',') out += '\\';
    out += ch == '\n' ? std::string("\\n") : std::string(1, ch);
  }
  return out;
}

std::string unescaped_text(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char next = i + 1 < value.size() ? value[i + 1] : '\0';
    if (value[i] == '\\' && (next == 'n' || next == 'N')) {
      out += '\n';
      ++i;
    } else if (value[i] == '\\' && (next == '\\' || next == ';' || next == ',' || next == ':')) {
      out += next;
      ++i;
    } else {
      out += value[i];
    }
  }
  return out;
}

std::optional<std::string> IcalProperty::parameter(std::string_view parameter_name) const {
  for (const auto& [key, found] : parameters) {
    if (key == parameter_name) return found;
  }
  return std::nullopt;
}

const IcalProperty* IcalComponent::property(std::string_view property_name) const {
  for (const IcalProperty& found : properties) {
    if (found.name == property_name) return &found;
  }
  return nullptr;
}

IcalFile parse_ical(std::string_view text) {
  const Utf8Text utf8 = checked_folded_utf8(text);
  if (!utf8.error.empty()) return {{}, utf8.error};
  std::string error;
  const std::vector<LogicalLine> lines = unfolded(utf8.text, error);
  if (!error.empty()) return {{}, error};
  Nesting nesting;
  for (const LogicalLine& line : lines) {
    if (line.text.find_first_not_of(" \t") == std::string::npos) continue;
    std::optional<IcalProperty> property = property_of(line.text, line.number);
    if (!property) return {{}, at_line(line.number, "not a content line (NAME:value)")};
    if (!nesting.take(std::move(*property))) break;
  }
  return nesting.finish();
}

}  // namespace conv
