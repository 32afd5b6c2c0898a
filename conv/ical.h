// iCalendar text as zemconv writes and reads it: content lines folded at 75 octets and ended by
// CRLF, TEXT values with their backslash escapes, and a file read into its nested components.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace conv {

// Appends the content line and its CRLF, folded into lines of at most 75 octets (the CRLF not
// counted); the lines after a fold begin with a space, and a fold never splits a UTF-8 character.
void add_content_line(std::string& out, std::string_view line);

// A TEXT value: backslash, semicolon and comma escaped with a backslash, a line break as "\n".
std::string escaped_text(std::string_view text);
// The text of a TEXT value: "\n" and "\N" a line break, "\\", "\;", "\," and "\:" the character;
// a backslash before anything else, or at the end, stays as it stands.
std::string unescaped_text(std::string_view value);

struct IcalProperty {
  std::string name;  // in upper case
  // Each parameter's name in upper case and its value without the quotes around it.
  std::vector<std::pair<std::string, std::string>> parameters;
  std::string value;  // as it stands, escapes and all
  int line = 0;       // where the property starts in the file (1-based)

  // The value of the first parameter of that name (upper case), if there is one.
  std::optional<std::string> parameter(std::string_view parameter_name) const;
};

struct IcalComponent {
  std::string name;  // in upper case: VCALENDAR, VEVENT, VTODO, VALARM, ...
  int line = 0;      // the line of its BEGIN
  std::vector<IcalProperty> properties;
  std::vector<IcalComponent> components;

  // The first property of that name (upper case), or null.
  const IcalProperty* property(std::string_view property_name) const;
};

// The calendars of a file, or the reason it cannot be read ("line 7: ..."; calendars empty then).
struct IcalFile {
  std::vector<IcalComponent> calendars;
  std::string error;
};

// Reads UTF-8 text (a byte order mark in front is skipped) with CRLF or LF line ends; a line that
// begins with a space or a tab continues the one before, even inside a character, as writers fold
// by octets; blank lines are passed over. The file must hold at least one VCALENDAR and nothing
// outside them, each BEGIN closed by its own END.
IcalFile parse_ical(std::string_view text);

}  // namespace conv
