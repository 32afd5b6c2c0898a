// Writing people as vCard 3.0. Address line 1 is the street of ADR; a line 2 that reads like
// "CITY, ST 12345" or "12345 CITY" gives the locality, region and postal code, any other line 2
// the extended address. A birth date that is a real MMDDYY date becomes BDAY in the 1900s, any
// other is kept as typed in X-ZEM-BIRTH-DATE. Labelled comment lines go back into the properties
// they came from. Each card is read back as an import would read it; where that would not give
// the person exactly, the comment lines are written as X-ZEM-COMMENT properties instead, and at
// last the two address lines as the street's two lines, which always reads back exactly.
#include <algorithm>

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

std::string escaped(std::string_view value) {
  std::string out;
  for (char ch : value) {
    if (ch == '\n') {
      out += "\\n";
      continue;
    }
    if (ch == '\\' || ch == ',' || ch == ';') out += '\\';
    out += ch;
  }
  return out;
}

void add_property(std::string& out, std::string_view name, const std::string& value) {
  if (!value.empty()) add_line(out, std::string(name) + ":" + escaped(value));
}

// How a card is written, from the form other programs read best to the one that always reads
// back exactly.
enum class Form { labelled_lines, suite_lines, street_lines };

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

void add_card(std::string& out, const Person& person, Form form) {
  const LabelledLines lines =
      form == Form::labelled_lines ? labelled_lines(person) : LabelledLines{};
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
  for (const Phone& phone : lines.phones) {
    add_property(out, "TEL;TYPE=" + std::string(names_of(phone.kind).vcard_type), phone.number);
  }
  for (const std::string& email : lines.emails) add_property(out, "EMAIL;TYPE=INTERNET", email);
  if (const std::optional<std::string> date = iso_birth_date(person[birth_date])) {
    add_line(out, "BDAY:" + *date);
  } else {
    add_property(out, "X-ZEM-BIRTH-DATE", person[birth_date]);
  }
  const std::string& comment_text = person[comment];
  add_property(out, "NOTE",
               comment_text + (comment_text.empty() || lines.note_rest.empty() ? "" : " ") +
                   lines.note_rest);
  for (const std::string& url : lines.urls) add_property(out, "URL", url);
  add_property(out, "NICKNAME", lines.nickname);
  add_property(out, "X-ZEM-SORT-CODE", person[sort_code]);
  const PersonField comment_lines[] = {comment_line_1, comment_line_2, comment_line_3};
  for (int k = 0; k < 3; ++k) {
    const std::string& line = person[comment_lines[k]];
    const bool unlabelled =
        std::find(lines.unlabelled.begin(), lines.unlabelled.end(), line) != lines.unlabelled.end();
    if (form != Form::labelled_lines || unlabelled) {
      add_property(out, "X-ZEM-COMMENT-" + std::to_string(k + 1), line);
    }
  }
  add_line(out, "END:VCARD");
}

// The card reads back as the person, with nothing cut or moved.
bool reads_back(const std::string& card, const Person& person) {
  std::vector<Placed> read;
  const ReadResult result =
      read_vcards(card, [&](Contact&& contact) { read.push_back(place(contact)); });
  return result.error.empty() && result.notes.empty() && read.size() == 1 &&
         read[0].notes.empty() && read[0].person.values == person.values;
}

}  // namespace

std::string people_as_vcard(const std::vector<Person>& people) {
  std::string out;
  for (const Person& person : people) {
    std::string card;
    for (Form form : {Form::labelled_lines, Form::suite_lines, Form::street_lines}) {
      card.clear();
      add_card(card, person, form);
      if (reads_back(card, person)) break;
    }
    out += card;
  }
  return out;
}

}  // namespace conv
