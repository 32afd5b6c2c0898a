// The programs beside the Debian programs that do the same work, where those are installed: the
// address book's first screen and a search beside abook's, the calendar's first screen on the
// full desk and the adding of an appointment beside calcurse's, the scratch pad's late list and
// SUBTRACT beside taskwarrior's report of late tasks and its `task done`, zemconv's imports and
// exports beside `abook --convert` and `calcurse --export`. Each peer works on the same people,
// appointments and tasks written in its own format, with its settings in a folder of its own as
// its HOME. Each row runs the two (and, for a screen, `cat` of the bytes our program sent, the
// floor of one write) in turn in this process and reports the median of the ratios of the rounds.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/address_book.h"
#include "bench/bench.h"
#include "bench/desk_files.h"
#include "bench/exchange_files.h"
#include "bench/launched_program.h"
#include "console/testing/records.h"
#include "console/testing/session.h"
#include "desk_files/address_files.h"
#include "desk_files/done_file.h"
#include "desk_files/task_file.h"
#include "tests/process/test_clock.h"

namespace zem::bench {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// A screen is complete when its program has sent nothing more for this long.
constexpr milliseconds quiet{150};
constexpr const char* today = "1991-03-05";
constexpr int screen_rounds = 11;
constexpr int process_rounds = 5;

// A folder of its own under /tmp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/zem-peers-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() { fs::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string trimmed(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? "" : text.substr(0, end + 1));
}

// The peer's program when it is on the PATH.
std::optional<std::string> installed(const std::string& command) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path program = fs::path(folder) / command;
    if (::access(program.c_str(), X_OK) == 0) return program.string();
  }
  return std::nullopt;
}

bool all_installed(std::string_view row, const std::vector<std::string>& commands) {
  for (const std::string& command : commands) {
    if (!installed(command)) {
      std::printf("%.*s: skipped, %s is not installed (tools/ensure-deps test installs it)\n",
                  static_cast<int>(row.size()), row.data(), command.c_str());
      return false;
    }
  }
  return true;
}

std::string ours(const char* program) {
  return std::string(build_dir()) + "/" + program;
}

// How a program is started: its arguments (the first its path), folder and further settings.
struct Launch {
  std::vector<std::string> argv;
  std::string folder;
  std::vector<std::string> settings;
  std::string day;  // the test clock's, for our programs
  // What it draws is complete when it has sent nothing more for this long, or has ended.
  milliseconds settle = quiet;
};

// A peer's settings: its HOME, where it keeps its own, and a plain PATH.
std::vector<std::string> peer_settings(const TempDir& home, std::vector<std::string> more = {}) {
  more.push_back("HOME=" + home.path().string());
  more.push_back("PATH=/usr/bin:/bin");
  return more;
}

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The program launched on a terminal of its own, to the last byte of its first screen; what it
// sent is kept in `drawn` when asked for.
double first_screen_ms(const Launch& launch, std::string* drawn = nullptr) {
  LaunchedProgram program(launch.argv, launch.folder, launch.day, launch.settings);
  const LaunchedProgram::Drawn screen = program.drawn_until_quiet(launch.settle);
  if (screen.bytes.empty()) throw std::runtime_error(launch.argv[0] + " drew nothing");
  if (drawn != nullptr) *drawn = screen.bytes;
  return ms_between(program.launched_at(), screen.last_byte);
}

// The program launched, its first screen waited for and the keys `before` typed unmeasured; then
// the time from the first of `keys` typed to the last byte of what the program drew for them.
// With `after_launch` the time to the first screen is added: from the launch to the end.
struct KeysRun {
  std::string before;
  std::string keys;
  std::string shows;  // a text of what the program draws for the keys
  bool after_launch = false;
};
double keys_ms(const Launch& launch, const KeysRun& run, std::string* drawn = nullptr) {
  LaunchedProgram program(launch.argv, launch.folder, launch.day, launch.settings);
  const LaunchedProgram::Drawn first_screen = program.drawn_until_quiet(launch.settle);
  if (!run.before.empty()) {
    program.type(run.before);
    program.wait_until_quiet(launch.settle);
  }
  const auto start = Clock::now();
  program.type(run.keys);
  // Work done in silence (waits for the disk) may outlast the quiet: read on until the text
  // has come, for a minute at most.
  LaunchedProgram::Drawn answer = program.drawn_until_quiet(launch.settle);
  for (int wait = 0; wait < 400 && answer.bytes.find(run.shows) == std::string::npos; ++wait) {
    LaunchedProgram::Drawn more = program.drawn_until_quiet(launch.settle);
    answer.bytes += more.bytes;
    answer.last_byte = more.last_byte;
  }
  if (answer.bytes.find(run.shows) == std::string::npos || answer.last_byte < start)
    throw std::runtime_error(launch.argv[0] + " did not show \"" + run.shows + "\"");
  if (drawn != nullptr) *drawn = (run.after_launch ? first_screen.bytes : "") + answer.bytes;
  return ms_between(start, answer.last_byte) +
         (run.after_launch ? ms_between(program.launched_at(), first_screen.last_byte) : 0);
}

