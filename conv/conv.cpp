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
#include "conv/desk_calendar.h"
#include "conv/formats.h"
#include "conv/ical_events.h"
#include "conv/ical_import.h"
#include "conv/pad.h"

namespace conv {
namespace {

using Args = std::vector<std::string>;

constexpr const char* usage_text =
    "Usage: zemconv export vcard|csv\n"
    "       zemconv export tasks csv\n"
    "       zemconv export done csv [YY]\n"
    "       zemconv export ical\n"
    "       zemconv import vcard|csv FILE\n"
    "       zemconv import ical FILE\n"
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
    "  export ical\n"
    "      Writes the calendar's appointments (ZEMEVTyy.FIL), the scratch pad's\n"
    "      tasks and the address book's birthdays as one iCalendar file: an event\n"
    "      for each appointment, a to-do for each task, a yearly event for each\n"
    "      birthday.\n"
    "  import vcard FILE, import csv FILE\n"
    "      Adds the people of FILE to the address book as its entry form does and\n"
    "      rebuilds the index. A person is not taken when a value is too long for its\n"
    "      field, holds a character that code page 437 lacks, has no last name, when\n"
    "      somebody's first and last names in the book begin with the person's, or\n"
    "      when the book holds 9,999 people; each is listed on standard error with the\n"
    "      reason. A file that cannot be read as a whole changes nothing.\n"
    "      A CSV file needs a header row of the column names that export csv writes.\n"
    "  import ical FILE\n"
    "      Adds each event of FILE to the calendar's file of its year. A text\n"
    "      longer than 27 characters is cut, and a repeating event gives its first\n"
    "      occurrence; both are noted on standard error. An event is not taken when\n"
    "      the calendar already has its date, time and text, when its year lies\n"
    "      outside the 100 years the calendar's files stand for, or when its text\n"
    "      holds a character that code page 437 lacks; each is listed with the\n"
    "      reason. To-dos are not imported.\n"
    "\n"
    "The address book, the scratch pad and the calendar lock their files while they\n"
    "run: leave them before importing or exporting in the same folder.\n"
    "\n"
    "Exit status: 0 on success, 1 when some people or events were not taken, 2 on a\n"
    "usage error, a file that cannot be read or a failure of the data files.\n";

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
  } else if (args == Args{"export", "ical"}) {
    out << calendar_as_ical(read_desk_calendar(today), utc_stamp_now());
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

// Reports each note and refusal after the place ("FILE:LINE: NAME: ") of what it concerns, and
// the counts; returns the exit status.
int report_outcomes(const std::vector<std::string>& places, const std::vector<Outcome>& outcomes,
                    std::ostream& out, std::ostream& err) {
  int added = 0, refused = 0;
  for (std::size_t k = 0; k < places.size(); ++k) {
    for (const std::string& note : outcomes[k].notes) err << places[k] << note << '\n';
    if (outcomes[k].refusal.empty()) {
      ++added;
    } else {
      ++refused;
      err << places[k] << "refused: " << outcomes[k].refusal << '\n';
    }
  }
  out << added << " added, " << refused << " refused\n";
  return refused == 0 ? exit_success : exit_refused;
}

std::string place_of(const std::string& file, int line, const std::string& name) {
  return file + ":" + std::to_string(line) + ": " + name + ": ";
}

int cannot_parse(const std::string& file, const std::string& error, std::ostream& err) {
  err << "zemconv: " << file << ": " << error << "; nothing was imported\n";
  return exit_failure;
}

int import_events(const std::string& file, const std::string& text, std::ostream& out,
                  std::ostream& err, const console::Date& today) {
  const IcalEvents read = events_from_ical(text, system_local_time);
  if (!read.error.empty()) return cannot_parse(file, read.error, err);
  if (read.todos > 0) {
    err << file << ": " << read.todos << " to-do(s) left out: the calendar takes events only\n";
  }
  const ImportPlan plan = plan_import(read.events, today.year, appointments_of_year);
  add_appointments(plan.additions);
  std::vector<std::string> places;
  for (const ImportedEvent& event : read.events) {
    places.push_back(
        place_of(file, event.line, event.summary.empty() ? "(no summary)" : event.summary));
  }
  return report_outcomes(places, plan.outcomes, out, err);
}

int import_people(const std::string& format, const std::string& file, const std::string& text,
                  std::ostream& out, std::ostream& err) {
  const Parsed parsed = format == "vcard" ? people_from_vcard(text) : people_from_csv(text);
  if (!parsed.error.empty()) return cannot_parse(file, parsed.error, err);
  const std::vector<Outcome> outcomes = add_people(parsed.people);
  std::vector<std::string> places;
  for (const Person& person : parsed.people) {
    places.push_back(place_of(file, person.line, display_name(person)));
  }
  return report_outcomes(places, outcomes, out, err);
}

int run_import(const Args& args, std::ostream& out, std::ostream& err, const console::Date& today) {
  if (args.size() != 3 || (args[1] != "vcard" && args[1] != "csv" && args[1] != "ical")) {
    return usage_error(err, "import needs a format (vcard, csv or ical) and a file");
  }
  const std::string& file = args[2];
  std::ifstream input(file, std::ios::binary);
  std::ostringstream text;
  text << input.rdbuf();
  if (!input || input.bad()) {
    err << "zemconv: cannot read " << file << '\n';
    return exit_failure;
  }
  if (args[1] == "ical") return import_events(file, text.str(), out, err, today);
  return import_people(args[1], file, text.str(), out, err);
}

int run_command(const Args& args, std::ostream& out, std::ostream& err,
                const console::Date& today) {
  if (args.empty()) return usage_error(err, "no command given");
  if (args == Args{"--help"}) {
    out << usage_text;
    return exit_success;
  }
  if (args[0] == "export") return run_export(args, out, err, today);
  if (args[0] == "import") return run_import(args, out, err, today);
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
      err << ": the files are in use; leave the address book, the scratch pad or the calendar"
             " that runs in this folder and try again";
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
