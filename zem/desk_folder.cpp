// The folder of the desk's files, which the calendar changes to before anything else and hands on
// to the scratch pad and the address book as their current folder.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "zem/calendar.h"

namespace zem {
namespace {

constexpr const char* desk_variable = "ZEM_DESK";

// Changes to the folder; why it could not, or none.
std::optional<std::string> change_to(const std::string& folder, std::string_view named_by) {
  if (::chdir(folder.c_str()) == 0) return std::nullopt;
  return "the desk's folder \"" + folder + "\"" + std::string(named_by) +
         " cannot be opened: " + std::strerror(errno);
}

}  // namespace

std::optional<std::string> change_to_desk(int argc, const char* const* argv) {
  if (argc > 2) return "it takes one argument, the desk's folder";
  const char* setting = std::getenv(desk_variable);
  std::optional<std::string> failure;
  if (argc == 2) {
    failure = change_to(argv[1], "");
  } else if (setting != nullptr && *setting != '\0') {
    failure = change_to(setting, std::string(" of ") + desk_variable);
  } else {
    return std::nullopt;
  }
  if (failure) return failure;
  std::error_code error;
  const std::filesystem::path desk = std::filesystem::current_path(error);
  if (error) return "the desk's folder cannot be found again: " + error.message();
  ::setenv(desk_variable, desk.c_str(), 1);
  return std::nullopt;
}

}  // namespace zem
