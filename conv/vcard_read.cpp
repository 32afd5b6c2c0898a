// Reading vCards 2.1, 3.0 and 4.0 into contacts, card by card. Lines are unfolded (a line that
// begins with a space or a tab continues the one before; in a quoted-printable value a line that
// ends with "=" continues on the next). A property may carry a group ("item1.TEL"); its type comes
// as TYPE=a,b, as several TYPE parameters or as bare words (2.1); PREF, TYPE=PREF or PREF=1 mark
// the preferred value. Quoted-printable values are decoded and read in their CHARSET (UTF-8,
// ISO-8859-1 or Windows-1252); base64 values (a photo, a key) are skipped. N gives the names (FN
// when N has none), ORG the company, TITLE the title, NOTE the note, ADR the addresses, TEL the
// phones, EMAIL, URL and NICKNAME what has no field of its own, BDAY the birthday, the X-ZEM
// properties the suite's own fields; a property whose X-ZEM-LINE parameter names a comment line
// goes back into that line as its label and value. KIND (X-ADDRESSBOOKSERVER-KIND) tells a group
// or an organization from a person. Other X- properties are counted; any other property that holds
// a person's data is named in a note on the file. What a group's card holds is left out with it.
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "conv/contact.h"
#include "conv/formats.h"
#include "conv/utf8.h"

namespace conv {
namespace {

// Names and parameters are ASCII: only its letters have an upper case here.
char upper_ascii(char ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

void assign_upper(std::string& out, std::string_view text) {
  out.assign(text);
  for (char& ch : out) ch = upper_ascii(ch);
}

std::string upper(std::string_view text) {
  std::string out;
  assign_upper(out, text);
  return out;
}

std::string line_error(int line, const std::string& message) {
  return "line " + std::to_string(line) + ": " + message;
}

// One property after unfolding: its name without the group, its parameters, its raw value.
struct Property {
  std::string name;
  std::vector<std::string> types;  // upper case
  std::string encoding, charset;   // upper case; empty when not given
  bool preferred = false;
  // The comment lines (1-3) the value stands in, and for NOTE the characters of each part, as
  // our export writes them; -1 for a number that is none.
  std::vector<int> lines, lengths;
  // The value as the line writes it, or as decoded into `decoded`.
  std::string_view value;
  std::string decoded;

  bool has_type(std::string_view type) const {
    return std::find(types.begin(), types.end(), type) != types.end();
  }
  bool binary() const { return encoding == "B" || encoding == "BASE64"; }
  bool quoted_printable() const { return encoding == "QUOTED-PRINTABLE"; }
};

enum class Grouping { escapes, quotes };

// Hands each part of the text to `take`, split at the separator where it is not escaped by a
// backslash (values) or quoted (parameters).
template <typename Take>
void for_each_part(std::string_view text, char separator, Grouping grouping, const Take& take) {
  std::size_t start = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (grouping == Grouping::quotes && text[i] == '"') quoted = !quoted;
    if (grouping == Grouping::escapes && text[i] == '\\') {
      ++i;
    } else if (text[i] == separator && !quoted) {
      take(text.substr(start, i - start));
      start = i + 1;
    }
  }
  take(text.substr(std::min(start, text.size())));
}

std::vector<std::string_view> split(std::string_view text, char separator, Grouping grouping) {
  std::vector<std::string_view> parts;
  for_each_part(text, separator, grouping, [&](std::string_view part) { parts.push_back(part); });
  return parts;
}

std::string unescaped(std::string_view value) {
  if (value.find('\\') == std::string_view::npos) return std::string(value);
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

std::string_view unquoted(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

std::vector<int> numbers(std::string_view values) {
  std::vector<int> out;
  for (std::string_view text : split(values, ',', Grouping::quotes)) {
    const bool digits = !text.empty() && text.size() <= 4 &&
                        text.find_first_not_of("0123456789") == std::string_view::npos;
    out.push_back(digits ? std::stoi(std::string(text)) : -1);
  }
  return out;
}

void add_parameter(Property& property, std::string_view parameter) {
  const std::size_t equals = parameter.find('=');
  if (equals == std::string_view::npos) {  // a bare word, as 2.1 writes types and encodings
    const std::string word = upper(parameter);
    if (word == "QUOTED-PRINTABLE" || word == "BASE64") {
      property.encoding = word;
    } else if (word == "PREF") {
      property.preferred = true;
    } else {
      property.types.push_back(word);
    }
    return;
  }
  const std::string name = upper(parameter.substr(0, equals));
  const std::string_view values = unquoted(parameter.substr(equals + 1));
  if (name == "ENCODING") property.encoding = upper(values);
  if (name == "CHARSET") property.charset = upper(values);
  if (name == "PREF") property.preferred = true;
  if (name == "X-ZEM-LINE") property.lines = numbers(values);
  if (name == "X-ZEM-LENGTHS") property.lengths = numbers(values);
  if (name != "TYPE") return;
  for_each_part(values, ',', Grouping::quotes, [&](std::string_view type) {
    std::string word = upper(type);
    if (word == "PREF") property.preferred = true;
    property.types.push_back(std::move(word));
  });
}

// Where the name and parameters of a line end: its first colon outside quotes.
std::size_t colon_of(std::string_view text) {
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == ':' && !quoted) return i;
  }
  return std::string_view::npos;
}

// Reads the property of one unfolded line into `property`, whose room is used again; false when
// the line has no colon after its name.
bool read_property(std::string_view text, Property& property) {
  const std::size_t colon = colon_of(text);
  if (colon == std::string_view::npos) return false;
  property.types.clear();
  property.encoding.clear();
  property.charset.clear();
  property.preferred = false;
  property.lines.clear();
  property.lengths.clear();
  property.value = text.substr(colon + 1);
  bool first = true;
  for_each_part(text.substr(0, colon), ';', Grouping::quotes, [&](std::string_view part) {
    if (!first) {
      add_parameter(property, part);
      return;
    }
    first = false;
    if (const std::size_t dot = part.find('.'); dot != std::string_view::npos) {
      part.remove_prefix(dot + 1);
    }
    assign_upper(property.name, part);
  });
  return true;
}

int hex_digit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// "=XX" gives the byte XX; an "=" not followed by two hex digits stays as it is.
std::string decoded_quoted_printable(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '=' && i + 2 < value.size() && hex_digit(value[i + 1]) >= 0 &&
        hex_digit(value[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(value[i + 1]) * 16 + hex_digit(value[i + 2]));
      i += 2;
    } else {
      out += value[i];
    }
  }
  return out;
}

// A logical line of the file: its first physical line's number and its unfolded text, which is
// the file's own bytes unless the line was folded.
struct LogicalLine {
  int line = 0;
  std::string_view text;
  std::string unfolded;  // the room of a folded line's text
};

// The file's logical lines, one at a time.
class Unfolder {
 public:
  explicit Unfolder(std::string_view text) : rest_(text) {}

