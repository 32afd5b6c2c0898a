// Writing people as vCard 3.0. The two address lines are the two lines of the street part of ADR;
// a birth date that is a real MMDDYY date becomes BDAY in the 1900s (the suite's two-digit years),
// any other is kept as typed in X-ZEM-BIRTH-DATE.
#include <optional>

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

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// "19YY-MM-DD" for six digits MMDDYY that name a day of the calendar.
std::optional<std::string> calendar_date(std::string_view mmddyy) {
  if (mmddyy.size() != 6) return std::nullopt;
  for (char ch : mmddyy) {
    if (ch < '0' || ch > '9') return std::nullopt;
  }
  const auto number = [&](std::size_t at) {
    return (mmddyy[at] - '0') * 10 + mmddyy[at + 1] - '0';
  };
  const int month = number(0), day = number(2), year = 1900 + number(4);
  constexpr int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  const int days = month_days[month - 1] + (month == 2 && is_leap_year(year) ? 1 : 0);
  if (day > days) return std::nullopt;
  return std::to_string(year) + "-" + std::string(mmddyy.substr(0, 2)) + "-" +
         std::string(mmddyy.substr(2, 2));
}

void add_property(std::string& out, std::string_view name, const std::string& value) {
  if (!value.empty()) add_line(out, std::string(name) + ":" + escaped(value));
}

void add_card(std::string& out, const Person& person) {
  add_line(out, "BEGIN:VCARD");
  add_line(out, "VERSION:3.0");
  add_line(out, "N:" + escaped(person[last_name]) + ";" + escaped(person[first_name]) + ";;;");
  std::string formatted = person[first_name];
  if (!formatted.empty() && !person[last_name].empty()) formatted += ' ';
  add_line(out, "FN:" + escaped(formatted + person[last_name]));
  add_property(out, "ORG", person[company]);
  add_property(out, "TITLE", person[title]);
  if (!person[address_1].empty() || !person[address_2].empty()) {
    std::string street = person[address_1];
    if (!person[address_2].empty()) street += "\n" + person[address_2];
    add_line(out, "ADR:;;" + escaped(street) + ";;;;");
  }
  add_property(out, "TEL;TYPE=WORK", person[work_phone]);
  add_property(out, "TEL;TYPE=HOME", person[home_phone]);
  add_property(out, "TEL;TYPE=FAX", person[fax]);
  if (const std::optional<std::string> date = calendar_date(person[birth_date])) {
    add_line(out, "BDAY:" + *date);
  } else {
    add_property(out, "X-ZEM-BIRTH-DATE", person[birth_date]);
  }
  add_property(out, "NOTE", person[comment]);
  add_property(out, "X-ZEM-SORT-CODE", person[sort_code]);
  add_property(out, "X-ZEM-COMMENT-1", person[comment_line_1]);
  add_property(out, "X-ZEM-COMMENT-2", person[comment_line_2]);
  add_property(out, "X-ZEM-COMMENT-3", person[comment_line_3]);
  add_line(out, "END:VCARD");
}

}  // namespace

std::string people_as_vcard(const std::vector<Person>& people) {
  std::string out;
  for (const Person& person : people) add_card(out, person);
  return out;
}

}  // namespace conv
