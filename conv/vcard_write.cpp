// Writing people as vCard 3.0. Address line 1 is the street of ADR; a line 2 that reads like
// "CITY, ST 12345" or "12345 CITY" gives the locality, region and postal code, any other line 2
// the extended address. A birth date that is a real MMDDYY date becomes BDAY in the 1900s, any
// other is kept as typed in X-ZEM-BIRTH-DATE. Each labelled comment line is written as the
// property it stands for (EMAIL, TEL, URL, NICKNAME, the rest of NOTE), the other comment lines as
// X-ZEM-COMMENT properties. Where an import would not read the plain card back as the person
// exactly (told from the fields where they show it, else by reading the card back), those
// properties also name their comment lines (X-ZEM-LINE, and X-ZEM-LENGTHS for where NOTE splits),
// and at last the two address lines are written as the street's two lines, which always reads back
// exactly.
#include <algorithm>
#include <cctype>
#include <sstream>

#include "conv/formats.h"

namespace conv {
namespace {

constexpr std::size_t longest_line = 75;  // bytes before a fold, the CRLF not counted

bool is_continuation_byte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Appends the line with its CRLF, folded into lines of at most 75 bytes; a fold never splits a
// UTF-8 character and the lines after a fold begin with a space.
void add_line(std::string& out, std::string_view line) {
  std::size_t room = longest_line;
  while (line.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && is_continuation_byte(line[cut])) --cut;
    out.append(line.substr(0, cut)).append("\r\n ");
    line.remove_prefix(cut);
    room = longest_line - 1;
  }
  out.append(line).append("\r\n");
}

// Ends the line written into `out` from `start` on as add_line does: most lines need no fold.
void end_line(std::string& out, std::size_t start) {
  if (out.size() - start <= longest_line) {
    out.append("\r\n");
    return;
  }
  const std::string line = out.substr(start);
  out.resize(start);
  add_line(out, line);
}

bool needs_escape(char ch) {
  return ch == '\n' || ch == '\\' || ch == ',' || ch == ';';
}

void append_escaped(std::string& out, std::string_view value) {
  if (std::none_of(value.begin(), value.end(), needs_escape)) {
    out.append(value);
    return;
  }
  for (char ch : value) {
    if (ch == '\n') {
      out += "\\n";
      continue;
    }
    if (needs_escape(ch)) out += '\\';
    out += ch;
  }
}

std::string escaped(std::string_view value) {
  std::string out;
  append_escaped(out, value);
  return out;
}

void add_property(std::string& out, std::string_view name, const std::string& value) {
  if (value.empty()) return;
  const std::size_t start = out.size();
  out.append(name).append(1, ':');
  append_escaped(out, value);
  end_line(out, start);
}

// How a card is written, from the form other programs read best to the one that always reads
// back exactly.
enum class Form { plain, lines_named, street_lines };

std::string address_property(const Person& person, Form form) {
  const std::string& line_1 = person[address_1];
  const std::string& line_2 = person[address_2];
  if (form == Form::street_lines || line_1.empty()) {
    return "ADR:;;" + escaped(line_2.empty() ? line_1 : line_1 + "\n" + line_2) + ";;;;";
  }
  if (line_2.empty()) return "ADR:;;" + escaped(line_1) + ";;;;";
  if (const std::optional<Address> place = place_of(line_2)) {
    return "ADR:;;" + escaped(line_1) + ";" + escaped(place->locality) + ";" +
           escaped(place->region) + ";" + escaped(place->postal_code) + ";";
  }
  return "ADR:;" + escaped(line_2) + ";" + escaped(line_1) + ";;;;";
}

constexpr PersonField comment_lines[] = {comment_line_1, comment_line_2, comment_line_3};

// The comment lines of the person by what they hold: a labelled line with its number (1-3), or an
// unlabelled one.
struct NumberedLine {
  int number = 0;
  LabelledLine labelled;
};
struct CommentLines {
  std::vector<NumberedLine> labelled;
  std::vector<int> unlabelled;

