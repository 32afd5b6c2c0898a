// Fitting a person of an exchange file to the address book's fields. Names, title and company go
// to their fields; a company's card without a name takes the company as its last name, and a
// contact group or a card with neither a name nor a company is no person to keep. Of several
// addresses the first of the work ones, else the first, makes the two address lines. Phones go by
// kind: a fax to the fax field, a home number to the home phone, a work number to the work phone; a
// number of another kind (mobile, voice, none) takes the work phone when there is no work number,
// else the home phone when there is no home number. A number too long for its field loses its
// spaces, dots, dashes and parentheses; one still too long keeps its whole form in a comment line.
// What has no field of its own fills the comment lines that are still empty, one "LABEL: value" a
// line, in this order: e-mail addresses, further phones, the rest of a note too long for the
// comment field, web addresses, the nickname, an anniversary. Each value longer than its field is
// cut; every change is noted.
#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "conv/contact.h"
#include "conv/utf8.h"

namespace conv {
namespace {

constexpr PersonField comment_lines[] = {comment_line_1, comment_line_2, comment_line_3};

std::size_t width_of(PersonField field) {
  return static_cast<std::size_t>(person_fields[field].width);
}

// The text has at most `width` characters; no more bytes than that says so without counting.
bool fits_in(std::string_view utf8, std::size_t width) {
  return utf8.size() <= width || character_count(utf8) <= width;
}

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

bool is_blank(char ch) {
  return ch == ' ' || ch == '\t';
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The street's lines, then the extended address and the post office box, as one list.
std::vector<std::string> street_lines(const Address& address) {
  std::vector<std::string> lines;
  const std::string& street = address.street;
  for (std::size_t start = 0; !street.empty() && start <= street.size();) {
    const std::size_t end = std::min(street.find('\n', start), street.size());
    lines.push_back(trim_trailing_spaces(street.substr(start, end - start)));
    start = end + 1;
  }
  for (const std::string* part : {&address.extended, &address.po_box}) {
    if (!part->empty()) lines.push_back(*part);
  }
  return lines;
}

}  // namespace

std::string place_line(const Address& address) {
  const std::string region_and_code = joined({address.region, address.postal_code}, " ");
  // Without a region the postal code comes before the town, as Europe writes it.
  const std::string town = address.region.empty()
                               ? joined({address.postal_code, address.locality}, " ")
                               : joined({address.locality, region_and_code}, ", ");
  return joined({town, address.country}, ", ");
}

namespace {

// The two address lines of an address: without a place (locality, region, postal code, country)
// the street's lines, a third and further ones joined to the second with ", "; with a place, the
// street's lines, the extended address and the post office box joined with ", ", then the place.
std::array<std::string, 2> address_lines(const Address& address) {
  std::vector<std::string> lines = street_lines(address);
  if (lines.empty()) lines.emplace_back();
  const std::string place = place_line(address);
  if (!place.empty()) return {joined(lines, ", "), place};
  return {lines.front(), joined({lines.begin() + 1, lines.end()}, ", ")};
}

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The MMDDYY form of a birthday: YYYY-MM-DD or YYYYMMDD (a time after it is ignored), --MM-DD or
// --MMDD without a year (MMDD then), or M/D/YYYY as spreadsheets write it.
std::optional<std::string> typed_birth_date(std::string_view value) {
  value = value.substr(0, value.find('T'));
  if (const std::size_t slash = value.find('/'); slash != std::string_view::npos) {
    const std::size_t second = value.find('/', slash + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::string_view month = value.substr(0, slash);
    const std::string_view day = value.substr(slash + 1, second - slash - 1);
    const std::string_view year = value.substr(second + 1);
    if (!all_digits(month) || !all_digits(day) || !all_digits(year) || month.size() > 2 ||
        day.size() > 2 || year.size() != 4) {
      return std::nullopt;
    }
    const auto two = [](std::string_view digits) {
      return std::string(2 - digits.size(), '0') + std::string(digits);
    };
    return two(month) + two(day) + std::string(year.substr(2));
  }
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

// A number without a "tel:" in front and without the parameters of a tel URI.
std::string plain_number(std::string_view number) {
  std::string text = trim_trailing_spaces(std::string(number));
  if (text.size() >= 4 && std::equal(text.begin(), text.begin() + 4, "tel:", [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
      })) {
    text.erase(0, 4);
    text = text.substr(0, text.find(';'));
  }
  return text;
}

// The number without spaces, dots, dashes and parentheses.
std::string compact_number(std::string_view number) {
  std::string out;
  out.reserve(number.size());
  for (char ch : number) {
    if (ch != ' ' && ch != '.' && ch != '-' && ch != '(' && ch != ')') out += ch;
  }
  return out;
}

class Placer {
 public:
  explicit Placer(const Contact& contact) : contact_(contact) {
    placed_.person.line = contact.line;
  }

  Placed run() {
    person()[title] = contact_.title;
    person()[company] = company_of_card();
    place_names();
    if (contact_.kind == "GROUP") {
      placed_.refusal = "a contact group (its members are cards of their own in the file)";
    }
    place_address();
    place_phones();
    place_birth_date();
    if (own(sort_code)) person()[sort_code] = *own(sort_code);
    for (PersonField line : comment_lines) {
      if (own(line)) person()[line] = *own(line);
    }
    place_note();
    for (std::string& value : person().values) value.erase(value.find_last_not_of(' ') + 1);
    cut_to_fields();
    place_extras();
    return std::move(placed_);
  }

 private:
  Person& person() { return placed_.person; }
  const std::optional<std::string>& own(PersonField field) const { return contact_.own[field]; }
  void note(std::string text) { placed_.notes.push_back(std::move(text)); }

  // The company; on an organization's card without ORG, the card's full name.
  std::string company_of_card() const {
    if (contact_.kind != "ORG" || !trimmed(contact_.company).empty()) return contact_.company;
    return trimmed(contact_.full_name);
  }

  // The full name, unless it is only one of the card's phone numbers or e-mail addresses.
  std::string name_in_full() const {
    const std::string full = trimmed(contact_.full_name);
    const std::string full_compact = compact_number(full);
    for (const Phone& phone : contact_.phones) {
      if (compact_number(plain_number(phone.number)) == full_compact) return {};
    }
    for (const std::string& email : contact_.emails) {
      if (trimmed(email) == full) return {};
    }
    return full;
  }

  void place_names() {
    person()[first_name] = trim_trailing_spaces(contact_.first_name);
    person()[last_name] = trim_trailing_spaces(contact_.last_name);
    if (!person()[first_name].empty() || !person()[last_name].empty()) return;
    const std::string full = name_in_full();
    // A company's card (a shop, a firm) whose full name, if any, is the company's: the company
    // is the last name as well.
    const std::string firm = trimmed(person()[company]);
    if (!firm.empty() && (full.empty() || full == firm)) {
      person()[last_name] = firm;
      return;
    }
    if (full.empty()) {
      placed_.refusal = "neither a name nor a company";
      return;
    }
    // A full name alone: the last word is the last name.
    const std::size_t space = full.find_last_of(' ');
    if (space == std::string::npos) {
      person()[last_name] = full;
    } else {
      person()[first_name] = trimmed(full.substr(0, space));
      person()[last_name] = full.substr(space + 1);
    }
  }

  void place_address() {
    if (own(address_1) || own(address_2)) {
      person()[address_1] = own(address_1).value_or("");
      person()[address_2] = own(address_2).value_or("");
      return;
    }
    const std::vector<Address>& addresses = contact_.addresses;
    if (addresses.empty()) return;
    const auto work = std::find_if(addresses.begin(), addresses.end(),
                                   [](const Address& address) { return address.work; });
    const std::array<std::string, 2> lines =
        address_lines(work != addresses.end() ? *work : addresses.front());
    person()[address_1] = lines[0];
    person()[address_2] = lines[1];
  }

  // The phones that hold a number, preferred ones first.
  std::vector<Phone> phones_in_order() const {
    std::vector<Phone> phones;
    for (const Phone& phone : contact_.phones) {
      if (!plain_number(phone.number).empty()) phones.push_back(phone);
    }
    std::stable_partition(phones.begin(), phones.end(),
                          [](const Phone& phone) { return phone.preferred; });
    return phones;
  }

  void place_phones() {
    std::optional<Phone> slots[3];  // work, home, fax
    std::vector<Phone> others;
    for (const Phone& phone : phones_in_order()) {
      const int slot = phone.kind == PhoneKind::work   ? 0
                       : phone.kind == PhoneKind::home ? 1
                       : phone.kind == PhoneKind::fax  ? 2
                                                       : -1;
      if (slot >= 0 && !slots[slot]) {
        slots[slot] = phone;
      } else {
        others.push_back(phone);
      }
    }
    std::vector<Phone> further;
    for (const Phone& phone : others) {
      const bool takes_a_field = phone.kind == PhoneKind::mobile || phone.kind == PhoneKind::other;
      if (takes_a_field && !slots[0]) {
        slots[0] = phone;
      } else if (takes_a_field && !slots[1]) {
        slots[1] = phone;
      } else {
        further.push_back(phone);
      }
    }
    const PersonField fields[] = {work_phone, home_phone, fax};
    for (int k = 0; k < 3; ++k) {
      if (slots[k]) fit_phone(fields[k], *slots[k]);
    }
    for (const Phone& phone : further) {
      extras_.push_back({std::string(names_of(phone.kind).label), plain_number(phone.number), ""});
    }
  }

  void fit_phone(PersonField field, const Phone& phone) {
    const std::string number = plain_number(phone.number);
    if (fits_in(number, width_of(field))) {
      person()[field] = number;
      return;
    }
    const std::string compact = compact_number(number);
    if (fits_in(compact, width_of(field))) {
      person()[field] = compact;
      note(std::string(person_fields[field].description) + " " + quoted(number) + " stored as " +
           quoted(compact));
      return;
    }
    const PhoneKind kind = field == fax ? PhoneKind::fax : phone.kind;
    extras_.push_back({std::string(names_of(kind).label), number,
                       std::string(person_fields[field].description) + " " + quoted(number) +
                           " does not fit its " + std::to_string(width_of(field)) + " characters"});
  }

  void place_birth_date() {
    if (own(birth_date)) {
      person()[birth_date] = *own(birth_date);
      return;
    }
    const std::string birthday = trimmed(contact_.birthday);
    if (birthday.empty()) return;
    if (const std::optional<std::string> typed = typed_birth_date(birthday)) {
      person()[birth_date] = *typed;
    } else {
      note("birth date " + quoted(birthday) + " is not a date; left out");
    }
  }

  // A note longer than the comment field continues in the comment lines left over.
  void place_note() {
    std::string text = contact_.note;
    for (std::size_t crlf; (crlf = text.find("\r\n")) != std::string::npos;) text.erase(crlf, 1);
    std::replace_if(
        text.begin(), text.end(), [](char ch) { return ch == '\n' || ch == '\r' || ch == '\t'; },
        ' ');
    text = trim_trailing_spaces(std::move(text));
    const std::size_t width = width_of(comment);
    if (fits_in(text, width)) {
      person()[comment] = text;
      return;
    }
    const std::size_t cut = word_cut(text, width);
    person()[comment] = trim_trailing_spaces(first_characters(text, cut));
    note_rest_ = trimmed(text.substr(first_characters(text, cut).size()));
  }

  // Where to end a piece of at most `width` characters: after the last space within it, or at
  // the width when the first word is longer.
  static std::size_t word_cut(std::string_view text, std::size_t width) {
    const std::string head = first_characters(text, width);
    if (head.size() == text.size() || text[head.size()] == ' ') return width;
    const std::size_t space = head.find_last_of(' ');
    return space == std::string::npos || space == 0 ? width
                                                    : character_count(head.substr(0, space));
  }

  // Each value is measured in its code page 437 form, which may be longer ("..." for "…"), so that
  // what the field cannot hold is cut here with a note rather than when the record is written.
  void cut_to_fields() {
    for (int k = 0; k < person_field_count; ++k) {
      const PersonField field = static_cast<PersonField>(k);
      std::string& value = person()[field];
      if (!is_printable_ascii(value)) {
        std::string replaced;
        std::string in_code_page = with_cp437_characters(value, replaced);
        if (replaced.empty()) value = std::move(in_code_page);
      }
      const std::size_t width = width_of(field);
      if (fits_in(value, width)) continue;
      const std::string kept = first_characters(value, width);
      note(std::string(person_fields[k].description) + " cut to " + std::to_string(width) +
           " characters (" + quoted(value.substr(kept.size())) + " left out)");
      value = trim_trailing_spaces(kept);
    }
  }

  // The comment lines still empty, in order.
  std::vector<PersonField> free_lines() const {
    std::vector<PersonField> lines;
    for (PersonField line : comment_lines) {
      if (placed_.person[line].empty()) lines.push_back(line);
    }
    return lines;
  }

  struct Extra {
    std::string label, value;
    std::string why_moved;  // the note of a number that did not fit its field; empty otherwise
  };

  void place_extras() {
    const std::vector<PersonField> lines = free_lines();
    std::size_t next = 0;
    const auto put_labelled = [&](std::string_view label, std::string_view value) {
      std::string text = trimmed(value);
      if (!text.empty()) put_extra({std::string(label), std::move(text), ""}, lines, next);
    };
    for (const std::string& email : contact_.emails) put_labelled(email_label, email);
    for (const Extra& extra : extras_) put_extra(extra, lines, next);
    put_note_rest(lines, next);
    for (const std::string& url : contact_.urls) put_labelled(url_label, url);
    put_labelled(nickname_label, contact_.nickname);
    put_labelled(anniversary_label, contact_.anniversary);
  }

  void put_extra(const Extra& extra, const std::vector<PersonField>& lines, std::size_t& next) {
    const std::string text = extra.label + ": " + extra.value;
    const bool fits = fits_in(text, width_of(comment_line_1));
    if (fits && next < lines.size()) {
      const PersonField line = lines[next++];
      person()[line] = text;
      if (!extra.why_moved.empty()) {
        note(extra.why_moved + "; kept in " + person_fields[line].description);
      }
      return;
    }
    const std::string what =
        extra.why_moved.empty() ? extra.label + " " + quoted(extra.value) : extra.why_moved;
    note(what + (fits ? "; no comment line is free, left out"
                      : "; too long for a comment line, left out"));
  }

  void put_note_rest(const std::vector<PersonField>& lines, std::size_t& next) {
    std::string rest = note_rest_;
    const std::string label = std::string(note_label) + ": ";
    const std::size_t room = width_of(comment_line_1) - label.size();
    while (!rest.empty() && next < lines.size()) {
      const std::size_t cut = word_cut(rest, room);
      const std::string piece = first_characters(rest, cut);
      person()[lines[next++]] = label + trim_trailing_spaces(piece);
      rest = trimmed(rest.substr(piece.size()));
    }
    if (!rest.empty()) note("note cut (" + quoted(rest) + " left out)");
  }

  const Contact& contact_;
  Placed placed_;
  std::vector<Extra> extras_;  // further phones, and numbers too long for their fields
  std::string note_rest_;
};

}  // namespace

const PhoneNames& names_of(PhoneKind kind) {
  static const PhoneNames names[] = {
      {"WORK", "WORK", "Work"},      // work
      {"HOME", "HOME", "Home"},      // home
      {"FAX", "FAX", "Work Fax"},    // fax
      {"MOBILE", "CELL", "Mobile"},  // mobile
      {"PHONE", "VOICE", "Other"},   // other
  };
  return names[static_cast<int>(kind)];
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

std::size_t character_count(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  }));
}

std::string first_characters(std::string_view utf8, std::size_t count) {
  std::size_t end = 0, seen = 0;
  while (end < utf8.size()) {
    if ((static_cast<unsigned char>(utf8[end]) & 0xC0) != 0x80 && seen++ == count) break;
    ++end;
  }
  return std::string(utf8.substr(0, end));
}

Placed place(const Contact& contact) {
  return Placer(contact).run();
}

}  // namespace conv
