// The address book's people as exchange files, both UTF-8: vCard 3.0 and CSV in the column layouts
// of the common address books. Writing takes people as read from the book; reading hands each
// contact of the file to a sink, or gives the reason the whole file cannot be read. Without a sink
// (an empty one) reading only checks the file and finds its notes, faster.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "conv/contact.h"
#include "conv/person.h"

namespace conv {

// The CSV column layouts: ours (the fifteen columns of person_fields), abook's "csv" (no header
// row) and "allcsv" (a header comment line), Google Contacts' and Outlook's.
enum class CsvLayout { ours, abook, abook_all, google, outlook };
// The layout of a --format name ("zem", "abook", "abook-all", "google", "outlook").
std::optional<CsvLayout> csv_layout_named(std::string_view name);
// The names --format takes, for messages: "zem, abook, abook-all, google, outlook".
std::string csv_layout_names();

// People held in memory, handed on as walk_book hands on the book's.
People held_people(const std::vector<Person>& people);

// The people as CSV in the layout, each row written to `out` as it comes; people_as_csv gives the
// whole text.
void write_csv(const People& people, CsvLayout layout, std::ostream& out);
std::string people_as_csv(const std::vector<Person>& people, CsvLayout layout = CsvLayout::ours);

// How to read a CSV file: the layout when --format names one, the column names when --columns
// gives them (the file has no header row then). Without either the header row tells the layout;
// its names are matched without regard to case, spaces and underscores.
struct CsvReading {
  std::optional<CsvLayout> layout;
  std::vector<std::string> columns;
};
ReadResult read_csv_contacts(std::string_view text, const CsvReading& reading,
                             const ContactSink& sink);

// One card per person, lines ended by CRLF and folded at 75 bytes, each written to `out` as it
// comes.
void write_vcards(const People& people, std::ostream& out);
std::string people_as_vcard(const std::vector<Person>& people);
// The person's card in the plainest of its forms that an import reads back as the person exactly,
// found by reading each form back; people_as_vcard writes the same card.
std::string vcard_read_back(const Person& person);
// Cards between BEGIN:VCARD and END:VCARD. The file must hold at least one card and nothing but
// cards and blank lines.
ReadResult read_vcards(std::string_view text, const ContactSink& sink);

// What a comment line labelled as an import writes it ("E-MAIL: a@b.c") stands for: the kind of
// value (a phone also by its own kind) and the text after the label; nullopt for any other line.
struct LabelledLine {
  enum class Kind { email, phone, note, url, nickname };
  Kind kind = Kind::email;
  PhoneKind phone = PhoneKind::other;
  std::string value;
};
std::optional<LabelledLine> labelled_line(const std::string& line);

// The labelled comment lines of a person ("E-MAIL: ...") as a contact's values, for export: the
// e-mail addresses, the phones beyond the three fields (by their labels), the note continued in
// "NOTE:" lines, the web addresses and the nickname; `unlabelled` gets the other comment lines.
struct LabelledLines {
  std::vector<std::string> emails, urls, unlabelled;
  std::vector<Phone> phones;
  std::string note_rest, nickname;
};
LabelledLines labelled_lines(const Person& person);

// The parts of an address line 2 that reads like "CITY, ST 12345" or "12345 CITY" (locality,
// region, postal code), when place_line gives the line back from them.
std::optional<Address> place_of(std::string_view line);

// "1960-04-23" for a birth date MMDDYY that is a real date in the 1900s.
std::optional<std::string> iso_birth_date(std::string_view mmddyy);

}  // namespace conv
