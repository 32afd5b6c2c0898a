// `zemconv sync` killed at random moments of a first sync that pairs a desk and a vdir full of
// items on both sides, each kill followed by a whole run: afterwards every person, appointment
// and task is on both sides exactly once, and a further run finds nothing to do.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>

#include "tests/e2e/kill_loop.h"
#include "tests/e2e/shell.h"
#include "tests/e2e/tmux.h"
#include "tests/process/desk_files.h"

namespace zem::e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

constexpr int people_each_side = 200;
constexpr int appointments_each_side = 50;
constexpr int repeating_each_side = 10;
constexpr int tasks_each_side = 50;
constexpr int timed_runs = 3;

std::string numbered(const char* name, int number) {
  char text[40];
  std::snprintf(text, sizeof text, "%s %03d", name, number);
  return text;
}

// A last name of fixed width, so that no name begins with another (which the book refuses as the
// same person).
std::string last_name(char side, int number) {
  char text[8];
  std::snprintf(text, sizeof text, "%c%03d", side, number);
  return text;
}

std::string ical(const std::string& component, const std::string& uid, const std::string& lines) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//test//EN\r\nBEGIN:" + component +
         "\r\nUID:" + uid + "\r\nDTSTAMP:20270101T000000Z\r\n" + lines + "END:" + component +
         "\r\nEND:VCALENDAR\r\n";
}

// The desk's half: people imported, appointments of 2027 and tasks in their files.
void put_desk(const fs::path& desk) {
  fs::create_directories(desk);
  std::string csv = "first_name,last_name\r\n";
  for (int person = 1; person <= people_each_side; ++person)
    csv += "DESK," + last_name('D', person) + "\r\n";
  put_file(desk / "people.csv", csv);
  const Output imported = shell("cd " + quoted(desk) + " && " + quoted(built("zemconv")) +
                                " import csv people.csv 2>&1");
  ASSERT_EQ(imported.status, 0) << imported.text;
  fs::remove(desk / "people.csv");
  std::string year;
  for (int appointment = 1; appointment <= appointments_each_side; ++appointment)
    year += event_record("0210", "0900", numbered("DESK MEETING", appointment));
  put_file(desk / "ZEMEVT27.FIL", year);
  std::string rules;
  for (int rule = 1; rule <= repeating_each_side; ++rule) {
    rules += "R202701041400" + padded(numbered("DESK WEEKLY", rule), 27) + "W001-M-----" +
             std::string(19, ' ');
  }
  put_file(desk / "ZEMRPT.FIL", rules);
  std::string tasks;
  for (int task = 1; task <= tasks_each_side; ++task)
    tasks += task_record("JS", numbered("DESK TASK", task), "021527", false);
  put_file(desk / "ZEM-TODO.FIL", tasks);
}