  std::vector<NumberedLine> of(LabelledLine::Kind kind) const {
    std::vector<NumberedLine> lines;
    std::copy_if(labelled.begin(), labelled.end(), std::back_inserter(lines),
                 [&](const NumberedLine& line) { return line.labelled.kind == kind; });
    return lines;
  }
};

CommentLines comment_lines_of(const Person& person) {
  CommentLines lines;
  for (int k = 0; k < 3; ++k) {
    const std::string& line = person[comment_lines[k]];
    if (line.empty()) continue;
    if (const std::optional<LabelledLine> labelled = labelled_line(line)) {
      lines.labelled.push_back({k + 1, *labelled});
    } else {
      lines.unlabelled.push_back(k + 1);
    }
  }
  return lines;
}

// The parameter that names the comment lines a property stands in, where the form names them.
std::string line_parameter(Form form, const std::vector<int>& numbers) {
  if (form == Form::plain || numbers.empty()) return "";
  std::string parameter = ";X-ZEM-LINE=";
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    parameter += (k == 0 ? "" : ",") + std::to_string(numbers[k]);
  }
  return parameter;
}

void add_lines(std::string& out, const std::string& name, const std::vector<NumberedLine>& lines,
               Form form) {
  for (const NumberedLine& line : lines) {
    add_property(out, name + line_parameter(form, {line.number}), line.labelled.value);
  }
}

// NOTE holds the comment and the "NOTE:" lines after it, joined by spaces; where the form names
// the lines, X-ZEM-LENGTHS gives the characters of the comment and of each line's part.
void add_note(std::string& out, const std::string& comment_text,
              const std::vector<NumberedLine>& note_lines, Form form) {
  std::vector<std::string> parts = {comment_text};
  std::vector<int> numbers;
  std::string lengths = ";X-ZEM-LENGTHS=" + std::to_string(character_count(comment_text));
  for (const NumberedLine& line : note_lines) {
    parts.push_back(line.labelled.value);
    numbers.push_back(line.number);
    lengths += "," + std::to_string(character_count(line.labelled.value));
  }
  const std::string named = line_parameter(form, numbers);
  add_property(out, "NOTE" + named + (named.empty() ? "" : lengths), joined(parts, " "));
}

void add_card(std::string& out, const Person& person, Form form) {
  using Kind = LabelledLine::Kind;
  const CommentLines lines = comment_lines_of(person);
  add_line(out, "BEGIN:VCARD");
  add_line(out, "VERSION:3.0");
  add_line(out, "N:" + escaped(person[last_name]) + ";" + escaped(person[first_name]) + ";;;");
  std::string formatted = person[first_name];
  if (!formatted.empty() && !person[last_name].empty()) formatted += ' ';
  add_line(out, "FN:" + escaped(formatted + person[last_name]));
  add_property(out, "ORG", person[company]);
  add_property(out, "TITLE", person[title]);
  if (!person[address_1].empty() || !person[address_2].empty()) {
    add_line(out, address_property(person, form));
  }
  add_property(out, "TEL;TYPE=WORK", person[work_phone]);
  add_property(out, "TEL;TYPE=HOME", person[home_phone]);
  add_property(out, "TEL;TYPE=FAX", person[fax]);
  for (const NumberedLine& phone : lines.of(Kind::phone)) {
    add_lines(out, "TEL;TYPE=" + std::string(names_of(phone.labelled.phone).vcard_type), {phone},
              form);
  }
  add_lines(out, "EMAIL;TYPE=INTERNET", lines.of(Kind::email), form);
  if (const std::optional<std::string> date = iso_birth_date(person[birth_date])) {
    add_line(out, "BDAY:" + *date);
  } else {
    add_property(out, "X-ZEM-BIRTH-DATE", person[birth_date]);
  }
  add_note(out, person[comment], lines.of(Kind::note), form);
  add_lines(out, "URL", lines.of(Kind::url), form);
  add_lines(out, "NICKNAME", lines.of(Kind::nickname), form);
  add_property(out, "X-ZEM-SORT-CODE", person[sort_code]);
  for (int number : lines.unlabelled) {
    add_property(out, "X-ZEM-COMMENT-" + std::to_string(number), person[comment_lines[number - 1]]);
  }
  add_line(out, "END:VCARD");
}

