// What the exports make of a stored person beyond its fields: the labelled comment lines as the
// values they came from, the place in an address line 2, and the birth date as a calendar date.
#include <algorithm>
#include <cctype>

#include "console/dates.h"
#include "conv/formats.h"

namespace conv {
namespace {

// The value after "LABEL: " when the line begins with the label.
std::optional<std::string> after_label(const std::string& line, std::string_view label) {
  if (line.size() <= label.size() + 2 || !line.starts_with(label) ||
      line.compare(label.size(), 2, ": ") != 0) {
    return std::nullopt;
  }
  return line.substr(label.size() + 2);
}

bool all_of(std::string_view text, int (*test)(int)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [&](char ch) {
    return test(static_cast<unsigned char>(ch)) != 0;
  });
}

std::optional<Address> checked(const Address& address, std::string_view line) {
  if (place_line(address) != line) return std::nullopt;
  return address;
}

}  // namespace

std::optional<LabelledLine> labelled_line(const std::string& line) {
  using Kind = LabelledLine::Kind;
  const std::pair<std::string_view, Kind> labels[] = {{email_label, Kind::email},
                                                      {note_label, Kind::note},
                                                      {url_label, Kind::url},
                                                      {nickname_label, Kind::nickname}};
  for (const auto& [label, kind] : labels) {
    if (const auto value = after_label(line, label)) return LabelledLine{kind, {}, *value};
  }
  for (PhoneKind phone :
       {PhoneKind::work, PhoneKind::home, PhoneKind::fax, PhoneKind::mobile, PhoneKind::other}) {
    if (const auto number = after_label(line, names_of(phone).label)) {
      return LabelledLine{Kind::phone, phone, *number};
    }
  }
  return std::nullopt;
}

LabelledLines labelled_lines(const Person& person) {
  using Kind = LabelledLine::Kind;
  LabelledLines lines;
  for (PersonField field : {comment_line_1, comment_line_2, comment_line_3}) {
    const std::string& line = person[field];
    if (line.empty()) continue;
    const std::optional<LabelledLine> labelled = labelled_line(line);
    if (!labelled || (labelled->kind == Kind::nickname && !lines.nickname.empty())) {
      lines.unlabelled.push_back(line);
      continue;
    }
    switch (labelled->kind) {
      case Kind::email:
        lines.emails.push_back(labelled->value);
        break;
      case Kind::phone:
        lines.phones.push_back({labelled->phone, labelled->value, false});
        break;
      case Kind::note:
        lines.note_rest = joined({lines.note_rest, labelled->value}, " ");
        break;
      case Kind::url:
        lines.urls.push_back(labelled->value);
        break;
      case Kind::nickname:
        lines.nickname = labelled->value;
        break;
    }
  }
  return lines;
}

std::optional<Address> place_of(std::string_view line) {
  Address address;
  // "CITY, ST 12345": a region of two or three letters, a postal code with a digit in it.
  if (const std::size_t comma = line.rfind(", "); comma != std::string_view::npos) {
    const std::string_view rest = line.substr(comma + 2);
    const std::size_t space = rest.find(' ');
    if (space != std::string_view::npos && space >= 2 && space <= 3 &&
        all_of(rest.substr(0, space), std::isalpha) &&
        rest.find_first_of("0123456789", space) != std::string_view::npos &&
        rest.find(' ', space + 1) == std::string_view::npos) {
      address.locality = line.substr(0, comma);
      address.region = rest.substr(0, space);
      address.postal_code = rest.substr(space + 1);
      return checked(address, line);
    }
    return std::nullopt;
  }
  // "12345 CITY": a postal code of digits, then the town.
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos || !all_of(line.substr(0, space), std::isdigit)) {
    return std::nullopt;
  }
  address.postal_code = line.substr(0, space);
  address.locality = line.substr(space + 1);
  return checked(address, line);
}

std::optional<std::string> iso_birth_date(std::string_view mmddyy) {
  if (mmddyy.size() != 6 || !all_of(mmddyy, std::isdigit)) return std::nullopt;
  const auto number = [&](std::size_t at) {
    return (mmddyy[at] - '0') * 10 + mmddyy[at + 1] - '0';
  };
  const console::Date date{1900 + number(4), number(0), number(2)};
  if (!console::is_real_date(date)) return std::nullopt;
  return std::to_string(date.year) + "-" + std::string(mmddyy.substr(0, 2)) + "-" +
         std::string(mmddyy.substr(2, 2));
}

}  // namespace conv
