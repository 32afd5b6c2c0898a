// zemconv sync at the desk's full size: 9,999 people, 3,000 appointments and 10,000 tasks in a
// vdir synced into an empty desk, beside an import of the same people and appointments, and the
// sync run again with nothing changed on either side.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "bench/exchange_files.h"
#include "conv/conv.h"

namespace zem::bench {
namespace {

namespace fs = std::filesystem;

constexpr int people = 9'999, appointments = 3'000, tasks = 10'000;

void put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string calendar_of(const std::string& components) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + components + "END:VCALENDAR\r\n";
}

std::string event(int k) {
  char start[32];
  std::snprintf(start, sizeof start, "%04d%02d%02dT%02d%02d00", 1986 + k % 10, 1 + k / 10 % 12,
                1 + k / 120 % 28, 8 + k % 10, k % 60);
  return "BEGIN:VEVENT\r\nUID:event-" + six_digits(k) + "\r\nDTSTART:" + start +
         "\r\nSUMMARY:Meeting " + six_digits(k) + "\r\nEND:VEVENT\r\n";
}

std::string todo(int k) {
  return "BEGIN:VTODO\r\nUID:task-" + six_digits(k) +
         "\r\nDUE;VALUE=DATE:19910320\r\nSUMMARY:Task " + six_digits(k) +
         "\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n";
}

// The vdir of the items, one file each, and the same people and events as two exchange files.
void put_items(const fs::path& folder) {
  for (const char* collection : {"contacts", "calendar", "tasks"}) {
    fs::create_directories(folder / "vdir" / collection);
  }
  std::istringstream cards(vcards(people));
  std::string card, line;
  for (int k = 1; std::getline(cards, line);) {
    card += line + "\n";
    if (line != "END:VCARD\r") continue;
    put(folder / "vdir/contacts" / ("person-" + six_digits(k++) + ".vcf"), card);
    card.clear();
  }
  put(folder / "people.vcf", vcards(people));
  std::string events;
  for (int k = 0; k < appointments; ++k) {
    put(folder / "vdir/calendar" / ("event-" + six_digits(k) + ".ics"), calendar_of(event(k)));
    events += event(k);
  }
  put(folder / "events.ics", calendar_of(events));
  for (int k = 0; k < tasks; ++k) {
    put(folder / "vdir/tasks" / ("task-" + six_digits(k) + ".ics"), calendar_of(todo(k)));
  }
}

// The time of one zemconv command in the current folder, in milliseconds.
double timed(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const auto start = Clock::now();
  const int status = conv::run_conv(args, out, err, {1991, 3, 5});
  const double ms = milliseconds_since(start);
  if (status != 0) throw std::runtime_error("zemconv " + args[0] + " failed: " + err.str());
  return ms;
}

ZEM_BENCHMARK(zemconv_sync) {
  char pattern[] = "/tmp/zem-sync-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  const fs::path folder = pattern;
  const fs::path before = fs::current_path();
  put_items(folder);
  fs::create_directories(folder / "desk" / "imported");
  fs::current_path(folder / "desk" / "imported");
  const double import = timed({"import", "vcard", "../../people.vcf"}) +
                        timed({"import", "ical", "../../events.ics"});
  std::vector<fs::path> files;
  for (const char* collection : {"contacts", "calendar"}) {
    for (const auto& entry : fs::directory_iterator(folder / "vdir" / collection)) {
      files.push_back(entry.path());
    }
  }
  const double reading = plain_read_ms(files, 1);
  fs::current_path(folder / "desk");
  const double first = timed({"sync", "../vdir", "--tasks", "none"});
  const double tasks_first = timed({"sync", "../vdir"});
  const double again = timed({"sync", "../vdir"});
  fs::current_path(before);
  fs::remove_all(folder);
  report("zemconv import of 9,999 vCards and 3,000 events into an empty desk", import, "ms");
  report("reading the vdir's 12,999 files of them alone", reading, "ms");
  report("zemconv first sync of the same 9,999 people and 3,000 events into an empty desk", first,
         "ms", "target about the import's time and the reading of the files");
  report("zemconv first sync of 10,000 tasks besides them", tasks_first, "ms");
  report("zemconv sync of 9,999 people, 3,000 appointments and 10,000 tasks, nothing changed",
         again, "ms", "target under 1,000 ms");
}

}  // namespace
}  // namespace zem::bench