  // The next logical line into `out`, whose room is used again; false at the end of the file.
  bool next(LogicalLine& out) {
    if (!ahead_ && !physical(ahead_)) return false;
    out.line = ahead_->line;
    out.text = ahead_->text;
    ahead_.reset();
    for (PhysicalLine line; physical(line);) {
      if (!line.text.empty() && (line.text.front() == ' ' || line.text.front() == '\t')) {
        unfold(out).append(line.text.substr(1));
      } else if (soft_break(out.text)) {
        std::string& unfolded = unfold(out);
        unfolded.pop_back();
        unfolded.append(line.text);
      } else {
        ahead_ = line;
        break;
      }
      out.text = out.unfolded;
    }
    return true;
  }

 private:
  struct PhysicalLine {
    int line = 0;
    std::string_view text;
  };

  // The line's text in its own room, to be joined with the next.
  static std::string& unfold(LogicalLine& out) {
    if (out.text.data() != out.unfolded.data()) out.unfolded.assign(out.text);
    return out.unfolded;
  }
  bool physical(std::optional<PhysicalLine>& line) {
    PhysicalLine read;
    if (!physical(read)) return false;
    line = read;
    return true;
  }
  bool physical(PhysicalLine& line) {
    if (rest_.empty()) return false;
    const std::size_t end = rest_.find('\n');
    std::string_view text = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    line = {++number_, text};
    return true;
  }
  // A quoted-printable value whose line ends with "=" goes on in the next line.
  static bool soft_break(std::string_view text) {
    if (!text.ends_with('=')) return false;
    const std::size_t colon = colon_of(text);
    return colon != std::string::npos &&
           upper(text.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
  }

  std::string_view rest_;
  std::optional<PhysicalLine> ahead_;
  int number_ = 0;
};

std::string component(const std::vector<std::string_view>& parts, std::size_t k) {
  return k < parts.size() ? trim_trailing_spaces(unescaped(parts[k])) : std::string();
}

// What the file held that no person keeps, told once for the whole file.
struct LeftOut {
  int other_x_properties = 0;
  int binary_values = 0;
  std::map<std::string, int> properties;  // by name

