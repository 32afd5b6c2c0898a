// The command line of zemconv: choosing the export or import and its options, reading the file to
// import, reporting what was changed or left out, and turning failures of the data files into exit
// status 2.
#include "conv/conv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>

#include "console/command_line.h"
#include "console/error.h"
#include "console/record_file.h"
#include "conv/book.h"
#include "conv/desk_calendar.h"
#include "conv/formats.h"
#include "conv/ical_events.h"
#include "conv/ical_import.h"
#include "conv/pad.h"
#include "conv/query.h"
#include "conv/sync.h"
#include "conv/utf8.h"
#include "desk_files/events.h"
#include "desk_files/repeats_import.h"

namespace conv {
namespace {

using Args = std::vector<std::string>;

constexpr const char* usage_text =
    "Usage: zemconv export vcard\n"
    "       zemconv export csv [--format LAYOUT]\n"
    "       zemconv export tasks csv\n"
    "       zemconv export done csv [YY]\n"
    "       zemconv export ical\n"
    "       zemconv import vcard [--encoding cp1252] FILE\n"
    "       zemconv import csv [--format LAYOUT] [--columns NAME,NAME,...] [--encoding cp1252]\n"
    "                      FILE\n"
    "       zemconv import ical FILE\n"
    "       zemconv query TEXT\n"
    "       zemconv find TEXT\n"
    "       zemconv sync VDIR [--contacts NAME] [--calendar NAME] [--tasks NAME] [--dry-run]\n"
    "       zemconv --help | --version\n"
    "\n"
    "Moves data in and out of the desk suite's files in the current directory.\n"
    "Exchange files are UTF-8; the suite's files are code page 437.\n"
    "\n"
    "  export vcard\n"
    "      Writes the address book to standard output as vCard 3.0, in the order of\n"
    "      its index. People the index does not list (such as a person with a blank\n"
    "      last name) are left out. Comment lines labelled E-MAIL:, MOBILE:, PHONE:,\n"
    "      WORK:, HOME:, FAX:, NOTE:, URL: or NICKNAME: become those properties.\n"
    "  export csv [--format LAYOUT]\n"
    "      Writes the address book as CSV. LAYOUT is zem (every field, the default),\n"
    "      abook (abook's csv, no header row), abook-all (abook's allcsv), google\n"
    "      (Google Contacts) or outlook (Outlook).\n"
    "  export tasks csv\n"
    "      Writes the scratch pad's tasks (ZEM-TODO.FIL) as CSV, with the due date\n"
    "      also as YYYY-MM-DD.\n"
    "  export done csv [YY]\n"
    "      Writes the done-file of this year, or of the year YY (ZEMDONyy.FIL), as CSV.\n"
    "  export ical\n"
    "      Writes the calendar's appointments (ZEMEVTyy.FIL) and repeating\n"
    "      appointments (ZEMRPT.FIL), the scratch pad's tasks and the address\n"
    "      book's birthdays as one iCalendar file: an event for each appointment,\n"
    "      an event with its RRULE and EXDATEs for each rule, its changed\n"
    "      occurrences as overrides (RECURRENCE-ID), a to-do for each task, a\n"
    "      yearly event for each birthday.\n"
    "  import vcard FILE, import csv FILE\n"
    "      Adds the people of FILE to the address book as its entry form does and\n"
    "      rebuilds the index. vCard 2.1, 3.0 and 4.0 are read. A CSV file's header\n"
    "      row may be ours, abook's, Google's or Outlook's; --format abook reads\n"
    "      abook's csv, which has none, and --columns names the columns of any file\n"
    "      without one. Semicolons and tabs may separate the fields.\n"
    "      A value too long for its field is cut; a phone number loses its spaces,\n"
    "      dots, dashes and parentheses when that makes it fit, else it goes to a\n"
    "      comment line. E-mail and web addresses, further phones, the rest of a long\n"
    "      note and the nickname fill the empty comment lines. A typographic character\n"
    "      that code page 437 lacks takes its nearest form (\"-\" for a dash, \"EUR\"\n"
    "      for the euro sign, ...), any other becomes \"?\". Each change is told on\n"
    "      standard error. A person is left out only without a last name, with a\n"
    "      character without a code page 437 form in a name, when somebody's first\n"
    "      and last names in the book begin with the person's, or when the book holds\n"
    "      9,999 people. A contact group is left out, and so is a card with neither a\n"
    "      name nor a company; a company's card without a name takes the company as\n"
    "      its last name.\n"
    "      A file that cannot be read as a whole changes nothing. A file that is not\n"
    "      UTF-8 is read as Windows-1252 with --encoding cp1252.\n"
    "  import ical FILE\n"
    "      Adds each event of FILE to the calendar's file of its year. A text takes\n"
    "      its code page 437 form as above; one longer than 27 characters is cut.\n"
    "      A repeating event becomes a rule (ZEMRPT.FIL) with its EXDATEs and\n"
    "      overrides as exceptions, days away a daily rule; a rule the calendar\n"
    "      cannot hold (BYSETPOS, BYHOUR, RDATE, ...) gives its occurrences of this\n"
    "      year and the next, one RRULE not followed at all its first occurrence.\n"
    "      Each is noted on standard error. An event is not taken when the calendar\n"
    "      already has its date, time and text, or when its year lies outside the\n"
    "      100 years the calendar's files stand for; each is listed with the reason.\n"
    "      To-dos are not imported.\n"
    "  query TEXT\n"
    "      Lists the e-mail addresses (E-MAIL: comment lines) of the people whose\n"
    "      name, company or e-mail address holds TEXT, one address<TAB>name<TAB>\n"
    "      company line each after a first line of its own, as mail programs read\n"
    "      an address query: set query_command = \"zemconv query %s\" in mutt.\n"
    "  find TEXT\n"
    "      Lists every person, task and appointment that holds TEXT, one line each\n"
    "      as what<TAB>where<TAB>text. Both match TEXT without regard to the case of\n"
    "      ASCII and Latin-1 letters and exit with 0 on a match, 1 without one.\n"
    "  sync VDIR\n"
    "      Brings the desk and a vdir (as vdirsyncer keeps one: a folder per\n"
    "      collection, a .vcf or .ics file per item) into step, both ways: the people\n"
    "      with VDIR/contacts, the appointments with VDIR/calendar, the tasks with\n"
    "      VDIR/tasks (other names with --contacts, --calendar, --tasks); a missing\n"
    "      folder is created. ZEMSYNC.DAT keeps what each side held at the last sync:\n"
    "      a change on one side is copied to the other, a deletion on one side of an\n"
    "      item unchanged on the other is made there too. An item changed on both\n"
    "      sides keeps the desk's version, and the vdir's is kept beside it under a\n"
    "      new UID (a conflict, exit status 1). A change of the desk edits only the\n"
    "      properties the desk holds. Items are cut or left out as an import does.\n"
    "      Repeating appointments go with the calendar too. --dry-run shows what\n"
    "      would change and writes nothing. One line of counts for each collection.\n"
    "\n"
    "The address book, the scratch pad and the calendar lock their files while they\n"
    "run: leave them before importing or exporting in the same folder.\n"
    "\n"
    "Exit status: 0 when everything went in as it stood, 1 when people or events\n"
    "were not taken or a person's value was cut, moved, replaced or left out, 2 on a\n"
    "usage error, a file that cannot be read, an output that cannot be written or a\n"
    "failure of the data files.\n";

// The largest file an import reads: far beyond any address book of 9,999 people.
constexpr std::size_t largest_import = 64u << 20;

// Returns the exit status as well as writing the message, so a caller can end with a single return
// statement.
int usage_error(std::ostream& err, const std::string& message) {
  err << "zemconv: " << message << " (zemconv --help tells the usage)\n";
  return exit_failure;
}

// Only the form is checked: "91" and "05" pass, "1991" and "5" do not. The casts matter because
// std::isdigit is undefined for a negative char, which a byte above 127 can be.
bool is_year(const std::string& text) {
  return text.size() == 2 && std::isdigit(static_cast<unsigned char>(text[0])) &&
         std::isdigit(static_cast<unsigned char>(text[1]));
}

// Keeps the leading zero that a plain number would lose: 1991 gives "91" and 2005 gives "05". The
// year must not be negative, since the remainder would then yield characters that are not digits.
std::string two_digits(int year) {
  const int digits = year % 100;
  return std::string(1, static_cast<char>('0' + digits / 10)) +
         static_cast<char>('0' + digits % 10);
}

// The arguments after the command and its format: the values of the options named, and the rest.
struct Options {
  std::map<std::string, std::string> values;  // "--format" to its value
  std::vector<std::string> rest;
  std::string error;
};

// Splits the arguments from index `from` on, in any order of options and operands. With from 2,
// {"import", "csv", "--format=abook", "in.csv"} gives values {"--format": "abook"} and rest
// {"in.csv"}. An option given twice keeps its last value. Parsing stops at the first error with
// what was gathered so far, so callers must look at `error` before the other members.
Options options_of(const Args& args, std::size_t from, const std::set<std::string>& known) {
  Options options;
  for (std::size_t k = from; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (!arg.starts_with("--")) {
      options.rest.push_back(arg);
      continue;
    }
    const std::size_t equals = arg.find('=');
    // Without an equals sign `equals` is npos, and substr then takes the whole argument as the
    // name.
    const std::string name = arg.substr(0, equals);
    if (!known.contains(name)) {
      options.error = "unknown option " + name;
      return options;
    }
    if (equals != std::string::npos) {
      options.values[name] = arg.substr(equals + 1);
    } else if (k + 1 < args.size()) {
      // The next argument is taken as the value whatever it looks like, even when it begins with
      // two dashes; the increment keeps the loop from reading it again as an operand.
      options.values[name] = args[++k];
    } else {
      options.error = name + " needs a value";
      return options;
    }
  }
  return options;
}

int run_export(const Args& args, std::ostream& out, std::ostream& err, const console::Date& today) {
  if (args.size() >= 2 && args[1] == "csv") {
    const Options options = options_of(args, 2, {"--format"});
    if (!options.error.empty()) return usage_error(err, options.error);
    if (!options.rest.empty()) return usage_error(err, "unknown export");
    std::optional<CsvLayout> layout = CsvLayout::ours;
    if (options.values.contains("--format"))
      layout = csv_layout_named(options.values.at("--format"));
    if (!layout) {
      return usage_error(
          err, "unknown layout " + options.values.at("--format") + ", not " + csv_layout_names());
    }
    write_csv(walk_book, *layout, out);
  } else if (args == Args{"export", "vcard"}) {
    write_vcards(walk_book, out);
  } else if (args == Args{"export", "tasks", "csv"}) {
    out << tasks_as_csv(two_digits(today.year), today.year);
  } else if (args == Args{"export", "ical"}) {
    const DeskRead desk = read_desk_calendar(today);
    if (!desk.refusal.empty()) {
      err << "zemconv: " << desk.refusal << "; nothing was exported\n";
      return exit_failure;
    }
    out << calendar_as_ical(desk.calendar, utc_stamp_now());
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

// The bytes of the file to import, or why it cannot be read.
struct Input {
  std::string bytes;
  std::string error;
};

// Appends what the descriptor holds, in blocks, until its end or until one byte more than `limit`
// was read; false with errno set when a read fails.
bool read_all(int fd, std::string& bytes, std::size_t limit) {
  char block[64 * 1024];
  while (bytes.size() <= limit) {
    const ssize_t n = ::read(fd, block, std::min(sizeof block, limit + 1 - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    bytes.append(block, static_cast<std::size_t>(n));
  }
  return true;
}

Input read_input(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {"", std::strerror(errno)};
  struct stat status {};
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
    ::close(fd);
    return {"", std::strerror(error)};
  }
  const std::string too_large = "it is larger than 64 MB, more than any address book holds";
  const bool regular = S_ISREG(status.st_mode);
  if (regular && static_cast<std::size_t>(status.st_size) > largest_import) {
    ::close(fd);
    return {"", too_large};
  }
  // A regular file is read into room of its size, anything else (a pipe, a device) into room of
  // the limit, whose pages are only taken as bytes arrive; one byte more tells a file too large.
  Input input;
  input.bytes.reserve((regular ? static_cast<std::size_t>(status.st_size) : largest_import) + 1);
  const bool read = read_all(fd, input.bytes, largest_import);
  const int error = errno;
  ::close(fd);
  if (!read) return {"", std::strerror(error)};
  if (input.bytes.size() > largest_import) return {"", too_large};
  return input;
}

// What an import was asked to do.
struct ImportRequest {
  std::string format;  // vcard, csv or ical
  CsvReading csv;
  bool cp1252 = false;
  std::string file;
};

// Fills the request from the arguments and returns the message for usage_error, or an empty string
// when the request is complete. On an error the request may be half filled, so run_import leaves
// it alone then.
std::string request_error(const Args& args, ImportRequest& request) {
  const std::string needs = "import needs a format (vcard, csv or ical) and a file";
  if (args.size() < 2 || (args[1] != "vcard" && args[1] != "csv" && args[1] != "ical")) {
    return needs;
  }
  request.format = args[1];
  // Each format names the options it accepts, so --columns with vcard or --encoding with ical is
  // reported as unknown instead of being ignored without a word.
  const Options options = request.format == "csv"
                              ? options_of(args, 2, {"--encoding", "--format", "--columns"})
                          : request.format == "vcard" ? options_of(args, 2, {"--encoding"})
                                                      : options_of(args, 2, {});
  if (!options.error.empty()) return options.error;
  // Exactly one operand is allowed: with two files named, neither is imported.
  if (options.rest.size() != 1) return needs;
  request.file = options.rest.front();
  if (options.values.contains("--encoding")) {
    const std::string& encoding = options.values.at("--encoding");
    if (encoding != "cp1252" && encoding != "utf-8") {
      return "unknown encoding " + encoding + ", not cp1252 or utf-8";
    }
    // Naming utf-8 is accepted and leaves the default reading in place.
    request.cp1252 = encoding == "cp1252";
  }
  if (options.values.contains("--format")) {
    request.csv.layout = csv_layout_named(options.values.at("--format"));
    if (!request.csv.layout) {
      return "unknown layout " + options.values.at("--format") + ", not " + csv_layout_names();
    }
  }
  if (options.values.contains("--columns")) {
    std::istringstream names(options.values.at("--columns"));
    // Splits at each comma and keeps empty names in between, so "a,,b" gives three columns and the
    // positions of the later ones stay right. A comma at the very end adds no column.
    for (std::string name; std::getline(names, name, ',');) request.csv.columns.push_back(name);
  }
  return "";
}

// Reports each person's notes and refusal as they come, then the counts.
class Report {
 public:
  // Keeps references to the file name and the stream, so both must outlive the report.
  Report(const std::string& file, std::ostream& err) : file_(file), err_(err) {}

  void file_notes(const std::vector<std::string>& notes) {
    for (const std::string& note : notes) err_ << "zemconv: " << file_ << ": " << note << '\n';
    changed_ = changed_ || !notes.empty();
  }
  // What became of the item of the file that starts on the line; `name_of()` names it, asked only
  // when there is something to say about the item.
  template <class NameOf>
  void item(int line, const NameOf& name_of, const Outcome& outcome) {
    const bool taken = outcome.refusal.empty();
    ++(taken ? added_ : refused_);
    if (taken && outcome.notes.empty()) return;
    changed_ = changed_ || !outcome.notes.empty();
    const std::string name = name_of();
    const auto place = [&]() -> std::ostream& {
      return err_ << file_ << ':' << line << ": " << name << ": ";
    };
    for (const std::string& note : outcome.notes) place() << note << '\n';
    if (!taken) place() << "refused: " << outcome.refusal << '\n';
  }
  int finish(std::ostream& out) const {
    out << added_ << " added, " << refused_ << " refused\n";
    return refused_ > 0 || changed_ ? exit_refused : exit_success;
  }

 private:
  const std::string& file_;
  std::ostream& err_;
  int added_ = 0, refused_ = 0;
  bool changed_ = false;
};

int import_events(const std::string& file, const std::string& text, std::ostream& out,
                  std::ostream& err, const console::Date& today) {
  desk::finish_repeats_import();
  const IcalEvents read = events_from_ical(text, system_local_time, today.year);
  if (!read.error.empty()) {
    err << "zemconv: " << file << ": " << read.error << "; nothing was imported\n";
    return exit_failure;
  }
  const ImportPlan plan =
      plan_import(read.events, today.year, desk::read_year_file, desk::read_repeats_file);
  if (!plan.refusal.empty()) {
    err << "zemconv: " << plan.refusal << "; nothing was imported\n";
    return exit_failure;
  }
  desk::add_repeats_import({plan.rules, plan.exceptions, plan.additions});
  Report report(file, err);
  if (read.todos > 0) {
    report.file_notes(
        {std::to_string(read.todos) + " to-do(s) left out: the calendar takes events only"});
  }
  for (std::size_t k = 0; k < read.events.size(); ++k) {
    const ImportedEvent& event = read.events[k];
    report.item(
        event.line,
        [&] { return event.summary.empty() ? std::string("(no summary)") : event.summary; },
        plan.outcomes[k]);
  }
  return report.finish(out);
}

int run_import(const Args& args, std::ostream& out, std::ostream& err, const console::Date& today) {
  ImportRequest request;
  if (const std::string error = request_error(args, request); !error.empty()) {
    return usage_error(err, error);
  }
  const std::string& file = request.file;
  Input input = read_input(file);
  if (!input.error.empty()) {
    err << "zemconv: cannot read " << file << ": " << input.error << '\n';
    return exit_failure;
  }
  if (request.format == "ical") return import_events(file, input.bytes, out, err, today);
  if (request.cp1252) input.bytes = cp1252_to_utf8(input.bytes);
  const auto read = [&](const ContactSink& sink) {
    return request.format == "vcard" ? read_vcards(input.bytes, sink)
                                     : read_csv_contacts(input.bytes, request.csv, sink);
  };
  // The whole file is checked once before anything is added, so that a file that cannot be read
  // changes nothing.
  const ReadResult checked = read(ContactSink());
  if (!checked.error.empty()) {
    const bool not_utf8 = checked.error.ends_with("the text is not UTF-8");
    err << "zemconv: " << file << ": " << checked.error
        << (not_utf8 && !request.cp1252 ? " (give --encoding cp1252 for Windows-1252 text)" : "")
        << "; nothing was imported\n";
    return exit_failure;
  }
  Report report(file, err);
  report.file_notes(checked.notes);
  BookImport book;
  read([&](Contact&& contact) {
    const Placed placed = place(contact);
    report.item(
        placed.person.line, [&] { return display_name(placed.person); },
        placed.refusal.empty() ? book.add(placed) : Outcome{placed.refusal, {}});
  });
  // The file is let go before the index is rebuilt, so that the two are not held at once.
  std::string().swap(input.bytes);
  book.finish();
  return report.finish(out);
}

int run_sync_command(Args args, std::ostream& out, std::ostream& err, const console::Date& today) {
  SyncRequest request;
  const auto dry_run = std::find(args.begin(), args.end(), "--dry-run");
  request.dry_run = dry_run != args.end();
  if (request.dry_run) args.erase(dry_run);
  const Options options = options_of(args, 1, {"--contacts", "--calendar", "--tasks"});
  if (!options.error.empty()) return usage_error(err, options.error);
  if (options.rest.size() != 1) return usage_error(err, "sync needs one VDIR folder");
  request.vdir = options.rest.front();
  for (auto [option, name] :
       {std::pair{"--contacts", &request.contacts}, std::pair{"--calendar", &request.calendar},
        std::pair{"--tasks", &request.tasks}}) {
    if (options.values.contains(option)) *name = options.values.at(option);
  }
  return run_sync(request, out, err, today);
}

int run_command(const Args& args, std::ostream& out, std::ostream& err,
                const console::Date& today) {
  if (args.empty()) return usage_error(err, "no command given");
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << usage_text;
    return exit_success;
  }
  if (args == Args{"--version"}) {
    out << console::version_line("zemconv") << "\n";
    return exit_success;
  }
  if (args[0] == "export") return run_export(args, out, err, today);
  if (args[0] == "import") return run_import(args, out, err, today);
  if (args[0] == "query" || args[0] == "find") {
    if (args.size() != 2) return usage_error(err, args[0] + " needs one TEXT to look for");
    return args[0] == "query" ? query_people(args[1], out, err)
                              : find_everywhere(args[1], out, err, today);
  }
  if (args[0] == "sync") return run_sync_command(args, out, err, today);
  return usage_error(err, "unknown command: " + args[0]);
}

// After a failure the files are closed for good; what closing them reports no longer matters.
void close_quietly() {
  // Runs inside the handlers of run_conv. An Error thrown by closing would leave the handler and
  // the function, and the message on the first failure would never be written.
  try {
    console::close_all();
  } catch (const console::Error&) {
  }
}

}  // namespace

// The single place where exceptions become exit status 2. Each handler closes the files before it
// writes its message. An exception of another type is not caught and passes on to the caller.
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
  } catch (const std::bad_alloc&) {
    close_quietly();
    err << "zemconv: out of memory\n";
    return exit_failure;
  }
}

}  // namespace conv
