// A person as an exchange file gives them, before anything is fitted to the address book: the
// names, the phones by kind, the addresses by part, the e-mail and web addresses, and the values
// of the suite's own fields where the file holds them (our CSV columns, the X-ZEM properties).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conv/person.h"

namespace conv {

enum class PhoneKind { work, home, fax, mobile, other };

struct Phone {
  PhoneKind kind = PhoneKind::other;
  std::string number;
  bool preferred = false;
};

// The seven parts of a postal address as vCard names them.
struct Address {
  bool work = false;
  std::string po_box, extended, street, locality, region, postal_code, country;
};

struct Contact {
  int line = 0;  // where the person starts in the file (1-based)
  std::string first_name, last_name;
  // Split into first and last name when neither is given, unless it is only one of the phone
  // numbers or e-mail addresses, as phones name a contact that has no name.
  std::string full_name;
  std::string title, company, note, nickname;
  std::string birthday;  // as the file writes it: 1960-04-23, 19600423, --04-23, 4/23/1960
  std::vector<Phone> phones;
  std::vector<Address> addresses;
  std::vector<std::string> emails, urls;
  // A day to remember that is not the birth date (Outlook's "Anniversary"), as the file writes it.
  std::string anniversary;
  std::string kind;  // what a vCard stands for, in upper case ("GROUP", "ORG"); empty when not said
  // The suite's own fields where the file holds them as stored: the two address lines, the birth
  // date as typed, the sort code and the three comment lines.
  std::array<std::optional<std::string>, person_field_count> own;
};

// What reading a whole file found: the reason nothing can be imported, or notes on the file as a
// whole (properties and columns that were left out).
struct ReadResult {
  std::string error;  // "line 7: ..."; empty when the file was read
  std::vector<std::string> notes;
};

using ContactSink = std::function<void(Contact&&)>;

// A person fitted to the address book's fields (UTF-8, before code page 437), with what was cut,
// moved or left out on the way, or the reason the contact is no person to keep (a contact group,
// a card without a name and a company).
struct Placed {
  Person person;
  std::vector<std::string> notes;
  std::string refusal;
};
Placed place(const Contact& contact);

// "locality, region postal code, country", or "postal code locality, country" without a region;
// parts that are empty are left out.
std::string place_line(const Address& address);

// Labels of the comment lines that hold what has no field of its own, as "LABEL: value".
inline constexpr std::string_view email_label = "E-MAIL";
inline constexpr std::string_view note_label = "NOTE";
inline constexpr std::string_view url_label = "URL";
inline constexpr std::string_view nickname_label = "NICKNAME";
inline constexpr std::string_view anniversary_label = "ANNIVERSARY";
// How each kind of phone is named: its comment-line label, its vCard TYPE and Google's type.
struct PhoneNames {
  std::string_view label, vcard_type, google_type;
};
const PhoneNames& names_of(PhoneKind kind);

// The texts that are not empty, the separator between them.
std::string joined(const std::vector<std::string>& texts, std::string_view separator);

// The number of characters of UTF-8 text, and its first `count` characters.
std::size_t character_count(std::string_view utf8);
std::string first_characters(std::string_view utf8, std::size_t count);

}  // namespace conv
