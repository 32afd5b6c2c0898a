// Editing a vdir item in the properties the desk's fields map to and nowhere else: every other
// property, parameter, group, nested component (an alarm) and the folding of untouched lines is
// kept as it stands.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace conv {

// Which properties of a component ("VCARD", "VEVENT", "VTODO") the desk's fields map to. A
// property of a `single` group (several names that stand for one value: DTEND and DURATION) is
// held once by an item, so a changed one replaces whatever line of its group the item has.
struct MappedProperties {
  std::string_view component;
  std::vector<std::string_view> mapped;
  std::vector<std::vector<std::string_view>> single;
  // Properties that say the same as a mapped one in more detail (COMPLETED beside STATUS): they go
  // when the line of that property is taken out.
  std::vector<std::pair<std::string_view, std::string_view>> going_with;
};

// The item `file` with the change from `before` to `after` made in it: both are items as the desk
// writes them (the desk's record at the last sync and now). A mapped property of `before` that
// `after` lacks is taken out of the file (the line with the same value, else for a single one the
// line of its group); one of `after` that `before` lacks is put in where the first line taken out
// stood, else before the component's END. Values are compared unescaped, phone numbers by their
// digits.
std::string edited_item(std::string_view file, std::string_view before, std::string_view after,
                        const MappedProperties& properties);

// The item with `uid` as the UID of each of its components of that name: its UID lines give way
// to one right after the BEGIN line (after the VERSION line that follows it, in a vCard).
std::string with_uid(std::string_view item, std::string_view component, std::string_view uid);
// How many components of that name the item holds (nested ones not counted).
int component_count(std::string_view item, std::string_view component);
// The UID of the first component of that name; empty when it has none.
std::string uid_of(std::string_view item, std::string_view component);

}  // namespace conv
