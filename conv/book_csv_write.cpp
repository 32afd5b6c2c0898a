// Writing the address book as CSV in each layout. Ours holds every field as stored. The others
// take what they have columns for: the labelled comment lines go back to their e-mail, phone, web
// and nickname columns, the note and the other comment lines make the notes, an address line 2
// that reads like a place gives the town, region and postal code; the sort code has no column
// there.
#include <algorithm>
#include <sstream>

#include "conv/csv.h"
#include "conv/formats.h"

namespace conv {
namespace {

using Row = std::vector<std::string>;

// The blank goes in only when both names are there, so a company filed under its last name alone,
// such as ACME, comes out without a blank in front.
std::string full_name(const Person& person) {
  std::string name = person[first_name];
  if (!name.empty() && !person[last_name].empty()) name += ' ';
  return name + person[last_name];
}

// The stored comment and the rest of the note carried over from a comment line make one line of
// text, joined by a blank. Each unlabelled comment line then follows on a line of its own. Since
// joined drops empty texts, a person with nothing to tell gives an empty field and not blank
// lines.
std::string notes_of(const Person& person, const LabelledLines& lines) {
  std::vector<std::string> parts = {joined({person[comment], lines.note_rest}, " ")};
  parts.insert(parts.end(), lines.unlabelled.begin(), lines.unlabelled.end());
  return joined(parts, "\n");
}

// An index past the end gives an empty text, so a person with one e-mail address still fills all
// three Outlook e-mail columns and the later columns stay in place.
std::string nth(const std::vector<std::string>& values, std::size_t k) {
  return k < values.size() ? values[k] : std::string();
}

// Every phone of the person with its kind: the three fields, then the labelled lines.
std::vector<Phone> phones_of(const Person& person, const LabelledLines& lines) {
  // The order here decides which number becomes Phone 1, Phone 2 and so on in the Google layout.
  // Empty fields take no place, so a person with only a fax has it as Phone 1.
  std::vector<Phone> phones;
  const std::pair<PersonField, PhoneKind> fields[] = {
      {work_phone, PhoneKind::work}, {home_phone, PhoneKind::home}, {fax, PhoneKind::fax}};
  for (const auto& [field, kind] : fields) {
    if (!person[field].empty()) phones.push_back({kind, person[field], false});
  }
  phones.insert(phones.end(), lines.phones.begin(), lines.phones.end());
  return phones;
}

std::string first_phone(const std::vector<Phone>& phones, PhoneKind kind, std::size_t skip = 0) {
  for (const Phone& phone : phones) {
    // The kind is tested first, so skip counts down only on phones of that kind: with skip 1 the
    // first mobile number is passed over and the second returned. When there are too few, the
    // result is empty.
    if (phone.kind == kind && skip-- == 0) return phone.number;
  }
  return {};
}

// The town, region and postal code of address line 2, or the line as an address line of its own.
struct Place {
  std::string line_2, locality, region, postal_code;
};
// The line comes out either in parts or whole in line_2, never in both, so no text is written
// twice. An address line that place_of does not read as a place is kept as typed.
Place place_parts(const Person& person) {
  if (const std::optional<Address> place = place_of(person[address_2])) {
    return {"", place->locality, place->region, place->postal_code};
  }
  return {person[address_2], "", "", ""};
}

// Outlook's column takes month/day/year: a stored 042360 is 1960-04-23 in ISO form and comes out
// as 4/23/1960. A stored text that is no calendar date, such as 13XX99, leaves the column empty.
// The fixed positions rely on the YYYY-MM-DD form.
std::string slashed_birth_date(const Person& person) {
  const std::optional<std::string> iso = iso_birth_date(person[birth_date]);
  if (!iso) return {};
  const int month = std::stoi(iso->substr(5, 2)), day = std::stoi(iso->substr(8, 2));
  return std::to_string(month) + "/" + std::to_string(day) + "/" + iso->substr(0, 4);
}

// This layout gets no header row, so the order of the five values is all that tells a reader what
// they are.
Row abook_row(const Person& person, const LabelledLines& lines) {
  return {full_name(person), joined(lines.emails, ","), person[home_phone], notes_of(person, lines),
          lines.nickname};
}

// The 17 values must stay in the order of abook_all_header. The two empty ones hold the places of
// COUNTRY and GROUPS, and the birth date goes under ANNIVERSARY.
Row abook_all_row(const Person& person, const LabelledLines& lines) {
  const std::vector<Phone> phones = phones_of(person, lines);
  const Place place = place_parts(person);
  return {full_name(person),
          joined(lines.emails, ","),
          person[address_1],
          place.line_2,
          place.locality,
          place.region,
          place.postal_code,
          "",
          person[home_phone],
          person[work_phone],
          person[fax],
          first_phone(phones, PhoneKind::mobile),
          lines.nickname,
          nth(lines.urls, 0),
          notes_of(person, lines),
          iso_birth_date(person[birth_date]).value_or(""),
          ""};
}

// The 22 values must stay in the order of outlook_header; the empty one is the country. Both are
// plain vectors, so the compiler does not notice when a column is added to only one of them.
Row outlook_row(const Person& person, const LabelledLines& lines) {
  const std::vector<Phone> phones = phones_of(person, lines);
  const Place place = place_parts(person);
  return {person[first_name],
          person[last_name],
          person[company],
          person[title],
          person[address_1],
          place.line_2,
          place.locality,
          place.region,
          place.postal_code,
          "",
          person[work_phone],
          person[home_phone],
          person[fax],
          first_phone(phones, PhoneKind::mobile),
          first_phone(phones, PhoneKind::other),
          nth(lines.emails, 0),
          nth(lines.emails, 1),
          nth(lines.emails, 2),
          slashed_birth_date(person),
          notes_of(person, lines),
          nth(lines.urls, 0),
          lines.nickname};
}

const Row outlook_header = {"First Name",
                            "Last Name",
                            "Company",
                            "Job Title",
                            "Business Street",
                            "Business Street 2",
                            "Business City",
                            "Business State",
                            "Business Postal Code",
                            "Business Country/Region",
                            "Business Phone",
                            "Home Phone",
                            "Business Fax",
                            "Mobile Phone",
                            "Other Phone",
                            "E-mail Address",
                            "E-mail 2 Address",
                            "E-mail 3 Address",
                            "Birthday",
                            "Notes",
                            "Web Page",
                            "Nickname"};

const Row abook_all_header = {"NAME", "EMAIL",   "ADDRESS", "ADDRESS2",    "CITY",  "STATE",
                              "ZIP",  "COUNTRY", "PHONE",   "WORKPHONE",   "FAX",   "MOBILEPHONE",
                              "NICK", "URL",     "NOTES",   "ANNIVERSARY", "GROUPS"};

Row google_header(std::size_t phone_groups) {
  Row header = {"Name",     "Given Name", "Family Name",     "Nickname",
                "Birthday", "Notes",      "E-mail 1 - Type", "E-mail 1 - Value"};
  for (std::size_t k = 1; k <= phone_groups; ++k) {
    header.push_back("Phone " + std::to_string(k) + " - Type");
    header.push_back("Phone " + std::to_string(k) + " - Value");
  }
  for (const char* part : {"Type", "Street", "Extended Address", "City", "Region", "Postal Code"}) {
    header.push_back(std::string("Address 1 - ") + part);
  }
  for (const char* name :
       {"Organization 1 - Name", "Organization 1 - Title", "Website 1 - Value"}) {
    header.emplace_back(name);
  }
  return header;
}

Row google_row(const Person& person, std::size_t phone_groups) {
  const LabelledLines lines = labelled_lines(person);
  const std::vector<Phone> phones = phones_of(person, lines);
  const Place place = place_parts(person);
  const bool has_address = !person[address_1].empty() || !person[address_2].empty();
  Row row = {full_name(person),
             person[first_name],
             person[last_name],
             lines.nickname,
             iso_birth_date(person[birth_date]).value_or(""),
             notes_of(person, lines),
             lines.emails.empty() ? "" : "Other",
             joined(lines.emails, " ::: ")};
  for (std::size_t k = 0; k < phone_groups; ++k) {
    row.push_back(k < phones.size() ? std::string(names_of(phones[k].kind).google_type) : "");
    row.push_back(k < phones.size() ? phones[k].number : "");
  }
  const Row address = {
      has_address ? "Work" : "", person[address_1], place.line_2, place.locality, place.region,
      place.postal_code};
  row.insert(row.end(), address.begin(), address.end());
  row.insert(row.end(), {person[company], person[title], joined(lines.urls, " ::: ")});
  return row;
}

// Google's layout has as many phone columns as the person with most phones needs: a first pass
// counts them, the second writes the rows after the header.
void write_google_csv(const People& people, std::ostream& out) {
  std::size_t phone_groups = 1;
  bool header_written = false;
  const auto write_header_once = [&] {
    if (!header_written) out << csv_record(google_header(phone_groups));
    header_written = true;
  };
  people({[&](const Person& person) {
            phone_groups = std::max(phone_groups, phones_of(person, labelled_lines(person)).size());
          },
          [&](const Person& person) {
            write_header_once();
            out << csv_record(google_row(person, phone_groups));
          }});
  write_header_once();  // a book without people
}

// One row of the layout.
std::string csv_row(const Person& person, CsvLayout layout) {
  const LabelledLines lines = labelled_lines(person);
  switch (layout) {
    case CsvLayout::ours:
      return csv_record({person.values.begin(), person.values.end()});
    case CsvLayout::abook:
      return abook_csv_record(abook_row(person, lines));
    case CsvLayout::abook_all:
      return abook_csv_record(abook_all_row(person, lines));
    default:
      return csv_record(outlook_row(person, lines));
  }
}

}  // namespace

People held_people(const std::vector<Person>& people) {
  return [&people](const std::vector<PersonTake>& passes) {
    for (const PersonTake& take : passes) {
      for (const Person& person : people) take(person);
    }
  };
}

void write_csv(const People& people, CsvLayout layout, std::ostream& out) {
  if (layout == CsvLayout::google) return write_google_csv(people, out);
  if (layout == CsvLayout::ours) {
    Row header;
    for (const FieldLayout& field : person_fields) header.emplace_back(field.column);
    out << csv_record(header);
  } else if (layout == CsvLayout::abook_all) {
    out << "#" << abook_csv_record(abook_all_header);
  } else if (layout == CsvLayout::outlook) {
    out << csv_record(outlook_header);
  }
  people({[&](const Person& person) { out << csv_row(person, layout); }});
}

std::string people_as_csv(const std::vector<Person>& people, CsvLayout layout) {
  std::ostringstream out;
  write_csv(held_people(people), layout, out);
  return out.str();
}

}  // namespace conv