// `cat` of the bytes on a terminal of its own: one write of the screen, the floor.
std::function<double()> cat_of(const fs::path& bytes_file) {
  return [bytes_file] { return first_screen_ms({{"/bin/cat", bytes_file.string()}, "", {}, ""}); };
}

// The program run to its end without a terminal, its output and its notes to files of the folder;
// it is to end with one of the statuses given.
double process_ms(const Launch& launch, const fs::path& out, const fs::path& notes,
                  std::vector<int> statuses = {0}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, notes.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!launch.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, launch.folder.c_str());
  std::vector<std::string> settings = launch.settings;
  if (!launch.day.empty()) {
    for (std::string& setting : test_clock::environment(std::string(build_dir()), launch.day))
      settings.push_back(setting);
  }
  std::vector<char*> args, environment;
  for (const std::string& arg : launch.argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  for (std::string& setting : settings) environment.push_back(setting.data());
  environment.push_back(nullptr);
  pid_t child = -1;
  const auto start = Clock::now();
  const int failure =
      ::posix_spawn(&child, args[0], &actions, nullptr, args.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failure != 0) throw std::runtime_error("cannot start " + launch.argv[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  const double elapsed = milliseconds_since(start);
  if (!WIFEXITED(status) || std::ranges::find(statuses, WEXITSTATUS(status)) == statuses.end()) {
    throw std::runtime_error(launch.argv[0] + " failed: " + file_bytes(notes).substr(0, 300));
  }
  return elapsed;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One row: our program and the peer in turn (and the floor, for a screen), each round prepared
// unmeasured; the median of the rounds' ratios, with its target where the row has one.
struct Row {
  std::string name;
  std::string our_program, peer;
  int rounds = screen_rounds;
  std::function<void()> prepare = [] {};
  std::function<double()> ours, theirs, floor;
  double target = 0;  // at most this ratio; 0: none, the ratio is to be below 1
  std::string note;   // what was measured
};

std::string figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, value < 10 ? "%.2f" : "%.0f", value);
  return text;
}

void report_row(const Row& row) {
  std::vector<double> our_times, peer_times, floor_times, ratios, floor_ratios;
  for (int round = 0; round < row.rounds; ++round) {
    row.prepare();
    our_times.push_back(row.ours());
    row.prepare();
    peer_times.push_back(row.theirs());
    ratios.push_back(our_times.back() / peer_times.back());
    if (row.floor) {
      floor_times.push_back(row.floor());
      floor_ratios.push_back(our_times.back() / floor_times.back());
    }
  }
  const double ratio = median(ratios);
  std::string text = "median of " + std::to_string(row.rounds) +
                     " interleaved rounds: " + row.our_program + " " + figure(median(our_times)) +
                     " ms, " + row.peer + " " + figure(median(peer_times)) + " ms";
  if (row.floor) {
    text += ", cat of the same bytes " + figure(median(floor_times)) + " ms (" + row.our_program +
            " " + figure(median(floor_ratios)) + "x the floor)";
  }
  if (!row.note.empty()) text += "; " + row.note;
  if (row.target > 0) {
    text += "; target at most " + figure(row.target) +
            "x: " + (ratio <= row.target ? "met" : "not met");
  } else {
    text += std::string("; below 1 expected: ") + (ratio < 1 ? "below" : "not below");
  }
  report("peers " + row.name, ratio, "x " + row.peer, text);
}

// The address book: 9,999 people.

constexpr int people = 9'999;

// The people of our address file in abook's own file format, in record order.
std::string abook_book(const fs::path& address_file) {
  using desk::address_layout;
  const std::string addresses = file_bytes(address_file);
  std::string book = "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n";
  int item = 0;
  for (std::size_t at = 0; at + desk::address_record_length <= addresses.size();
       at += desk::address_record_length) {
    const std::string_view record(addresses.data() + at, desk::address_record_length);
    const auto field = [&](int name) {
      return trimmed(console::testing::field_of(address_layout, record, name));
    };
    if (field(desk::last_name).empty()) continue;
    book += "\n[" + std::to_string(item++) + "]\nname=" + field(desk::first_name) + " " +
            field(desk::last_name) + "\naddress=" + field(desk::address_1) +
            "\ncity=" + field(desk::address_2) + "\nphone=" + field(desk::home_phone) +
            "\nworkphone=" + field(desk::work_phone) + "\nfax=" + field(desk::fax) + "\n";
  }
  return book;
}

// The keys of the terminal the programs are launched on.
constexpr std::string_view terminal_f1 = "\x1bOP";

ZEM_BENCHMARK(peers_address_book) {
  if (!all_installed("peers address book", {"abook"})) return;
  console::testing::Session book;
  write_address_book(book, people);
  const TempDir home;
  write_file(home / "addressbook", abook_book(book.dir() / "ZEMADRS.FIL"));
  const Launch zemadrs{{ours("zemadrs")}, book.dir().string(), {}, ""};
  const Launch abook{{*installed("abook"), "--datafile", (home / "addressbook").string()},
                     home.path().string(),
                     peer_settings(home),
                     ""};

  std::string drawn;
  first_screen_ms(zemadrs, &drawn);
  write_file(home / "first-screen", drawn);
  report_row({.name = "address book first screen, 9,999 people",
              .our_program = "zemadrs",
              .peer = "abook",
              .ours = [&] { return first_screen_ms(zemadrs); },
              .theirs = [&] { return first_screen_ms(abook); },
              .floor = cat_of(home / "first-screen"),
              .note = "from the launch to the last byte of the first screen"});

  // The last name that comes last in the index, to its record card: F1, the name, Enter at the
  // sort code; in abook "/", the name, Enter, and Enter to open the entry.
  const std::string name = last_name_in_index(people);
  const KeysRun our_search{"", std::string(terminal_f1) + name + "\r\r", "[PGDN=NEXT]"};
  const KeysRun abook_search{"", "/" + name + "\r\r", name};
  keys_ms(zemadrs, our_search, &drawn);
  write_file(home / "search-screen", drawn);
  report_row({.name = "search for a last name to its record card, 9,999 people",
              .our_program = "zemadrs",
              .peer = "abook",
              .ours = [&] { return keys_ms(zemadrs, our_search); },
              .theirs = [&] { return keys_ms(abook, abook_search); },
              .floor = cat_of(home / "search-screen"),
              .note = "from the first key to the last byte of the card"});
}

// The calendar on the full desk: 10,000 tasks, 9,999 people, 3,000 appointments.

int this_year() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// The appointments of our events file in calcurse's "apts" format, an hour each, in this year
// (calcurse shows the real today); the tasks as its to-dos, those marked as completed done.
void write_calcurse_files(const fs::path& desk, const fs::path& folder) {
  const std::string events = file_bytes(desk / "ZEMEVT91.FIL");
  const std::string year = std::to_string(this_year());
  std::string apts;
  for (std::size_t at = 0; at + 35 <= events.size(); at += 35) {
    const std::string_view record(events.data() + at, 35);
    const std::string date = std::string(record.substr(0, 2)) + "/" +
                             std::string(record.substr(2, 2)) + "/" + year + " @ ";
    const int hour = std::stoi(std::string(record.substr(4, 2)));
    char end_hour[16];
    std::snprintf(end_hour, sizeof end_hour, "%02d", hour + 1);
    apts += date + std::string(record.substr(4, 2)) + ":" + std::string(record.substr(6, 2)) +
            " -> " + date + end_hour + ":" + std::string(record.substr(6, 2)) + " |" +
            trimmed(record.substr(8)) + "\n";
  }
  write_file(folder / "apts", apts);
  const std::string tasks = file_bytes(desk / "ZEM-TODO.FIL");
  std::string todo;
  for (std::size_t at = 0; at + desk::task_record_length <= tasks.size();
       at += desk::task_record_length) {
    const std::string_view record(tasks.data() + at, desk::task_record_length);
    const bool done =
        console::testing::field_of(desk::task_layout, record, desk::subtract_mark)[0] == 'Y';
    todo += std::string(done ? "[-0] " : "[0] ") +
            trimmed(console::testing::field_of(desk::task_layout, record, desk::task)) + "\n";
  }
  write_file(folder / "todo", todo);
}

ZEM_BENCHMARK(peers_desk) {
  if (!all_installed("peers desk", {"calcurse"})) return;
  const TempDir desk, home;
  const fs::path calcurse_dir = home / "calcurse";
  fs::create_directory(calcurse_dir);
  const auto put_files = [&] {
    write_full_desk(desk.path());
    write_calcurse_files(desk.path(), calcurse_dir);
  };
  put_files();
  const Launch zem{{ours("zem")}, desk.path().string(), {}, today};
  const Launch calcurse{{*installed("calcurse"), "-D", calcurse_dir.string()},
                        home.path().string(),
                        peer_settings(home),
                        ""};

  std::string drawn;
  first_screen_ms(zem, &drawn);
  write_file(home / "first-screen", drawn);
  report_row({.name = "calendar first screen, full desk",
              .our_program = "zem",
              .peer = "calcurse",
              .ours = [&] { return first_screen_ms(zem); },
              .theirs = [&] { return first_screen_ms(calcurse); },
              .floor = cat_of(home / "first-screen"),
              .note = "3,000 appointments and 10,000 tasks (to-dos); from the launch to the last "
                      "byte of the first screen"});

  // An appointment at 10:00 added on today's day page; calcurse's asks for its end too and
  // writes it to its file when told to save ("s").
  const KeysRun our_add{"\r", "N1000\rNEW MEETING\r", "NEW MEETING"};
  const KeysRun calcurse_add{"", "a10:00\r11:00\rNEW MEETING\rs", "saved"};
  keys_ms(zem, our_add, &drawn);
  write_file(home / "add-screen", drawn);
  report_row({.name = "adding an appointment, full desk",
              .our_program = "zem",
              .peer = "calcurse",
              .prepare = put_files,
              .ours = [&] { return keys_ms(zem, our_add); },
              .theirs = [&] { return keys_ms(calcurse, calcurse_add); },
              .floor = cat_of(home / "add-screen"),
              .note = "from the first key to the last byte, the appointment in the file"});
}

// The scratch pad: 100,000 late tasks, and 3,000 marked as completed.

constexpr int late_tasks = 100'000;
constexpr int moved_tasks = 3'000;

// Tasks "TASK NUMBER n" of the initials JS, due 01-01-1991 and so late on 03-05-1991; with
// `completed` each marked as completed.
std::string task_records(int count, bool completed) {
  std::string bytes;
  char record[desk::task_record_length + 1];
  for (int n = 1; n <= count; ++n) {
    std::snprintf(record, sizeof record, "JS        TASK NUMBER %-58d%-6s  %-2s%-6s%-32s", n,
                  "010191", completed ? "Y" : "", " 10101", "");
    bytes.append(record, desk::task_record_length);
  }
  return bytes;
}

// The same tasks for taskwarrior's `task import`: the initials as the project, the same due date.
std::string taskwarrior_json(int count) {
  std::string json = "[";
  char task[200];
  for (int n = 1; n <= count; ++n) {
    std::snprintf(task, sizeof task,
                  "%s{\"uuid\":\"00000000-0000-4000-8000-%012d\",\"description\":\"TASK NUMBER "
                  "%d\",\"status\":\"pending\",\"entry\":\"19910101T000000Z\",\"due\":"
                  "\"19910101T000000Z\",\"project\":\"JS\"}",
                  n == 1 ? "" : ",", n, n);
    json += task;
  }
  return json + "]";
}

// A taskwarrior of its own: its settings file and data folder under `home`, no questions asked,
// holding the tasks imported.
struct Taskwarrior {
  const TempDir& home;
  std::vector<std::string> settings = peer_settings(
      home, {"TASKRC=" + (home / "taskrc").string(), "TASKDATA=" + (home / "data").string()});

  void import(int count) const {
    fs::create_directory(home / "data");
    write_file(home / "taskrc", "data.location=" + (home / "data").string() +
                                    "\nconfirmation=off\nbulk=0\ngc=off\nverbose=nothing\n");
    write_file(home / "tasks.json", taskwarrior_json(count));
    process_ms(command({"import", (home / "tasks.json").string()}), home / "import.out",
               home / "import.notes");
  }
  Launch command(std::vector<std::string> args) const {
    args.insert(args.begin(), *installed("task"));
    // A report comes only once every task is read: it is complete when task ends.
    return {args, home.path().string(), settings, "", std::chrono::minutes(1)};
  }
};

void report_late_list() {
  console::testing::Session pad;
  pad.put_file("ZEM-TODO.FIL", task_records(late_tasks, false));
  const TempDir home;
  const Taskwarrior task{home};
  task.import(late_tasks);
  const Launch zemjot{{ours("zemjot")}, pad.dir().string(), {}, today};
  const KeysRun late_list{"", "L", "[CR] FOR CALENDAR", true};
  std::string drawn;
  keys_ms(zemjot, late_list, &drawn);
  write_file(home / "late-list", drawn);
  report_row({.name = "late list of 100,000 late tasks",
              .our_program = "zemjot",
              .peer = "task overdue",
              .rounds = 3,
              .ours = [&] { return keys_ms(zemjot, late_list); },
              .theirs = [&] { return first_screen_ms(task.command({"overdue"})); },
              .floor = cat_of(home / "late-list"),
              .note = "from the launch to the last byte of the list (the menu's keys typed at its "
                      "first screen)"});
}

// From the menu through SUBTRACT for every sort code: record 1 typed (it is marked already), then
// the 177 pages of the confirmation paged through up to its question; measured from the "Y".
void report_subtract() {
  console::testing::Session pad;
  const TempDir home;
  const Taskwarrior task{home};
  task.import(moved_tasks);
  fs::copy(home / "data", home / "imported", fs::copy_options::recursive);
  const auto put_tasks = [&] {
    pad.put_file("ZEM-TODO.FIL", task_records(moved_tasks, true));
    fs::remove(pad.dir() / "ZEMDON91.FIL");
    fs::remove_all(home / "data");
    fs::copy(home / "imported", home / "data", fs::copy_options::recursive);
  };
  const Launch zemjot{{ours("zemjot")}, pad.dir().string(), {}, today};
  const KeysRun transfer{"S\r1\r\r" + std::string((moved_tasks - 1) / 17, '\r'), "Y\r", "EXIT"};
  const auto subtract = [&] {
    const double ms = keys_ms(zemjot, transfer);
    if (fs::file_size(pad.dir() / "ZEMDON91.FIL") != moved_tasks * desk::done_record_length)
      throw std::runtime_error("SUBTRACT did not move every task");
    return ms;
  };
  report_row({.name = "SUBTRACT of 3,000 tasks",
              .our_program = "zemjot",
              .peer = "task done",
              .rounds = process_rounds,
              .prepare = put_tasks,
              .ours = subtract,
              .theirs =
                  [&] {
                    return process_ms(task.command({"1-" + std::to_string(moved_tasks), "done"}),
                                      home / "done.out", home / "done.notes");
                  },
              .floor = nullptr,
              .target = 0.2,
              .note = "zemjot from the Y at the question to the menu again, task run to its end"});
}

ZEM_BENCHMARK(peers_scratch_pad) {
  if (!all_installed("peers scratch pad", {"task"})) return;
  report_late_list();
  report_subtract();
}

// zemconv beside abook's --convert and calcurse's --export.

// abook's csv, which our import reads with --format abook: name, e-mail, phone, notes, nickname.
std::string abook_csv_rows(int count) {
  std::string out;
  for (int k = 1; k <= count; ++k) {
    const std::string number = six_digits(k);
    out += "Ann L" + number + ",ann" + number + "@example.com,555-" + number +
           ",met at the fair,ann" + number + "\r\n";
  }
  return out;
}

// An import into an empty folder each round: ours into the desk's files, abook's into its own
// file format. Ours ends with 1 when the book was full and people were refused.
Row import_row(const std::string& what, const TempDir& home, const fs::path& input,
               const std::string& our_format, const std::string& abook_format) {
  const fs::path folder = home / "book";
  std::vector<std::string> our_args = {ours("zemconv"), "import"};
  std::istringstream words(our_format);
  for (std::string word; words >> word;) our_args.push_back(word);
  our_args.push_back(input.string());
  const Launch zemconv{our_args, folder.string(), {}, ""};
  const Launch abook{
      {*installed("abook"), "--convert", "--informat", abook_format, "--infile", input.string(),
       "--outformat", "abook", "--outfile", (folder / "addressbook").string()},
      home.path().string(),
      peer_settings(home),
      ""};
  return {.name = "zemconv import of " + what,
          .our_program = "zemconv",
          .peer = "abook --convert",
          .rounds = process_rounds,
          .prepare =
              [folder] {
                fs::remove_all(folder);
                fs::create_directory(folder);
              },
          .ours =
              [=, &home] {
                return process_ms(zemconv, home / "out", home / "notes", {0, 1});
              },
          .theirs = [=, &home] { return process_ms(abook, home / "out", home / "notes"); },
          .floor = nullptr,
          .target = 1,
          .note = "into an empty folder; the notes to a file"};
}

Row export_row(const std::string& what, const TempDir& home, const Launch& ours_export,
               const std::string& peer, const Launch& peer_export) {
  return {
      .name = what,
      .our_program = "zemconv",
      .peer = peer,
      .rounds = process_rounds,
      .ours = [=, &home] { return process_ms(ours_export, home / "exported", home / "notes"); },
      .theirs = [=, &home] { return process_ms(peer_export, home / "exported", home / "notes"); },
      .floor = nullptr,
      .target = 1,
      .note = "the output and the notes to files"};
}

ZEM_BENCHMARK(peers_conversions) {
  if (!all_installed("peers zemconv", {"abook", "calcurse"})) return;
  const TempDir home;
  write_file(home / "100000.vcf", vcards(100'000));
  write_file(home / "200000.csv", abook_csv_rows(200'000));
  write_file(home / "9999.vcf", vcards(people));
  report_row(import_row("100,000 vCards", home, home / "100000.vcf", "vcard", "vcard"));
  report_row(
      import_row("200,000 CSV rows", home, home / "200000.csv", "csv --format abook", "csv"));
  report_row(
      import_row("9,999 vCards into an empty book", home, home / "9999.vcf", "vcard", "vcard"));

  console::testing::Session book;
  write_address_book(book, people);
  write_file(home / "addressbook", abook_book(book.dir() / "ZEMADRS.FIL"));
  const auto abook_export = [&](const char* format) -> Launch {
    return {{*installed("abook"), "--convert", "--informat", "abook", "--infile",
             (home / "addressbook").string(), "--outformat", format},
            home.path().string(),
            peer_settings(home),
            ""};
  };
  const auto zemconv_export = [&](std::vector<std::string> args) -> Launch {
    args.insert(args.begin(), {ours("zemconv"), "export"});
    return {args, book.dir().string(), {}, ""};
  };
  report_row(export_row("zemconv export of 9,999 people to vCard", home, zemconv_export({"vcard"}),
                        "abook --convert", abook_export("vcard")));
  // abook's csv holds name, e-mail, phone, notes and nickname, ours every field; abook's csv of
  // all fields (allcsv) ends in "free(): invalid pointer" in the packaged version.
  report_row(export_row("zemconv export of 9,999 people to CSV", home, zemconv_export({"csv"}),
                        "abook --convert", abook_export("csv")));

  const TempDir desk;
  write_full_desk(desk.path());
  const fs::path calcurse_dir = home / "calcurse";
  fs::create_directory(calcurse_dir);
  write_calcurse_files(desk.path(), calcurse_dir);
  const Launch zemconv_ical{{ours("zemconv"), "export", "ical"}, desk.path().string(), {}, today};
  const Launch calcurse_ical{{*installed("calcurse"), "-D", calcurse_dir.string(), "--export=ical"},
                             home.path().string(),
                             peer_settings(home),
                             ""};
  report_row(export_row("zemconv export ical of the full desk", home, zemconv_ical,
                        "calcurse --export", calcurse_ical));
}

}  // namespace
}  // namespace zem::bench
