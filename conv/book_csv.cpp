// The address book as CSV in the column layouts of the common address books. A column name is
// matched without regard to case, spaces and underscores, its number ("Phone 2 - Value") naming the
// group it belongs to; the header's layout is the one that knows most of its names, and a name that
// layout does not know is looked up in the others. Unknown columns are left out, named in a note
// when they hold a value.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <set>

#include "conv/csv.h"
#include "conv/formats.h"
#include "conv/utf8.h"

namespace conv {
namespace {

enum class Slot {
  unknown,
  kept_out,  // a known column with no place in the book (Outlook's "Title", Mr. or Ms.)
  label,     // the kind of an e-mail or web address, which the book does not keep
  first,
  last,
  full_name,
  title,
  company,
  note,
  nickname,
  birthday,
  anniversary,  // Outlook's: a wedding or another day to remember, not the birth date
  email,
  url,
  work_phone,
  home_phone,
  fax,
  mobile,
  other_phone,
  phone_type,   // Google: the kind of the group's phone
  phone_value,  // Google: the group's phone
  address_type,
  street,
  street_more,  // a second or third street line
  extended,
  po_box,
  locality,
  region,
  postal_code,
  country,
  own_address_1,
  own_address_2,
  own_birth_date,
  own_sort_code,
  own_comment_1,
  own_comment_2,
  own_comment_3,
};

// Columns with the same group are put together into one address or one typed phone. A default
// Column is unknown and in group 0, which is what a name no layout knows becomes.
struct Column {
  Slot slot = Slot::unknown;
  int group = 0;      // the number in the name, or the address's place in the layout
  bool work = false;  // an address or phone column of a work address
};

// An entry with "#" is reached only through a name with a number in it, and that number then
// replaces the group given here. An entry without "#" keeps its group as written.
struct Name {
  const char* name;  // normalised: lower case, no spaces or underscores, "#" for the group number
  Column column;
};

// Names ending in a digit are listed in full, since column_in() tries the whole name before it
// turns the number into "#". "title" is a job title here, while the Outlook table keeps its
// "title" out.
const std::vector<Name> our_names = {
    {"firstname", {Slot::first}},
    {"lastname", {Slot::last}},
    {"title", {Slot::title}},
    {"company", {Slot::company}},
    {"address1", {Slot::own_address_1}},
    {"address2", {Slot::own_address_2}},
    {"workphone", {Slot::work_phone}},
    {"homephone", {Slot::home_phone}},
    {"fax", {Slot::fax}},
    {"birthdate", {Slot::own_birth_date}},
    {"comment", {Slot::note}},
    {"sortcode", {Slot::own_sort_code}},
    {"commentline1", {Slot::own_comment_1}},
    {"commentline2", {Slot::own_comment_2}},
    {"commentline3", {Slot::own_comment_3}},
};

// The address parts all carry group 1, so they build a single address. "address2" is the extended
// part of that address, not a second one, and differs from the "address2" of our_names; the layout
// chosen for the file decides between them.
const std::vector<Name> abook_names = {
    {"name", {Slot::full_name}},
    {"email", {Slot::email}},
    {"phone", {Slot::home_phone}},
    {"notes", {Slot::note}},
    {"nick", {Slot::nickname}},
    {"address", {Slot::street, 1}},
    {"address2", {Slot::extended, 1}},
    {"city", {Slot::locality, 1}},
    {"state", {Slot::region, 1}},
    {"zip", {Slot::postal_code, 1}},
    {"country", {Slot::country, 1}},
    {"workphone", {Slot::work_phone}},
    {"fax", {Slot::fax}},
    {"mobile", {Slot::mobile}},
    {"mobilephone", {Slot::mobile}},
    {"url", {Slot::url}},
    {"anniversary", {Slot::birthday}},
    {"groups", {Slot::kept_out}},
};

// The entries with "#" take their group from the column name: "Address 1 - City" and "Address 1 -
// Region" both get group 1 and so meet in one address. A type and a label column of a phone share
// one slot.
const std::vector<Name> google_names = {
    {"name", {Slot::full_name}},
    {"givenname", {Slot::first}},
    {"familyname", {Slot::last}},
    {"firstname", {Slot::first}},
    {"lastname", {Slot::last}},
    {"nickname", {Slot::nickname}},
    {"birthday", {Slot::birthday}},
    {"notes", {Slot::note}},
    {"organization#-name", {Slot::company}},
    {"organization#-title", {Slot::title}},
    {"organizationname", {Slot::company}},
    {"organizationtitle", {Slot::title}},
    {"e-mail#-value", {Slot::email}},
    {"e-mail#-type", {Slot::label}},
    {"e-mail#-label", {Slot::label}},
    {"website#-type", {Slot::label}},
    {"website#-label", {Slot::label}},
    {"website#-value", {Slot::url}},
    {"phone#-type", {Slot::phone_type}},
    {"phone#-label", {Slot::phone_type}},
    {"phone#-value", {Slot::phone_value}},
    {"address#-type", {Slot::address_type}},
    {"address#-label", {Slot::address_type}},
    {"address#-street", {Slot::street}},
    {"address#-extendedaddress", {Slot::extended}},
    {"address#-pobox", {Slot::po_box}},
    {"address#-city", {Slot::locality}},
    {"address#-region", {Slot::region}},
    {"address#-postalcode", {Slot::postal_code}},
    {"address#-country", {Slot::country}},
};

const std::vector<Name> outlook_names = {
    {"firstname", {Slot::first}},
    {"lastname", {Slot::last}},
    {"title", {Slot::kept_out}},
    {"company", {Slot::company}},
    {"jobtitle", {Slot::title}},
    {"businessstreet", {Slot::street, 1, true}},
    {"businessstreet2", {Slot::street_more, 1, true}},
    {"businessstreet3", {Slot::street_more, 1, true}},
    {"businesscity", {Slot::locality, 1, true}},
    {"businessstate", {Slot::region, 1, true}},
    {"businesspostalcode", {Slot::postal_code, 1, true}},
    {"businesscountry/region", {Slot::country, 1, true}},
    {"businesscountry", {Slot::country, 1, true}},
    {"homestreet", {Slot::street, 2}},
    {"homestreet2", {Slot::street_more, 2}},
    {"homestreet3", {Slot::street_more, 2}},
    {"homecity", {Slot::locality, 2}},
    {"homestate", {Slot::region, 2}},
    {"homepostalcode", {Slot::postal_code, 2}},
    {"homecountry/region", {Slot::country, 2}},
    {"homecountry", {Slot::country, 2}},
    {"businessphone", {Slot::work_phone}},
    {"businessphone2", {Slot::work_phone}},
    {"homephone", {Slot::home_phone}},
    {"homephone2", {Slot::home_phone}},
    {"businessfax", {Slot::fax}},
    {"homefax", {Slot::fax}},
    {"mobilephone", {Slot::mobile}},
    {"otherphone", {Slot::other_phone}},
    {"primaryphone", {Slot::other_phone}},
    {"e-mailaddress", {Slot::email}},
    {"e-mailtype", {Slot::label}},
    {"e-maildisplayname", {Slot::label}},
    {"e-mail2type", {Slot::label}},
    {"e-mail2displayname", {Slot::label}},
    {"e-mail3type", {Slot::label}},
    {"e-mail3displayname", {Slot::label}},
    {"e-mail2address", {Slot::email}},
    {"e-mail3address", {Slot::email}},
    {"birthday", {Slot::birthday}},
    {"anniversary", {Slot::anniversary}},
    {"notes", {Slot::note}},
    {"webpage", {Slot::url}},
    {"nickname", {Slot::nickname}},
};

const std::vector<Name>& known_names(CsvLayout layout) {
  switch (layout) {
    case CsvLayout::ours:
      return our_names;
    case CsvLayout::abook:
    case CsvLayout::abook_all:
      return abook_names;
    case CsvLayout::google:
      return google_names;
    case CsvLayout::outlook:
      break;
  }
  // Outlook is handled after the switch, so that the function returns a table on every path.
  return outlook_names;
}

// The order settles ties in layout_of() and the order of the look-ups in columns_of(). "First
// Name,Last Name,Company" scores 3 in ours, 2 in google and 3 in outlook, so ours is taken.
// CsvLayout::abook is absent because it shares its table with abook_all.
constexpr CsvLayout layouts_with_header[] = {CsvLayout::ours, CsvLayout::google, CsvLayout::outlook,
                                             CsvLayout::abook_all};

// Lower case without spaces, underscores and quotes.
std::string normalised(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (ch == ' ' || ch == '_' || ch == '"') continue;
    // std::tolower is undefined for negative values other than EOF, so bytes above 127, as in
    // UTF-8 text, have to pass through unsigned char first.
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  return out;
}

// The column of a name: the name itself, else the name with its number as "#" ("e-mail2-value"
// as "e-mail#-value"), the number then naming the group.
std::optional<Column> column_in(const std::vector<Name>& names, std::string_view text) {
  const std::string name = normalised(text);
  // The whole name goes first, so that a name whose digit is part of it, such as "address2", keeps
  // the meaning and group of its entry.
  for (const Name& known : names) {
    if (name == known.name) return known.column;
  }
  // Only the first run of digits becomes "#". "Phone 2 - Value" is normalised to "phone2-value";
  // digit is 5 and end is 6, which gives the pattern "phone#-value" and group 2. When the digits
  // end the name, end is npos and nothing follows the "#".
  const std::size_t digit = name.find_first_of("0123456789");
  if (digit == std::string::npos) return std::nullopt;
  const std::size_t end = name.find_first_not_of("0123456789", digit);
  const std::string pattern =
      name.substr(0, digit) + "#" + (end == std::string::npos ? "" : name.substr(end));
  const std::string_view number = std::string_view(name).substr(digit, end - digit);
  int group = 0;
  // A number too large for a group names no column of the layout.
  if (std::from_chars(number.data(), number.data() + number.size(), group).ec != std::errc()) {
    return std::nullopt;
  }
  for (const Name& known : names) {
    if (pattern == known.name) {
      // The entry is copied because the table is shared and constant; only the copy gets the
      // number from the file as its group.
      Column column = known.column;
      column.group = group;
      return column;
    }
  }
  return std::nullopt;
}

// Each occurrence counts, so a column name that appears twice in the header adds two to the
// layout's score.
int known_count(CsvLayout layout, const std::vector<std::string>& names) {
  return static_cast<int>(std::count_if(names.begin(), names.end(), [&](const std::string& name) {
    return column_in(known_names(layout), name).has_value();
  }));
}

// The layout that knows most of the names (the first of layouts_with_header on a tie); nullopt
// when none knows any.
std::optional<CsvLayout> layout_of(const std::vector<std::string>& names) {
  std::optional<CsvLayout> best;
  int best_count = 0;
  for (CsvLayout layout : layouts_with_header) {
    const int count = known_count(layout, names);
    // The strict comparison keeps the earlier layout on a tie, and starting from 0 means a layout
    // that knows no name is never chosen.
    if (count > best_count) best = layout, best_count = count;
  }
  return best;
}

// Gives exactly one Column per name, in the order of the names. RowReader and UnknownColumns rely
// on this, as they use the same index for columns and fields.
std::vector<Column> columns_of(CsvLayout layout, const std::vector<std::string>& names) {
  std::vector<Column> columns;
  for (const std::string& name : names) {
    std::optional<Column> column = column_in(known_names(layout), name);
    // Once a column is found the remaining rounds do nothing, so the file's own layout wins over
    // the others, and these are tried in the order of layouts_with_header.
    for (CsvLayout other : layouts_with_header) {
      if (!column) column = column_in(known_names(other), name);
    }
    columns.push_back(column.value_or(Column{}));
  }
  return columns;
}

bool has_name_column(const std::vector<Column>& columns) {
  return std::any_of(columns.begin(), columns.end(), [](const Column& column) {
    return column.slot == Slot::first || column.slot == Slot::last ||
           column.slot == Slot::full_name;
  });
}

std::vector<std::string> split_values(std::string_view value, std::string_view separator) {
  std::vector<std::string> values;
  for (std::size_t start = 0; start <= value.size();) {
    const std::size_t end = std::min(value.find(separator, start), value.size());
    std::string_view part = value.substr(start, end - start);
    part = part.substr(0, part.find_last_not_of(' ') + 1);
    const std::size_t first = part.find_first_not_of(' ');
    if (first != std::string_view::npos) values.emplace_back(part.substr(first));
    start = end + separator.size();
  }
  return values;
}

// The order of the tests decides mixed types: "Work Fax" is a fax and "Work Mobile" a mobile,
// because work and home are asked last. An empty or unfamiliar type gives other. Address types go
// through here too, to find out whether they are work addresses.
PhoneKind phone_kind_named(std::string type) {
  std::transform(type.begin(), type.end(), type.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  if (type.find("fax") != std::string::npos) return PhoneKind::fax;
  if (type.find("mobile") != std::string::npos || type.find("cell") != std::string::npos) {
    return PhoneKind::mobile;
  }
  if (type.find("work") != std::string::npos) return PhoneKind::work;
  if (type.find("home") != std::string::npos) return PhoneKind::home;
  return PhoneKind::other;
}

// One row as a contact. Google writes several values of a field in one cell, " ::: " between
// them; abook several e-mail addresses, "," between them.
class RowReader {
 public:
  // The columns are held by reference and must outlive the reader.
  RowReader(const std::vector<Column>& columns, int line) : columns_(columns) {
    contact_.line = line;
  }

  // Needs at least as many fields as there are columns; read_csv_contacts() checks this
  // beforehand. The contact is moved out at the end, so a reader serves for one row only.
  Contact read(const std::vector<std::string>& fields) {
    for (std::size_t k = 0; k < columns_.size(); ++k) take(columns_[k], fields[k]);
    // A phone's type and number stand in separate columns, in either order, so these phones can be
    // made only after the whole row has been taken. They follow the phones of the dedicated
    // columns, sorted by group, and each number in a cell gets the type of its group.
    for (auto& [group, phone] : typed_phones_) {
      for (const std::string& number : split_values(phone.second, ":::")) {
        contact_.phones.push_back({phone_kind_named(phone.first), number, false});
      }
    }
    for (auto& [group, address] : addresses_) {
      // A blank address column still creates its entry in the map, so addresses without text are
      // dropped here. The work flag does not count as text: a row with nothing but an address type
      // yields no address.
      if (!address_empty(address)) contact_.addresses.push_back(address);
    }
    return std::move(contact_);
  }

 private:
  static bool address_empty(const Address& a) {
    return (a.po_box + a.extended + a.street + a.locality + a.region + a.postal_code + a.country)
        .empty();
  }

  void take(const Column& column, const std::string& raw) {
    if (column.slot == Slot::unknown || column.slot == Slot::kept_out ||
        column.slot == Slot::label) {
      return;
    }
    const std::string value = trim_trailing_spaces(lines_joined(column.slot, raw));
    switch (column.slot) {
      case Slot::first:
        return set(contact_.first_name, value);
      case Slot::last:
        return set(contact_.last_name, value);
      case Slot::full_name:
        return set(contact_.full_name, value);
      case Slot::title:
        return set(contact_.title, value);
      case Slot::company:
        return set(contact_.company, value);
      case Slot::note:
        return set(contact_.note, value);
      case Slot::nickname:
        return set(contact_.nickname, value);
      case Slot::birthday:
        if (!is_empty_date(value)) set(contact_.birthday, value);
        return;
      case Slot::anniversary:
        if (!is_empty_date(value)) set(contact_.anniversary, value);
        return;
      case Slot::email:
        for (const std::string& email : split_values(value, ":::")) {
          for (std::string& one : split_values(email, ","))
            contact_.emails.push_back(std::move(one));
        }
        return;
      case Slot::url:
        for (std::string& url : split_values(value, ":::")) contact_.urls.push_back(std::move(url));
        return;
      case Slot::work_phone:
        return add_phone(PhoneKind::work, value);
      case Slot::home_phone:
        return add_phone(PhoneKind::home, value);
      case Slot::fax:
        return add_phone(PhoneKind::fax, value);
      case Slot::mobile:
        return add_phone(PhoneKind::mobile, value);
      case Slot::other_phone:
        return add_phone(PhoneKind::other, value);
      case Slot::phone_type:
        typed_phones_[column.group].first = value;
        return;
      case Slot::phone_value:
        typed_phones_[column.group].second = value;
        return;
      default:
        return take_address_part(column, value);
    }
  }

  // A line break inside a field separates the lines of its value: a street keeps them as lines
  // (the address lines are made of them), a name as they are (the book refuses a name on two
  // lines), every other field has them on one line.
  static std::string lines_joined(Slot slot, const std::string& raw) {
    switch (slot) {
      case Slot::street:
      case Slot::street_more:
        return lines_of(raw);
      case Slot::first:
      case Slot::last:
      case Slot::full_name:
        return raw;
      default:
        return one_line(raw);
    }
  }

  void take_address_part(const Column& column, const std::string& value) {
    // Must come before the look-up in addresses_, which would otherwise create an address for a
    // field that has none. It relies on the own_ slots being last in Slot.
    if (column.slot >= Slot::own_address_1) return take_own(column.slot, value);
    Address& address = addresses_[column.group];
    // One work column is enough to mark the whole address, and later columns without the mark do
    // not clear it. An address type, in contrast, sets the flag outright.
    address.work = address.work || column.work;
    switch (column.slot) {
      case Slot::address_type:
        address.work = phone_kind_named(value) == PhoneKind::work;
        return;
      case Slot::street:
        address.street = value + (address.street.empty() ? "" : "\n" + address.street);
        return;
      case Slot::street_more:
        // A blank further line adds no line break. With the street column first, "1 Main St" and
        // then "Floor 2" become two lines of one street.
        if (!value.empty()) address.street += "\n" + value;
        return;
      case Slot::extended:
        return set(address.extended, value);
      case Slot::po_box:
        return set(address.po_box, value);
      case Slot::locality:
        return set(address.locality, value);
      case Slot::region:
        return set(address.region, value);
      case Slot::postal_code:
        return set(address.postal_code, value);
      default:
        return set(address.country, value);
    }
  }

  void take_own(Slot slot, const std::string& value) {
    // Each own_ slot needs an entry here, since at() throws std::out_of_range for a slot that is
    // missing.
    static const std::map<Slot, PersonField> fields = {
        {Slot::own_address_1, address_1},      {Slot::own_address_2, address_2},
        {Slot::own_birth_date, birth_date},    {Slot::own_sort_code, sort_code},
        {Slot::own_comment_1, comment_line_1}, {Slot::own_comment_2, comment_line_2},
        {Slot::own_comment_3, comment_line_3},
    };
    contact_.own[fields.at(slot)] = value;
  }

  // Outlook writes "0/0/00" for a date it does not have.
  static bool is_empty_date(const std::string& value) {
    return value.find_first_not_of("0/") == std::string::npos;
  }
  static void set(std::string& slot, const std::string& value) {
    if (slot.empty()) slot = value;
  }
  // A phone column holds one number, taken as it stands: " 555" and "1:::2" are stored numbers.
  void add_phone(PhoneKind kind, const std::string& value) {
    if (!value.empty()) contact_.phones.push_back({kind, value, false});
  }

  const std::vector<Column>& columns_;
  Contact contact_;
  std::map<int, std::pair<std::string, std::string>> typed_phones_;  // type, value
  // Keyed by Column::group; the map's order is the order in which the addresses reach the contact.
  std::map<int, Address> addresses_;
};

std::string line_error(int line, const std::string& message) {
  return "line " + std::to_string(line) + ": " + message;
}

// These stand in for a header row by position, so a row must have exactly this many fields to be
// accepted, and each name must match an entry of abook_names once normalised. The same goes for
// the longer list below.
constexpr const char* abook_columns[] = {"NAME", "EMAIL", "PHONE", "NOTES", "NICK"};
constexpr const char* abook_all_columns[] = {
    "NAME", "EMAIL",   "ADDRESS", "ADDRESS2",    "CITY",  "STATE",
    "ZIP",  "COUNTRY", "PHONE",   "WORKPHONE",   "FAX",   "MOBILEPHONE",
    "NICK", "URL",     "NOTES",   "ANNIVERSARY", "GROUPS"};

// The column names of a file: its header row, or what --columns or --format name.
struct Header {
  // When error is empty, layout is set, and read_csv_contacts() dereferences it on that ground.
  // in_file tells it to skip the first row instead of reading it as a person.
  std::vector<std::string> names;
  std::optional<CsvLayout> layout;
  bool in_file = false;  // the first row names the columns
  std::string error;
};

std::string how_to_name_columns() {
  return "name them with --columns (first_name,last_name,email,...) or give the layout with "
         "--format " +
         csv_layout_names();
}

bool is_abook(std::optional<CsvLayout> layout) {
  return layout == CsvLayout::abook || layout == CsvLayout::abook_all;
}

// `commented`: the file begins with "#", as abook's header comment line does.
Header header_of(std::string_view text, bool commented, const CsvReading& reading, char separator) {
  Header header;
  header.layout = reading.layout;
  if (!reading.columns.empty()) {
    header.names = reading.columns;
    if (!header.layout) header.layout = layout_of(header.names);
    if (!header.layout) header.layout = CsvLayout::ours;
    return header;
  }
  if (header.layout == CsvLayout::abook) {
    header.names.assign(std::begin(abook_columns), std::end(abook_columns));
    return header;
  }
  CsvReader reader(text, separator, is_abook(reading.layout) ? Quoting::abook : Quoting::doubled);
  CsvRecord first;
  if (!reader.next(first)) {
    header.error = reader.error().empty() ? line_error(1, "no header row") : reader.error();
    return header;
  }
  header.names = first.fields;
  header.in_file = true;
  if (header.layout == CsvLayout::abook_all && !commented) {
    header.names.assign(std::begin(abook_all_columns), std::end(abook_all_columns));
    header.in_file = false;
  }
  if (!header.layout) header.layout = layout_of(header.names);
  if (!header.layout) {
    header.error = line_error(
        first.line, "the first row names no column this program knows; " + how_to_name_columns());
  }
  return header;
}

// The unknown columns that hold a value in some row, for the note on the file.
class UnknownColumns {
 public:
  // Both vectors are held by reference and must outlive this object; names_ has to match columns_
  // index by index.
  UnknownColumns(const std::vector<Column>& columns, const std::vector<std::string>& names)
      : columns_(columns), names_(names) {}
  void look_at(const std::vector<std::string>& fields) {
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      const Slot slot = columns_[k].slot;
      // Label columns are not reported even when filled in; only unknown and kept_out ones are. A
      // cell of nothing but spaces counts as empty.
      if ((slot == Slot::unknown || slot == Slot::kept_out) &&
          fields[k].find_first_not_of(' ') != std::string::npos) {
        with_values_.insert(k);
      }
    }
  }
  std::vector<std::string> notes() const {
    if (with_values_.empty()) return {};
    std::string names;
    // The set holds each column once and in file order, so the note lists the names as the header
    // does, for example "Title", "Pager".
    for (std::size_t k : with_values_) names += (names.empty() ? "\"" : ", \"") + names_[k] + "\"";
    return {"columns without a place left out: " + names};
  }

 private:
  const std::vector<Column>& columns_;
  const std::vector<std::string>& names_;
  std::set<std::size_t> with_values_;
};

}  // namespace

// Names are matched exactly, including case. A layout added here belongs in csv_layout_names() as
// well, which supplies the list shown in error messages.
std::optional<CsvLayout> csv_layout_named(std::string_view name) {
  if (name == "zem") return CsvLayout::ours;
  if (name == "abook") return CsvLayout::abook;
  if (name == "abook-all") return CsvLayout::abook_all;
  if (name == "google") return CsvLayout::google;
  if (name == "outlook") return CsvLayout::outlook;
  return std::nullopt;
}

std::string csv_layout_names() {
  return "zem, abook, abook-all, google or outlook";
}

ReadResult read_csv_contacts(std::string_view file, const CsvReading& reading,
                             const ContactSink& sink) {
  const Utf8Text utf8 = checked_utf8(file);
  if (!utf8.error.empty()) return {utf8.error, {}};
  std::string_view text = utf8.text;
  const bool commented = text.starts_with('#');
  const std::string_view after_mark = commented ? text.substr(1) : text;
  // abook writes commas alone, and quotes as no other program does.
  const char separator = is_abook(reading.layout) ? ',' : separator_of(after_mark);
  const Header header = header_of(after_mark, commented, reading, separator);
  if (!header.error.empty()) return {header.error, {}};
  // An abook file is one --format names, or one whose header is abook's comment line.
  const bool abook_file = is_abook(reading.layout) || (commented && is_abook(header.layout));
  const std::vector<Column> columns = columns_of(*header.layout, header.names);
  if (!has_name_column(columns)) {
    return {line_error(1, "no column gives a name; " + how_to_name_columns()), {}};
  }
  // A header comment line ("#NAME,...") is a header row.
  if (header.in_file) text = after_mark;
  CsvReader reader(text, separator, abook_file ? Quoting::abook : Quoting::doubled);
  CsvRecord record;
  if (header.in_file) reader.next(record);
  UnknownColumns unknown(columns, header.names);
  while (reader.next(record)) {
    if (record.fields.size() != columns.size()) {
      return {line_error(record.line, std::to_string(record.fields.size()) +
                                          " fields where the header has " +
                                          std::to_string(columns.size())),
              {}};
    }
    unknown.look_at(record.fields);
    if (sink) sink(RowReader(columns, record.line).read(record.fields));
  }
  if (!reader.error().empty()) return {reader.error(), {}};
  return {"", unknown.notes()};
}

}  // namespace conv
