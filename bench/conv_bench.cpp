// zemconv at the scale of a large export: 100,000 vCards and 200,000 CSV rows imported into an
// empty folder by the real program, with its time and its peak memory beside the file's size. The
// book takes 9,999 of them; every further person is checked against the whole book and refused.
// Then 10,000 and 100,000 iCalendar events imported into the calendar's files, and the 100,000
// imported again, when every one is found already there.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "bench/exchange_files.h"

namespace zem::bench {
namespace {

namespace fs = std::filesystem;

std::string rows(int count) {
  std::string out = "first_name,last_name\r\n";
  for (int k = 1; k <= count; ++k) out += "F,L" + six_digits(k) + "\r\n";
  return out;
}

struct Run {
  double ms = 0;
  double peak_mb = 0;
  double output_mb = 0;  // what the run wrote to standard output
};

double megabytes(double bytes) {
  return bytes / (1024 * 1024);
}

// Ten years of events, the same number in each, each with a text of its own.
std::string events(int count) {
  std::string out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  char start[32];
  for (int k = 0; k < count; ++k) {
    std::snprintf(start, sizeof start, "%04d%02d%02dT%02d%02d00", 1986 + k % 10, 1 + k / 10 % 12,
                  1 + k / 120 % 28, k / 3360 % 24, k % 60);
    out += "BEGIN:VEVENT\r\nDTSTART:" + std::string(start) + "\r\nSUMMARY:Meeting " +
           six_digits(k) + "\r\nEND:VEVENT\r\n";
  }
  return out + "END:VCALENDAR\r\n";
}

// Runs zemconv in the folder on 5 March 1991, its output and its notes written to files of the
// folder (the cost of writing them counts); it is to end with the status given (1 when anything
// was refused).
Run run_zemconv(const fs::path& folder, const std::vector<std::string>& args, int status_expected) {
  const std::string program = std::string(build_dir()) + "/zemconv";
  const auto start = Clock::now();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    const int output = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int notes = ::open("notes.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (output < 0 || notes < 0) ::_exit(127);
    ::dup2(output, 1);
    ::dup2(notes, 2);
    std::vector<char*> argv{const_cast<char*>("zemconv")};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != status_expected) {
    throw std::runtime_error("zemconv failed");
  }
  return {milliseconds_since(start), static_cast<double>(usage.ru_maxrss) / 1024,
          megabytes(static_cast<double>(fs::file_size(folder / "out.txt")))};
}

fs::path new_folder() {
  char pattern[] = "/tmp/zem-conv-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void report_import(const std::string& what, const std::string& format, const std::string& text) {
  const fs::path folder = new_folder();
  std::ofstream(folder / "in.txt", std::ios::binary) << text;
  // 1: people were refused, as the book holds 9,999 at most.
  const Run run = run_zemconv(folder, {"import", format, "in.txt"}, 1);
  fs::remove_all(folder);
  const double file_mb = megabytes(static_cast<double>(text.size()));
  report("zemconv import of " + what, run.ms, "ms", "target under 2,000 ms for 100,000 cards");
  char reference[80];
  std::snprintf(reference, sizeof reference, "the file is %.1f MB; target at most twice that",
                file_mb);
  report("zemconv peak memory importing " + what, run.peak_mb, "MB", reference);
}

ZEM_BENCHMARK(zemconv_import) {
  report_import("100,000 vCards", "vcard", vcards(100'000));
  report_import("200,000 CSV rows", "csv", rows(200'000));
}

// The size of the address book's three files in the folder.
double book_mb(const fs::path& folder) {
  double bytes = 0;
  for (const char* name : {"ZEMADRS.FIL", "ZEMCOMMT.FIL", "ZEMSORT.FIL"}) {
    bytes += static_cast<double>(fs::file_size(folder / name));
  }
  return megabytes(bytes);
}

// The peak memory of a run beside the files it read or wrote.
void report_peak(const std::string& what, const Run& run, double file_mb, double book) {
  char reference[120];
  std::snprintf(reference, sizeof reference,
                "the file is %.1f MB, the book's files %.1f MB; target at most twice the larger",
                file_mb, book);
  report("zemconv peak memory " + what, run.peak_mb, "MB", reference);
}

// A full book: 9,999 vCards imported into an empty folder, every one added, then the book
// exported to vCard and to CSV; and the peak memory of a run that only prints its version.
ZEM_BENCHMARK(zemconv_full_book) {
  const fs::path folder = new_folder();
  const std::string text = vcards(9'999);
  std::ofstream(folder / "in.vcf", std::ios::binary) << text;
  const Run import = run_zemconv(folder, {"import", "vcard", "in.vcf"}, 0);
  const Run vcard = run_zemconv(folder, {"export", "vcard"}, 0);
  const Run csv = run_zemconv(folder, {"export", "csv"}, 0);
  const Run version = run_zemconv(folder, {"--version"}, 0);
  const double book = book_mb(folder);
  fs::remove_all(folder);
  report("zemconv import of 9,999 vCards into an empty book", import.ms, "ms");
  report_peak("importing 9,999 vCards into an empty book", import,
              megabytes(static_cast<double>(text.size())), book);
  report("zemconv export of 9,999 people to vCard", vcard.ms, "ms");
  report_peak("exporting 9,999 people to vCard", vcard, vcard.output_mb, book);
  report("zemconv export of 9,999 people to CSV", csv.ms, "ms");
  report_peak("exporting 9,999 people to CSV", csv, csv.output_mb, book);
  report("zemconv peak memory printing its version", version.peak_mb, "MB",
         "what the program takes before it reads a file");
}

// The import of `count` new events into an empty folder, and of the same events once more.
struct EventImport {
  Run first;
  Run again;
  double file_mb = 0;
};
EventImport import_events(int count) {
  const fs::path folder = new_folder();
  const std::string text = events(count);
  std::ofstream(folder / "in.ics", std::ios::binary) << text;
  EventImport import{run_zemconv(folder, {"import", "ical", "in.ics"}, 0),
                     run_zemconv(folder, {"import", "ical", "in.ics"}, 1),
                     megabytes(static_cast<double>(text.size()))};
  fs::remove_all(folder);
  return import;
}

ZEM_BENCHMARK(zemconv_import_events) {
  const EventImport small = import_events(10'000);
  const EventImport large = import_events(100'000);
  report("zemconv import of 10,000 events", small.first.ms, "ms");
  report("zemconv import of 100,000 events", large.first.ms, "ms", "target under 1,000 ms");
  report("zemconv import of 100,000 events against 10,000", large.first.ms / small.first.ms,
         "times the time", "10 when it grows linearly with the events, 100 with their square");
  report("zemconv import of the same 100,000 events again, each found already there",
         large.again.ms, "ms", "target under 1,000 ms");
  char reference[64];
  std::snprintf(reference, sizeof reference, "the file is %.1f MB", large.file_mb);
  report("zemconv peak memory importing 100,000 events", large.first.peak_mb, "MB", reference);
}

}  // namespace
}  // namespace zem::bench
