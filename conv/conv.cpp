// The command line of zemconv: choosing the export or import, reading the file to import,
// reporting each person left out, and turning failures of the data files into exit status 2.
#include "conv/conv.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "console/error.h"
#include "console/record_file.h"
#include "conv/book.h"
#include "conv/formats.h"
#include "conv/pad.h"

namespace conv {
namespace {

using Args = std::vector<std::string>;

constexpr const char* usage_text =
    "Usage: zemconv export vcard|csv\n"
    "       zemconv export tasks csv\n"
    "       zemconv export done csv [YY]\n"
    "       zemconv import vcard|csv FILE\n"
    "\n"
    "Moves data in and out of the desk suite's files in the current directory.\n"
    "Exchange files are UTF-8; the suite's files are code page 437.\n"
    "\n"
    "  export vcard, export csv\n"
    "      Writes the address book to standard output as vCard 3.0 or as CSV with a\n"
    "      header row, in the order of its index, with the three comment lines. People\n"
    "      the index does not list (such as a person with a blank last name) are left\n"
    "      out.\n"
    "  export tasks csv\n"
    "      Writes the scratch pad's tasks (ZEM-TODO.FIL) as CSV.\n"
    "  export done csv [YY]\n"
    "      Writes the done-file of this year, or of the year YY (ZEMDONyy.FIL), as CSV.\n"
    "  import vcard FILE, import csv FILE\n"
    "      Adds the people of FILE to the address book as its entry form does and\n"
    "      rebuilds the index. A person is not taken when a value is too long for its\n"
    "      field, holds a character that code page 437 lacks, has no last name, when\n"
    "      somebody's first and last names in the book begin with the person's, or\n"
    "      when the book holds 9,999 people; each is listed on standard error with the\n"
    "      reason. A file that cannot be read as a whole changes nothing.\n"
    "      A CSV file needs a header row of the column names that export csv writes.\n"
    "\n"
    "The address book and the scratch pad lock their files while they run: leave them\n"
    "before importing or exporting in the same folder.\n"
    "\n"
    "Exit status: 0 on success, 1 when some people were not taken, 2 on a usage\n"
    "error, a file that cannot be read or a failure of the data files.\n";

int usage_error(std::ostream& err, const std::string& message) {
  err << "zemconv: " << message << "\n\n" << usage_text;
  return exit_failure;
}

bool is_year(const std::string& text) {
  return text.size() == 2 && std::isdigit(static_cast<unsigned char>(text[0])) &&
         std::isdigit(static_cast<unsigned char>(text[1]));
}

std::string two_digits(int year) {
  const int digits = year % 100;
  return std::string(1, static_cast<char>('0' + digits / 10)) +
         static_cast<char>('0' + digits % 10);
}

int run_export(const Args& args, std::ostream& out, std::ostream& err, const console::Date& today) {
  if (args == Args{"export", "vcard"}) {
    out << people_as_vcard(read_book());
  } else if (args == Args{"export", "csv"}) {
    out << people_as_csv(read_book());
  } else if (args == Args{"export", "tasks", "csv"}) {
    out << tasks_as_csv(two_digits(today.year));
  } else if (args == Args{"export", "done", "csv"}) {
    out << done_as_csv(two_digits(today.year), two_digits(today.year));
  } else if (args.size() == 4 && args[1] == "done" && args[2] == "csv") {
    if (!is_year(args[3])) return usage_error(err, "the year must be two digits: " + args[3]);
    out << done_as_csv(args[3], two_digits(today.year));
  } else {
    return usage_error(err, "unknown export");
  }
  return exit_success;
}

void report_outcomes(const std::string& file, const std::vector<Person>& people,
                     const std::vector<Outcome>& outcomes, std::ostream& out, std::ostream& err) {
  int added = 0, refused = 0;
  for (std::size_t k = 0; k < people.size(); ++k) {
    const std::string place =
        file + ":" + std::to_string(people[k].line) + ": " + display_name(people[k]) + ": ";
    for (const std::string& note : outcomes[k].notes) err << place << note << '\n';
    if (outcomes[k].refusal.empty()) {
      ++added;
    } else {
      ++refused;
      err << place << "refused: " << outcomes[k].refusal << '\n';
    }
  }
  out << added << " added, " << refused << " refused\n";
}

int run_import(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 3 || (args[1] != "vcard" && args[1] != "csv")) {
    return usage_error(err, "import needs a format (vcard or csv) and a file");
  }
  const std::string& file = args[2];
  std::ifstream input(file, std::ios::binary);
  std::ostringstream text;
  text << input.rdbuf();
  if (!input || input.bad()) {
    err << "zemconv: cannot read " << file << '\n';
    return exit_failure;
  }
  const Parsed parsed =
      args[1] == "vcard" ? people_from_vcard(text.str()) : people_from_csv(text.str());
  if (!parsed.error.empty()) {
    err << "zemconv: " << file << ": " << parsed.error << "; nothing was imported\n";
    return exit_failure;
  }
  const std::vector<Outcome> outcomes = add_people(parsed.people);
  report_outcomes(file, parsed.people, outcomes, out, err);
  for (const Outcome& outcome : outcomes) {
    if (!outcome.refusal.empty()) return exit_refused;
  }
  return exit_success;
}

int run_command(const Args& args, std::ostream& out, std::ostream& err,
                const console::Date& today) {
  if (args.empty()) return usage_error(err, "no command given");
  if (args == Args{"--help"}) {
    out << usage_text;
    return exit_success;
  }
  if (args[0] == "export") return run_export(args, out, err, today);
  if (args[0] == "import") return run_import(args, out, err);
  return usage_error(err, "unknown command: " + args[0]);
}

// After a failure the files are closed for good; what closing them reports no longer matters.
void close_quietly() {
  try {
    console::close_all();
  } catch (const console::Error&) {
  }
}

}  // namespace

int run_conv(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const console::Date& today) {
  try {
    return run_command(args, out, err, today);
  } catch (const console::Error& error) {
    close_quietly();
    err << "zemconv: " << error.message();
    if (error.code() == console::ErrorCode::permission_denied) {
      err << ": the files are in use; leave the address book or the scratch pad that runs in"
             " this folder and try again";
    }
    err << '\n';
    return exit_failure;
  } catch (const std::filesystem::filesystem_error& error) {
    close_quietly();
    err << "zemconv: " << error.what() << '\n';
    return exit_failure;
  }
}

}  // namespace conv