// The card reads back as the person, with nothing cut or moved.
bool reads_back(const std::string& card, const Person& person) {
  std::vector<Placed> read;
  const ReadResult result =
      read_vcards(card, [&](Contact&& contact) { read.push_back(place(contact)); });
  return result.error.empty() && result.notes.empty() && read.size() == 1 &&
         read[0].notes.empty() && read[0].refusal.empty() && read[0].person.values == person.values;
}

// A value as the book holds it: within its field's width, and without control characters, as
// each byte of code page 437 stands for a glyph.
bool as_stored(const std::string& value, PersonField field) {
  return character_count(value) <= static_cast<std::size_t>(person_fields[field].width) &&
         std::none_of(value.begin(), value.end(), [](char ch) { return ch >= 0 && ch < 0x20; }) &&
         value.find('\x7F') == std::string::npos;
}

bool starts_as_tel_uri(std::string_view number) {
  constexpr std::string_view scheme = "tel:";
  return number.size() >= scheme.size() &&
         std::equal(scheme.begin(), scheme.end(), number.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

// An address line 2 that gives a place reads back as it is, unless its locality ends in a blank,
// which the reading of ADR drops.
bool address_reads_back_plainly(const Person& person) {
  const std::string& line_1 = person[address_1];
  const std::string& line_2 = person[address_2];
  if (line_1.empty() || line_2.empty()) return true;
  const std::optional<Address> place = place_of(line_2);
  return !place || !place->locality.ends_with(' ');
}

// Labelled comment lines other than e-mail addresses read back into the fields or lines they fit
// best, and e-mail addresses into the first lines that are free: only e-mail lines with nothing
// empty before them among the lines not held by unlabelled text read back where they stand.
bool comment_lines_read_back_plainly(const Person& person) {
  bool empty_before = false;
  for (PersonField field : comment_lines) {
    const std::string& line = person[field];
    const std::optional<LabelledLine> labelled = labelled_line(line);
    if (line.empty()) {
      empty_before = true;
    } else if (labelled) {
      const std::string& value = labelled->value;
      if (labelled->kind != LabelledLine::Kind::email || empty_before || value.front() == ' ') {
        return false;
      }
    }
  }
  return true;
}

// Whether the fields show that the plain card reads back as the person exactly: for people as
// the book holds them with a last name, the cases above aside. The cards of the others are read
// back to find out.
bool plain_card_surely_reads_back(const Person& person) {
  if (person[last_name].empty()) return false;
  for (int k = 0; k < person_field_count; ++k) {
    if (!as_stored(person.values[k], static_cast<PersonField>(k))) return false;
  }
  for (PersonField phone : {work_phone, home_phone, fax}) {
    if (starts_as_tel_uri(person[phone])) return false;  // its number loses the "tel:"
  }
  return address_reads_back_plainly(person) && comment_lines_read_back_plainly(person);
}

}  // namespace

std::string vcard_read_back(const Person& person) {
  std::string card;
  for (Form form : {Form::plain, Form::lines_named, Form::street_lines}) {
    card.clear();
    add_card(card, person, form);
    if (reads_back(card, person)) break;
  }
  return card;
}

void write_vcards(const People& people, std::ostream& out) {
  std::string card;
  people({[&](const Person& person) {
    card.clear();
    if (plain_card_surely_reads_back(person)) {
      add_card(card, person, Form::plain);
    } else {
      card = vcard_read_back(person);
    }
    out << card;
  }});
}

std::string people_as_vcard(const std::vector<Person>& people) {
  std::ostringstream out;
  write_vcards(held_people(people), out);
  return out.str();
}

}  // namespace conv
