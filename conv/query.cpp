// The searches of zemconv query and zemconv find over the address book, the tasks and the
// appointments, with the lines they write.
#include "conv/query.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "conv/book.h"
#include "conv/conv.h"
#include "conv/desk_calendar.h"
#include "conv/formats.h"
#include "conv/utf8.h"

namespace conv {
namespace {

// UTF-8 with the ASCII and Latin-1 capitals (U+00C0 to U+00DE but U+00D7) made small. Each keeps
// its length in UTF-8, so whatever the folded text holds, the text holds in the same place.
std::string folded(std::string_view utf8) {
  std::string out(utf8);
  for (std::size_t k = 0; k < out.size(); ++k) {
    const auto byte = static_cast<unsigned char>(out[k]);
    if (byte >= 'A' && byte <= 'Z') {
      out[k] = static_cast<char>(byte + 0x20);
    } else if (byte == 0xC3 && k + 1 < out.size()) {
      const auto next = static_cast<unsigned char>(out[++k]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97) out[k] = static_cast<char>(next + 0x20);
    }
  }
  return out;
}

// The folded text looked for, matched against folded texts.
class Wanted {
 public:
  explicit Wanted(std::string_view text) : folded_(folded(text)) {}
  bool in(std::string_view text) const { return folded(text).find(folded_) != std::string::npos; }

 private:
  std::string folded_;
};

// The text looked for is UTF-8; an error line and exit status 2 otherwise.
bool is_utf8(const std::string& text, std::ostream& err) {
  if (checked_utf8(text).error.empty()) return true;
  err << "zemconv: the text to look for is not UTF-8\n";
  return false;
}

std::string matches_line(std::size_t count) {
  if (count == 0) return "zemconv: no match\n";
  return "zemconv: " + std::to_string(count) + (count == 1 ? " match\n" : " matches\n");
}

std::string iso_date(const console::Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string where_of(const Task& task) {
  std::vector<std::string> parts = {task.initials};
  if (task.due) parts.push_back("due " + iso_date(*task.due));
  if (task.completed) parts.emplace_back("completed");
  return joined(parts, ", ");
}

std::string where_of(const Appointment& appointment) {
  std::string where = iso_date(appointment.date);
  if (appointment.time) {
    char time[8];
    std::snprintf(time, sizeof time, " %02d:%02d", appointment.time->hour,
                  appointment.time->minute);
    where += time;
  }
  return where;
}

// The fields of the person that hold the text, as "field: value".
std::string fields_holding(const Person& person, const Wanted& wanted) {
  std::vector<std::string> found;
  for (int k = 0; k < person_field_count; ++k) {
    if (wanted.in(person.values[k])) {
      found.push_back(std::string(person_fields[k].description) + ": " + person.values[k]);
    }
  }
  return joined(found, "; ");
}

// A line for each person that holds the text in a field, or in the name as "First Last".
void find_people(const Wanted& wanted, std::vector<std::string>& lines) {
  for (const Person& person : read_book()) {
    const std::string name = display_name(person);
    const std::string fields = fields_holding(person, wanted);
    if (fields.empty() && !wanted.in(name)) continue;
    lines.push_back("person\t" + name + "\t" + (fields.empty() ? "name: " + name : fields));
  }
}

int finish_find(const std::vector<std::string>& lines, const std::string& text, std::ostream& out,
                std::ostream& err) {
  for (const std::string& line : lines) out << line << '\n';
  if (!lines.empty()) return exit_success;
  err << "zemconv: nothing holds \"" << text << "\"\n";
  return exit_refused;
}

}  // namespace

int query_people(const std::string& text, std::ostream& out, std::ostream& err) {
  if (!is_utf8(text, err)) return exit_failure;
  const Wanted wanted(text);
  std::vector<std::string> lines;
  for (const Person& person : read_book()) {
    const std::vector<std::string> emails = labelled_lines(person).emails;
    const std::string name = display_name(person);
    if (!wanted.in(name) && !wanted.in(person[company]) &&
        std::none_of(emails.begin(), emails.end(),
                     [&](const std::string& email) { return wanted.in(email); })) {
      continue;
    }
    for (const std::string& email : emails) {
      lines.push_back(email + "\t" + name + "\t" + person[company]);
    }
  }
  out << matches_line(lines.size());
  for (const std::string& line : lines) out << line << '\n';
  return lines.empty() ? exit_refused : exit_success;
}

int find_everywhere(const std::string& text, std::ostream& out, std::ostream& err,
                    const console::Date& today) {
  if (!is_utf8(text, err)) return exit_failure;
  const Wanted wanted(text);
  std::vector<std::string> lines;
  find_people(wanted, lines);
  const DeskRead desk = read_desk_calendar(today);
  if (!desk.refusal.empty()) {
    err << "zemconv: " << desk.refusal << "; nothing was searched\n";
    return exit_failure;
  }
  for (const Task& task : desk.calendar.tasks) {
    if (wanted.in(task.initials) || wanted.in(task.text)) {
      lines.push_back("task\t" + where_of(task) + "\t" + task.text);
    }
  }
  for (const Appointment& appointment : desk.calendar.appointments) {
    if (wanted.in(appointment.text)) {
      lines.push_back("appointment\t" + where_of(appointment) + "\t" + appointment.text);
    }
  }
  return finish_find(lines, text, out, err);
}

}  // namespace conv