// The phone's half, as vdirsyncer leaves it: one file per item, named by its UID.
void put_vdir(const fs::path& vdir) {
  for (const char* collection : {"contacts", "calendar", "tasks"})
    fs::create_directories(vdir / collection);
  for (int person = 1; person <= people_each_side; ++person) {
    const std::string uid = "phone-person-" + std::to_string(person);
    const std::string last = last_name('P', person);
    put_file(vdir / "contacts" / (uid + ".vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid +
                                                     "\r\nN:" + last + ";PHONE;;;\r\nFN:PHONE " +
                                                     last + "\r\nEND:VCARD\r\n");
  }
  for (int appointment = 1; appointment <= appointments_each_side; ++appointment) {
    const std::string uid = "phone-event-" + std::to_string(appointment);
    put_file(
        vdir / "calendar" / (uid + ".ics"),
        ical("VEVENT", uid,
             "DTSTART:20270311T100000\r\nSUMMARY:" + numbered("PHONE CALL", appointment) + "\r\n"));
  }
  for (int rule = 1; rule <= repeating_each_side; ++rule) {
    const std::string uid = "phone-weekly-" + std::to_string(rule);
    put_file(vdir / "calendar" / (uid + ".ics"),
             ical("VEVENT", uid,
                  "DTSTART:20270105T080000\r\nRRULE:FREQ=WEEKLY;BYDAY=TU\r\nSUMMARY:" +
                      numbered("PHONE WEEKLY", rule) + "\r\n"));
  }
  for (int task = 1; task <= tasks_each_side; ++task) {
    const std::string uid = "phone-task-" + std::to_string(task);
    put_file(vdir / "tasks" / (uid + ".ics"),
             ical("VTODO", uid,
                  "DUE;VALUE=DATE:20270320\r\nSUMMARY:" + numbered("PHONE TASK", task) + "\r\n"));
  }
}

// How often each value of a property (such as "N" or "SUMMARY") stands in the text.
std::map<std::string, int> values_of(const std::string& text, const std::string& property) {
  std::map<std::string, int> values;
  const std::string start = "\n" + property + ":";
  for (std::size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
    const std::size_t from = at + start.size();
    const std::size_t end = text.find_first_of("\r\n", from);
    ++values[text.substr(from, end - from)];
  }
  return values;
}

// Every file of a vdir collection, one after the other.
std::string collection_text(const fs::path& collection) {
  std::string text;
  for (const auto& item : fs::directory_iterator(collection))
    text += "\n" + file_bytes(item.path());
  return text;
}

// Every name in `expected` once and no other.
void expect_each_once(const std::map<std::string, int>& found,
                      const std::vector<std::string>& expected, const std::string& where) {
  std::map<std::string, int> wanted;
  for (const std::string& name : expected) wanted[name] = 1;
  for (const auto& [name, count] : found) {
    EXPECT_TRUE(wanted.contains(name)) << where << ": " << name << " was never added";
    EXPECT_LE(count, 1) << where << ": " << name << " " << count << " times";
  }
  for (const std::string& name : expected)
    EXPECT_TRUE(found.contains(name)) << where << ": " << name << " is lost";
}

std::vector<std::string> names_of(const char* desk_name, const char* phone_name, int count) {
  std::vector<std::string> names;
  for (int k = 1; k <= count; ++k) {
    names.push_back(numbered(desk_name, k));
    names.push_back(numbered(phone_name, k));
  }
  return names;
}

std::vector<std::string> people_names() {
  std::vector<std::string> names;
  for (int k = 1; k <= people_each_side; ++k) {
    names.push_back(last_name('D', k) + ";DESK;;;");
    names.push_back(last_name('P', k) + ";PHONE;;;");
  }
  return names;
}

class KilledInSync : public ::testing::Test {
 protected:
  void SetUp() override {
    put_desk(start_ / "desk");
    put_vdir(start_ / "vdir");
  }

  // Both halves as they were before the first sync.
  void restore() const {
    for (const char* half : {"desk", "vdir"}) {
      fs::remove_all(work_ / half);
      fs::copy(start_ / half, work_ / half, fs::copy_options::recursive);
    }
  }
  pid_t start_sync() const {
    const std::string program = built("zemconv").string();
    const std::string vdir = (work_ / "vdir").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int nowhere = ::open("/dev/null", O_WRONLY);
      ::dup2(nowhere, STDOUT_FILENO);
      ::dup2(nowhere, STDERR_FILENO);
      if (::chdir((work_ / "desk").c_str()) != 0) ::_exit(126);
      ::execl(program.c_str(), program.c_str(), "sync", vdir.c_str(), nullptr);
      ::_exit(127);
    }
    return pid;
  }
  static int status_of(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
  }
  Output sync() const {
    return shell("cd " + quoted(work_ / "desk") + " && " + quoted(built("zemconv")) + " sync " +
                 quoted(work_ / "vdir") + " 2>&1");
  }
  Output desk_export(const std::string& what) const {
    return shell("cd " + quoted(work_ / "desk") + " && " + quoted(built("zemconv")) + " export " +
                 what + " 2>/dev/null");
  }

  // Every person, appointment and task of both halves on each side, once.
  void expect_in_step() const {
    const fs::path vdir = work_ / "vdir";
    expect_each_once(values_of(desk_export("vcard").text, "N"), people_names(), "the desk");
    expect_each_once(values_of(collection_text(vdir / "contacts"), "N"), people_names(),
                     "the vdir's contacts");
    const std::string calendar = desk_export("ical").text;
    std::map<std::string, int> appointments, to_dos;
    for (const auto& [summary, count] : values_of(calendar, "SUMMARY"))
      (summary.find("TASK") != std::string::npos ? to_dos : appointments)[summary] = count;
    auto meetings = names_of("DESK MEETING", "PHONE CALL", appointments_each_side);
    for (const std::string& rule : names_of("DESK WEEKLY", "PHONE WEEKLY", repeating_each_side))
      meetings.push_back(rule);
    const auto task_names = names_of("DESK TASK", "PHONE TASK", tasks_each_side);
    expect_each_once(appointments, meetings, "the desk's calendar");
    expect_each_once(to_dos, task_names, "the desk's tasks");
    expect_each_once(values_of(collection_text(vdir / "calendar"), "SUMMARY"), meetings,
                     "the vdir's calendar");
    expect_each_once(values_of(collection_text(vdir / "tasks"), "SUMMARY"), task_names,
                     "the vdir's tasks");
  }

  // The desk's files and each collection's, by folder and name.
  std::map<std::string, std::string> contents_of_both_sides() const {
    std::map<std::string, std::string> contents;
    for (const char* folder : {"desk", "vdir/contacts", "vdir/calendar", "vdir/tasks"}) {
      for (const auto& [name, bytes] : folder_contents(work_ / folder))
        contents[std::string(folder) + "/" + name] = bytes;
    }
    return contents;
  }

  TempFolder start_;
  TempFolder work_;
};