  void add(const LeftOut& card) {
    other_x_properties += card.other_x_properties;
    binary_values += card.binary_values;
    for (const auto& [name, count] : card.properties) properties[name] += count;
  }
  std::vector<std::string> notes() const {
    std::vector<std::string> notes;
    if (binary_values > 0) {
      notes.push_back("photos and other binary values skipped: " + std::to_string(binary_values));
    }
    if (other_x_properties > 0) {
      notes.push_back("X- properties of other programs ignored: " +
                      std::to_string(other_x_properties));
    }
    if (properties.empty()) return notes;
    std::string names;
    for (const auto& [name, count] : properties) {
      names += (names.empty() ? "" : ", ") + name + " (" + std::to_string(count) + ")";
    }
    notes.push_back("properties without a place left out: " + names);
    return notes;
  }
};

// Properties that describe the card rather than the person.
bool about_the_card(std::string_view name) {
  static constexpr std::string_view names[] = {"VERSION", "FN",    "PRODID",      "UID",
                                               "REV",     "LABEL", "SOURCE",      "NAME",
                                               "PROFILE", "CLASS", "SORT-STRING", "MAILER"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

PhoneKind phone_kind(const Property& property) {
  if (property.has_type("FAX")) return PhoneKind::fax;
  if (property.has_type("HOME")) return PhoneKind::home;
  if (property.has_type("WORK")) return PhoneKind::work;
  if (property.has_type("CELL")) return PhoneKind::mobile;
  return PhoneKind::other;
}

constexpr PersonField comment_lines[] = {comment_line_1, comment_line_2, comment_line_3};

// The label of the comment line a property stands in ("E-MAIL", "MOBILE", ...); nullopt for a
// property that no labelled line holds by itself.
std::optional<std::string_view> line_label(const Property& property) {
  if (property.name == "TEL") return names_of(phone_kind(property)).label;
  if (property.name == "EMAIL") return email_label;
  if (property.name == "URL") return url_label;
  if (property.name == "NICKNAME") return nickname_label;
  return std::nullopt;
}

// The comment and the parts of a note of the given lengths in characters, each part after the
// first set off by a space from what comes before; nullopt unless the lengths cut the text so.
std::optional<std::vector<std::string>> note_parts(std::string_view text,
                                                   const std::vector<int>& lengths) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  for (int length : lengths) {
    if (length < 0 || (!parts.empty() && length == 0)) return std::nullopt;
    if (!parts.empty() && at > 0) {
      if (at >= text.size() || text[at] != ' ') return std::nullopt;
      ++at;
    }
    std::string part = first_characters(text.substr(at), static_cast<std::size_t>(length));
    if (character_count(part) != static_cast<std::size_t>(length)) return std::nullopt;
    at += part.size();
    parts.push_back(std::move(part));
  }
  if (at != text.size()) return std::nullopt;
  return parts;
}

class CardReader {
 public:
  explicit CardReader(int line) { contact_.line = line; }

  // What the card holds that no person keeps, and what kind of card it is: all that checking the
  // file needs.
  void note(const Property& property) {
    const std::string_view name = property.name;
    if (property.binary() || name == "PHOTO" || name == "LOGO" || name == "SOUND" ||
        name == "KEY") {
      ++left_out_.binary_values;
      return;
    }
    if (name == "KIND" || name == "X-ADDRESSBOOKSERVER-KIND") {
      take_once(contact_.kind, upper(unescaped(property.value)));
    } else if (!has_a_place(name) && !own_field(name)) {
      if (name.starts_with("X-")) {
        ++left_out_.other_x_properties;
      } else if (!about_the_card(name)) {
        ++left_out_.properties[property.name];
      }
    }
  }

  // The property's value taken to its place in the contact, besides noting it.
  void take(const Property& property) {
    note(property);
    if (property.binary()) return;
    const std::string_view name = property.name;
    std::string value = unescaped(property.value);
    if (take_labelled_line(property, value)) return;
    if (name == "N") {
      take_name(property.value);
    } else if (name == "FN") {
      take_once(contact_.full_name, value);
    } else if (name == "ORG") {
      take_once(contact_.company, component(split(property.value, ';', Grouping::escapes), 0));
    } else if (name == "TITLE") {
      take_once(contact_.title, value);
    } else if (name == "NOTE") {
      take_note(property, value);
    } else if (name == "NICKNAME") {
      take_once(contact_.nickname, value);
    } else if (name == "BDAY") {
      take_once(contact_.birthday, value);
    } else if (name == "ADR") {
      take_address(property);
    } else if (name == "TEL") {
      contact_.phones.push_back({phone_kind(property), std::move(value), property.preferred});
    } else if (name == "EMAIL") {
      add_preferred(contact_.emails, std::move(value), property.preferred);
    } else if (name == "URL") {
      add_preferred(contact_.urls, std::move(value), property.preferred);
    } else if (const std::optional<PersonField> own = own_field(name)) {
      if (!contact_.own[*own]) contact_.own[*own] = trim_trailing_spaces(value);
    }
  }

  // The card's contact; what the card held that no person keeps is added to `left_out`, unless
  // the card is a group's, which is left out whole.
  Contact finish(LeftOut& left_out) {
    if (contact_.kind != "GROUP") left_out.add(left_out_);
    return std::move(contact_);
  }

 private:
  // The properties that take has a place for, beside the suite's own.
  static bool has_a_place(std::string_view name) {
    static constexpr std::string_view names[] = {
        "N",    "FN",    "KIND", "X-ADDRESSBOOKSERVER-KIND",
        "ORG",  "TITLE", "NOTE", "NICKNAME",
        "BDAY", "ADR",   "TEL",  "EMAIL",
        "URL"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
  }

  static std::optional<PersonField> own_field(std::string_view name) {
    if (name == "X-ZEM-BIRTH-DATE") return birth_date;
    if (name == "X-ZEM-SORT-CODE") return sort_code;
    if (name == "X-ZEM-COMMENT-1") return comment_line_1;
    if (name == "X-ZEM-COMMENT-2") return comment_line_2;
    if (name == "X-ZEM-COMMENT-3") return comment_line_3;
    return std::nullopt;
  }
  static void take_once(std::string& slot, std::string_view value) {
    if (slot.empty()) slot.assign(value.substr(0, value.find_last_not_of(' ') + 1));
  }
  static void add_preferred(std::vector<std::string>& values, std::string value, bool preferred) {
    values.insert(preferred ? values.begin() : values.end(), std::move(value));
  }
  // The comment line of the number (1-3) when it is not taken yet.
  std::optional<std::string>* free_line(int number) {
    if (number < 1 || number > 3) return nullptr;
    std::optional<std::string>& line = contact_.own[comment_lines[number - 1]];
    return line ? nullptr : &line;
  }
  // A value that names the one comment line it stands in goes back into that line.
  bool take_labelled_line(const Property& property, const std::string& value) {
    if (property.lines.size() != 1) return false;
    const std::optional<std::string_view> label = line_label(property);
    const std::string text = trim_trailing_spaces(value);
    if (!label || text.empty()) return false;
    std::optional<std::string>* const line = free_line(property.lines.front());
    if (!line) return false;
    *line = std::string(*label) + ": " + text;
    return true;
  }
  // A note that names the comment lines it goes on in gives the comment its first part and each
  // of those lines a "NOTE:" part; any other note is the comment, to be fitted when placed.
  void take_note(const Property& property, const std::string& value) {
    std::optional<std::vector<std::string>> parts;
    if (!property.lines.empty() && property.lengths.size() == property.lines.size() + 1) {
      parts = note_parts(value, property.lengths);
    }
    std::vector<std::optional<std::string>*> lines;
    for (int number : property.lines) {
      std::optional<std::string>* const line = free_line(number);
      if (!line || std::find(lines.begin(), lines.end(), line) != lines.end()) parts.reset();
      lines.push_back(line);
    }
    if (!parts) {
      contact_.note = joined({contact_.note, value}, " ");
      return;
    }
    contact_.note = joined({contact_.note, parts->front()}, " ");
    for (std::size_t k = 0; k < lines.size(); ++k) {
      *lines[k] = std::string(note_label) + ": " + (*parts)[k + 1];
    }
  }
  void take_name(std::string_view value) {
    const std::vector<std::string_view> parts = split(value, ';', Grouping::escapes);
    take_once(contact_.last_name, component(parts, 0));
    take_once(contact_.first_name, component(parts, 1));
  }
  void take_address(const Property& property) {
    const std::vector<std::string_view> parts = split(property.value, ';', Grouping::escapes);
    Address address;
    address.work = property.has_type("WORK");
    std::string* const slots[] = {&address.po_box,   &address.extended, &address.street,
                                  &address.locality, &address.region,   &address.postal_code,
                                  &address.country};
    for (std::size_t k = 0; k < 7; ++k) *slots[k] = component(parts, k);
    contact_.addresses.push_back(std::move(address));
  }

  Contact contact_;
  LeftOut left_out_;
};

bool is(const Property& property, std::string_view name, std::string_view value) {
  if (property.name != name) return false;
  std::string_view text = property.value;
  text = text.substr(0, text.find_last_not_of(' ') + 1);
  return std::equal(text.begin(), text.end(), value.begin(), value.end(),
                    [](char ch, char upper_ch) { return upper_ascii(ch) == upper_ch; });
}

// Decodes a quoted-printable value and reads it in its character set. A decoded value that names
// no character set and is not UTF-8 is read as Windows-1252, as the programs that write such cards
// mean it. False when the result is not UTF-8.
bool decode_value(Property& property) {
  if (!property.quoted_printable()) return true;
  property.decoded = decoded_quoted_printable(property.value);
  const std::string& charset = property.charset;
  const bool western = charset == "ISO-8859-1" || charset == "WINDOWS-1252" ||
                       charset == "CP1252" || charset == "LATIN1";
  if (western || (charset.empty() && !checked_utf8(property.decoded).error.empty())) {
    property.decoded = cp1252_to_utf8(property.decoded);
  }
  property.value = property.decoded;
  return checked_utf8(property.value).error.empty();
}

}  // namespace

ReadResult read_vcards(std::string_view file, const ContactSink& sink) {
  const Utf8Text utf8 = checked_folded_utf8(file);
  if (!utf8.error.empty()) return {utf8.error, {}};
  Unfolder lines(utf8.text);
  LeftOut left_out;
  std::optional<CardReader> card;
  int card_line = 0, cards = 0;
  bool after_binary = false;
  LogicalLine line;
  Property property;
  while (lines.next(line)) {
    if (line.text.find_first_not_of(" \t") == std::string::npos) continue;
    if (line.line == 1 && (line.text.front() == ' ' || line.text.front() == '\t')) {
      return {line_error(1, "a folded line continues nothing"), {}};
    }
    const bool read = read_property(line.text, property);
    // vCard 2.1 writers may go on with a base64 value on lines of their own.
    if (!read && card && after_binary) continue;
    if (!read) return {line_error(line.line, "a property without a colon"), {}};
    after_binary = property.binary();
    if (!decode_value(property)) return {line_error(line.line, "the text is not UTF-8"), {}};
    if (!card) {
      if (!is(property, "BEGIN", "VCARD"))
        return {line_error(line.line, "BEGIN:VCARD expected"), {}};
      card.emplace(line.line);
      card_line = line.line;
    } else if (is(property, "BEGIN", "VCARD")) {
      return {
          line_error(line.line, "BEGIN:VCARD inside the card of line " + std::to_string(card_line)),
          {}};
    } else if (is(property, "END", "VCARD")) {
      Contact contact = card->finish(left_out);
      if (sink) sink(std::move(contact));
      ++cards;
      card.reset();
    } else if (sink) {
      card->take(property);
    } else {
      card->note(property);
    }
  }
  if (card) return {line_error(card_line, "the card has no END:VCARD"), {}};
  if (cards == 0) return {line_error(1, "no vCard in the file"), {}};
  return {"", left_out.notes()};
}

}  // namespace conv
