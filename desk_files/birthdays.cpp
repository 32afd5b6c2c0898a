// The name a birthday is shown with.
#include "desk_files/birthdays.h"

namespace desk {
namespace {

std::string_view without_padding(std::string_view field) {
  const std::size_t end = field.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : field.substr(0, end + 1);
}

}  // namespace

std::string birthday_name(std::string_view first_name_field, std::string_view last_name_field) {
  std::string name(without_padding(first_name_field));
  const std::string_view last = without_padding(last_name_field);
  if (!name.empty() && !last.empty()) name += ' ';
  return name.append(last);
}

}  // namespace desk