TEST_F(KilledInSync, TheNextRunLeavesEveryItemOnBothSidesOnce) {
  std::chrono::microseconds longest{0};
  for (int run = 0; run < timed_runs; ++run) {
    restore();
    const auto started = steady_clock::now();
    ASSERT_EQ(status_of(start_sync()), 0) << sync().text;
    longest = std::max(longest, std::chrono::duration_cast<std::chrono::microseconds>(
                                    steady_clock::now() - started));
    expect_in_step();
    ASSERT_FALSE(HasFailure());
  }
  std::mt19937 random(1991);
  std::uniform_int_distribution<long> delay(0, longest.count() * 5 / 4);
  const auto loop_end = steady_clock::now() + loop_budget();
  restore();
  const auto before = contents_of_both_sides();
  int kills = 0, midway = 0, after_the_end = 0;
  for (; kills < kills_per_loop() && steady_clock::now() < loop_end; ++kills) {
    restore();
    const pid_t killed = start_sync();
    const long kill_after = delay(random);
    std::this_thread::sleep_for(std::chrono::microseconds(kill_after));
    ::kill(killed, SIGKILL);
    const bool ended = status_of(killed) == 0;
    after_the_end += ended;
    midway += !ended && contents_of_both_sides() != before;
    const Output next = sync();
    EXPECT_EQ(next.status, 0) << next.text;
    expect_in_step();
    const auto both_sides = contents_of_both_sides();
    const Output again = sync();
    EXPECT_EQ(again.status, 0) << again.text;
    EXPECT_TRUE(contents_of_both_sides() == both_sides) << "a further run changed a side";
    if (HasFailure()) {
      ADD_FAILURE() << "killed " << kill_after << " us after the sync began";
      break;
    }
  }
  if (HasFailure()) return;
  std::printf(
      "First sync of %d people, %d appointments, %d repeating ones and %d tasks each way: %d "
      "kills (%d cut it short "
      "after it had written, %d came after its end), every item on both sides once after the next "
      "run\n",
      people_each_side, appointments_each_side, repeating_each_side, tasks_each_side, kills, midway,
      after_the_end);
}

}  // namespace
}  // namespace zem::e2e
