// The scratch pad and the address book as real processes on the headless runner: killed at
// random moments of a SUBTRACT transfer and of a re-index, signalled in the middle of a re-index
// and of a report, and two copies started on the same files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "desk_files/events.h"
#include "tests/e2e/kill_loop.h"
#include "tests/e2e/tmux.h"
#include "tests/process/desk_files.h"
#include "tests/process/printer_pipe.h"
#include "tests/process/runner_process.h"

namespace zem::e2e {
namespace {

using std::chrono::steady_clock;

const std::string f1("\0;", 2);
const std::string f2("\0<", 2);
const std::string f8("\0B", 2);
const std::string del("\0S", 2);
constexpr const char* task_file = "ZEM-TODO.FIL";
constexpr const char* done_file = "ZEMDON91.FIL";
constexpr const char* address_file = "ZEMADRS.FIL";
constexpr const char* index_file = "ZEMSORT.FIL";
constexpr const char* comment_file = "ZEMCOMMT.FIL";

constexpr int timed_runs = 3;

// A piece of work in a copy of a program to be killed at random moments of.
struct Work {
  // Puts the files in place and starts a copy, held at the key wait before the work.
  std::function<std::unique_ptr<RunnerProcess>()> start;
  std::string keys;    // the keys that set the work going
  std::string finish;  // shown at the key wait after the work
};

// Runs the work uninterrupted a few times, each checked by `check`; the longest time it took.
std::chrono::microseconds longest_run(const Work& work, const std::function<void()>& check) {
  std::chrono::microseconds longest{0};
  for (int run = 0; run < timed_runs; ++run) {
    std::unique_ptr<RunnerProcess> copy = work.start();
    if (::testing::Test::HasFailure()) return longest;
    const auto started = steady_clock::now();
    copy->type(work.keys);
    EXPECT_TRUE(copy->screen_with(work.finish)) << "the work did not finish";
    longest = std::max(longest, std::chrono::duration_cast<std::chrono::microseconds>(
                                    steady_clock::now() - started));
    check();
  }
  return longest;
}

// Starts the work again and again and kills the copy with SIGKILL after a random delay of up to
// a quarter more than the longest run, checking after each kill; the number of kills.
int kill_at_random_moments(const Work& work, std::chrono::microseconds longest,
                           const std::function<void()>& check) {
  std::mt19937 random(1991);
  std::uniform_int_distribution<long> delay(0, longest.count() * 5 / 4);
  const auto loop_end = steady_clock::now() + loop_budget();
  int kills = 0;
  for (; kills < kills_per_loop() && steady_clock::now() < loop_end; ++kills) {
    std::unique_ptr<RunnerProcess> copy = work.start();
    if (::testing::Test::HasFailure()) break;
    const std::chrono::microseconds kill_after(delay(random));
    copy->type(work.keys);
    std::this_thread::sleep_for(kill_after);
    copy->send_signal(SIGKILL);
    EXPECT_EQ(copy->wait_for_end(), -SIGKILL);
    check();
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "killed " << kill_after.count() << " us after the work began";
      break;
    }
  }
  return kills;
}

// --- The scratch pad: 300 tasks, every one marked as completed.

constexpr int marked_tasks = 300;

std::string initials_of(int task) {
  static const char* const initials[] = {"JS", "MK", "AB"};
  return initials[task % 3];
}
std::string text_of(int task) {
  char text[40];
  std::snprintf(text, sizeof text, "TASK %04d TO BE MOVED", task);
  return text;
}
std::string marked_task(int task) {
  return task_record(initials_of(task), text_of(task), "031591", true);
}
std::string done_record(int task) {
  return console::testing::record_of(desk::done_layout, {{desk::done_initials, initials_of(task)},
                                                         {desk::done_task, text_of(task)},
                                                         {desk::done_date, "03-05-1991"}});
}

void put_marked_tasks(const TempFolder& folder) {
  std::string tasks;
  for (int task = 1; task <= marked_tasks; ++task) tasks += marked_task(task);
  put_file(folder / task_file, tasks);
  std::filesystem::remove(folder / done_file);
}

// From the menu through SUBTRACT for every sort code: record 1 typed (it is marked already),
// then the confirmation paged through up to its question.
void reach_transfer_question(RunnerProcess& pad) {
  ASSERT_TRUE(pad.screen_with("[ESC] FOR CALENDAR"));
  pad.type("S\r");
  ASSERT_TRUE(pad.screen_with("[##] TO SUBTRACT OR [CR] TO CONTINUE: "));
  pad.type("1\r\r");
  for (;;) {
    const std::optional<ShownScreen> shown = pad.next_screen();
    ASSERT_TRUE(shown) << "the confirmation did not come";
    if (shown->contains("TRANSFER TO DONE-FILE?  (Y/N)")) return;
    if (shown->contains("[CR] TO CONTINUE... ")) pad.type("\r");
  }
}

// Checks that every task is in the task file or in the done-file: the done-file holds the first
// tasks in order, the task file their blank records and then the tasks as they were. A kill in the
// middle of a done record's write may leave the front of it after the whole ones, a torn tail that
// counts for nothing and that the next record overwrites. The transfer writes every done record
// before it blanks the first task, so right after a kill the tasks moved may still be in both
// files; once the scratch pad has started again (`restarted`), every task is in exactly one.
// Returns the number of tasks in the done-file.
int expect_no_task_lost(const TempFolder& folder, bool restarted) {
  const std::string tasks = file_bytes(folder / task_file);
  const std::string done = file_bytes(folder / done_file);
  EXPECT_EQ(tasks.size(), marked_tasks * task_length);
  const int moved = static_cast<int>(done.size() / done_length);
  const std::string torn_tail = done.substr(moved * done_length);
  EXPECT_EQ(torn_tail, done_record(moved + 1).substr(0, torn_tail.size())) << "the torn tail";
  for (int k = 1; k <= moved; ++k) {
    EXPECT_EQ(done.substr((k - 1) * done_length, done_length), done_record(k))
        << "done record " << k;
  }
  const std::string blank(task_length, ' ');
  for (int task = 1; task <= marked_tasks && tasks.size() == marked_tasks * task_length; ++task) {
    const std::string record = tasks.substr((task - 1) * task_length, task_length);
    if (task <= moved && restarted) {
      EXPECT_EQ(record, blank) << "task " << task << " was moved but not blanked";
    } else if (task <= moved) {
      EXPECT_TRUE(record == blank || record == marked_task(task)) << "task " << task << " torn";
    } else {
      EXPECT_EQ(record, marked_task(task)) << "task " << task << " lost";
    }
  }
  if (restarted) {
    EXPECT_FALSE(std::filesystem::exists(folder / "ZEM-TODO.JNL"));
    EXPECT_FALSE(std::filesystem::exists(folder / "ZEM-TODO.JNL.NEW"))
        << "an intent cut short while it was written";
  }
  return moved;
}

// Starts the program in the folder once more, to its first key wait, and lets it end there.
void start_again(const TempFolder& folder, const char* program, std::string_view keys = "") {
  RunnerProcess next(folder.path(), {program});
  next.type(keys);
  next.close_keyboard();
  EXPECT_EQ(next.wait_for_end(10s), 0) << next.error_output();
}

// A file system in memory where there is one: forcing the done-file to the disk then takes no
// time, so the kills fall evenly on every step of the transfer instead of on the waits for the
// disk (a SIGKILL cannot end a flush that has begun).
std::filesystem::path memory_folder() {
  const std::filesystem::path shared_memory = "/dev/shm";
  return ::access(shared_memory.c_str(), W_OK) == 0 ? shared_memory
                                                    : std::filesystem::temp_directory_path();
}

TEST(KilledInSubtract, EveryTaskIsInExactlyOneFileOnceThePadStartsAgain) {
  TempFolder folder(memory_folder());
  const Work transfer{
      .start =
          [&] {
            put_marked_tasks(folder);
            auto pad =
                std::make_unique<RunnerProcess>(folder.path(), std::vector<std::string>{"zemjot"});
            reach_transfer_question(*pad);
            return pad;
          },
      .keys = "Y\r",
      .finish = "   EXIT      DISPLAY",  // the menu again after the restart
  };
  const auto longest = longest_run(transfer, [&] {
    EXPECT_EQ(expect_no_task_lost(folder, true), marked_tasks) << "not every task was moved";
  });
  ASSERT_FALSE(HasFailure());
  int in_the_middle = 0, in_both = 0, half_written = 0;
  const int kills = kill_at_random_moments(transfer, longest, [&] {
    const int moved = expect_no_task_lost(folder, false);
    if (moved > 0 && moved < marked_tasks) ++in_the_middle;
    half_written += std::filesystem::exists(folder / "ZEM-TODO.JNL.NEW");
    if (std::filesystem::exists(folder / "ZEM-TODO.JNL") && moved > 0 &&
        file_bytes(folder / task_file).substr((moved - 1) * task_length, task_length) ==
            marked_task(moved)) {
      ++in_both;
    }
    start_again(folder, "zemjot");
    EXPECT_EQ(expect_no_task_lost(folder, true), moved);
  });
  EXPECT_GT(in_the_middle, 0) << "no kill came in the middle of a transfer";
  if (HasFailure()) return;
  std::printf(
      "SUBTRACT of %d tasks: %d kills (%d in the middle of the transfer, %d with a task in both "
      "files until the next start, %d with an intent cut short while written), every task in "
      "exactly one file after it\n",
      marked_tasks, kills, in_the_middle, in_both, half_written);
}

// --- The address book: 3000 people, every hundredth record a free one.

constexpr int people = 3000;

bool is_free(int record) {
  return record % 100 == 0;
}
// The last names run in an order of their own through the file: 7919 and 3000 share no factor.
std::string last_name_of(int record) {
  char name[16];
  std::snprintf(name, sizeof name, "NAME%04d", record * 7919 % people);
  return name;
}

struct Book {
  std::string addresses, stale_index, rebuilt_index, comments;
};

// The people, an index that is usable but out of date (the first hundred people in record
// order, and two empty entries), and the index that re-indexing makes of them.
Book make_book() {
  Book book;
  std::vector<std::pair<std::string, int>> order;
  for (int record = 1; record <= people; ++record) {
    if (is_free(record)) {
      book.addresses += std::string(person_length, ' ');
    } else {
      book.addresses += person_record("FIRST", last_name_of(record), "S1");
      order.emplace_back(padded(last_name_of(record), 10) + padded("FIRST", 10), record);
    }
    book.comments += std::string(comment_length, ' ');
  }
  for (int record = 1; record <= 100; ++record) {
    if (!is_free(record)) book.stale_index += index_entry(record);
  }
  book.stale_index += std::string(2 * entry_length, ' ');
  std::sort(order.begin(), order.end());
  for (const auto& [key, record] : order) book.rebuilt_index += index_entry(record);
  return book;
}

void put_book(const TempFolder& folder, const Book& book) {
  put_file(folder / address_file, book.addresses);
  put_file(folder / index_file, book.stale_index);
  put_file(folder / comment_file, book.comments);
}

// The index can be used: whole entries, each naming a person of the address file or empty.
void expect_usable_index(const std::string& index) {
  ASSERT_EQ(index.size() % entry_length, 0u) << "the index ends in a torn entry";
  for (std::size_t at = 0; at < index.size(); at += entry_length) {
    const std::string entry = index.substr(at, entry_length);
    if (entry == std::string(entry_length, ' ')) continue;
    const int record = std::atoi(entry.c_str());
    EXPECT_TRUE(record >= 1 && record <= people && !is_free(record) && entry == index_entry(record))
        << "entry " << at / entry_length + 1 << " is \"" << entry << "\"";
  }
}

void expect_next_start_shows_main_menu(const TempFolder& folder) {
  RunnerProcess next(folder.path(), {"zemadrs"});
  next.close_keyboard();
  const std::optional<ShownScreen> shown = next.next_screen();
  ASSERT_TRUE(shown) << next.error_output();
  EXPECT_TRUE(shown->contains(" ADDRESS BOOK ") &&
              shown->contains("[CR] TO RETURN TO THE CALENDAR"))
      << shown->rows;
  EXPECT_EQ(next.wait_for_end(), 0) << next.error_output();
}

TEST(KilledInReindex, TheAddressBookAlwaysHasAUsableIndex) {
  const Book book = make_book();
  TempFolder folder;
  const Work reindex{
      .start =
          [&] {
            put_book(folder, book);
            auto adrs =
                std::make_unique<RunnerProcess>(folder.path(), std::vector<std::string>{"zemadrs"});
            EXPECT_TRUE(adrs->screen_with("[F10] FOR HELP"));
            return adrs;
          },
      .keys = f8,
      .finish = "[CR] TO CONTINUE: ",
  };
  const auto longest =
      longest_run(reindex, [&] { EXPECT_EQ(file_bytes(folder / index_file), book.rebuilt_index); });
  ASSERT_FALSE(HasFailure());
  int rebuilt = 0;
  const int kills = kill_at_random_moments(reindex, longest, [&] {
    ASSERT_TRUE(std::filesystem::exists(folder / index_file));
    const std::string index = file_bytes(folder / index_file);
    expect_usable_index(index);
    // Whole, too: the index from before or the rebuilt one, never a part of either.
    EXPECT_TRUE(index == book.stale_index || index == book.rebuilt_index);
    EXPECT_EQ(file_bytes(folder / address_file), book.addresses);
    expect_next_start_shows_main_menu(folder);
    if (index == book.rebuilt_index) ++rebuilt;
  });
  if (HasFailure()) return;
  std::printf(
      "Re-index of %d people: %d kills (%d kept the old index, %d had the new one), "
      "usable always\n",
      people, kills, kills - rebuilt, rebuilt);
}

// Every person of the address file has exactly one entry in the index, the entries follow the name
// order and every other entry is empty; no change is left to repair, nor an intent cut short while
// it was written. A kill can cut a record write short where it crosses a page, leaving the front
// of a record after the whole ones: the repair at the next start cuts it off, so that the address
// and comment files hold whole records.
void expect_every_person_indexed_once(const TempFolder& folder) {
  const std::string addresses = file_bytes(folder / address_file);
  const std::string index = file_bytes(folder / index_file);
  EXPECT_EQ(addresses.size() % person_length, 0u) << "the address file ends in a torn record";
  EXPECT_EQ(file_bytes(folder / comment_file).size() % comment_length, 0u)
      << "the comment file ends in a torn record";
  ASSERT_EQ(index.size() % entry_length, 0u) << "the index ends in a torn entry";
  std::vector<std::pair<std::string, std::size_t>> order;
  for (std::size_t record = 1; record <= addresses.size() / person_length; ++record) {
    const std::string person = addresses.substr((record - 1) * person_length, person_length);
    if (person.substr(10, 10) != std::string(10, ' ')) {
      order.emplace_back(person.substr(10, 10) + person.substr(0, 10), record);
    }
  }
  std::sort(order.begin(), order.end());
  std::string expected, entries;
  for (const auto& [key, record] : order)
    expected += index_entry(static_cast<std::int64_t>(record));
  for (std::size_t at = 0; at < index.size(); at += entry_length) {
    if (index.substr(at, entry_length) != std::string(entry_length, ' ')) {
      entries += index.substr(at, entry_length);
    }
  }
  EXPECT_TRUE(entries == expected) << "the index lists " << entries.size() / entry_length
                                   << " entries for " << order.size() << " people";
  EXPECT_FALSE(std::filesystem::exists(folder / "ZEMADRS.JNL"));
  EXPECT_FALSE(std::filesystem::exists(folder / "ZEMADRS.JNL.NEW"));
}

bool ends_in_torn_record(const TempFolder& folder, const char* file, std::size_t length) {
  return file_bytes(folder / file).size() % length != 0;
}

// What the starts of the address book after the kills found.
struct NextStarts {
  int repaired = 0;      // a change cut short, to repair
  int half_written = 0;  // an intent cut short while it was written
  int torn = 0;          // the front of a record at the end of the address or comment file

  // Starts the address book after a kill: Enter continues the re-index that repairs a change cut
  // short, or leaves the main menu when there is none; then every person is indexed once.
  void start_after_kill(const TempFolder& folder) {
    repaired += std::filesystem::exists(folder / "ZEMADRS.JNL");
    half_written += std::filesystem::exists(folder / "ZEMADRS.JNL.NEW");
    torn += ends_in_torn_record(folder, address_file, person_length) ||
            ends_in_torn_record(folder, comment_file, comment_length);
    start_again(folder, "zemadrs", "\r");
    expect_every_person_indexed_once(folder);
  }
};

// Types the keys one at a time, each after the screen of the key wait before it.
void type_each_key(RunnerProcess& copy, std::string_view keys) {
  while (!keys.empty()) {
    const std::size_t length = keys.front() == '\0' ? 2 : 1;
    copy.type(keys.substr(0, length));
    keys.remove_prefix(length);
    EXPECT_TRUE(copy.next_screen()) << "no key wait after a key";
  }
}

// The book with its complete index, as the address book starts on it.
std::unique_ptr<RunnerProcess> start_on_whole_book(const TempFolder& folder, const Book& book) {
  put_file(folder / address_file, book.addresses);
  put_file(folder / index_file, book.rebuilt_index);
  put_file(folder / comment_file, book.comments);
  auto adrs = std::make_unique<RunnerProcess>(folder.path(), std::vector<std::string>{"zemadrs"});
  EXPECT_TRUE(adrs->screen_with("[F10] FOR HELP"));
  return adrs;
}

TEST(KilledInAdd, TheNextStartIndexesEveryPersonOnce) {
  const Book book = make_book();
  TempFolder folder;
  // The form filled up to its last answer, key by key (the copy shows a screen at every key wait,
  // and no more of them may wait unread than its output pipe holds while the test sleeps).
  const Work add{
      .start =
          [&] {
            auto adrs = start_on_whole_book(folder, book);
            type_each_key(*adrs, f2 + "ANN\rADAMS\r" + std::string(9, '\r'));
            return adrs;
          },
      .keys = "\r\r\r\r",  // the sort code, then the three comment lines
      .finish = "[CR] TO CONTINUE: ",
  };
  const auto longest = longest_run(add, [&] {
    expect_every_person_indexed_once(folder);
    EXPECT_NE(file_bytes(folder / address_file).find(padded("ANN", 10) + padded("ADAMS", 10)),
              std::string::npos);
  });
  ASSERT_FALSE(HasFailure());
  NextStarts next;
  int added = 0;
  const int kills = kill_at_random_moments(add, longest, [&] {
    next.start_after_kill(folder);
    added += file_bytes(folder / address_file).find(padded("ANN", 10) + padded("ADAMS", 10)) !=
             std::string::npos;
  });
  if (HasFailure()) return;
  std::printf(
      "ADD to %d people: %d kills (%d next starts re-indexed, %d found an intent cut short while "
      "written, %d a torn record; %d kept the person), every person indexed once after the next "
      "start\n",
      people, kills, next.repaired, next.half_written, next.torn, added);
}

TEST(KilledInDelete, TheNextStartListsNobodyTwice) {
  const Book book = make_book();
  TempFolder folder;
  // The first person in name order, so that every later entry moves up.
  const std::string first_name_entry = book.rebuilt_index.substr(0, entry_length);
  const std::string first_last_name =
      book.addresses.substr((std::atoi(first_name_entry.c_str()) - 1) * person_length + 10, 10);
  const Work deletion{
      .start =
          [&] {
            auto adrs = start_on_whole_book(folder, book);
            adrs->type(f1 + first_last_name + "\r\r");
            EXPECT_TRUE(adrs->screen_with("[DEL=DELETE]"));
            adrs->type(del);
            EXPECT_TRUE(adrs->screen_with("CONFIRM DELETE: [Y/N] "));
            return adrs;
          },
      .keys = "Y\r",
      .finish = "[F10] FOR HELP",
  };
  const auto longest = longest_run(deletion, [&] { expect_every_person_indexed_once(folder); });
  ASSERT_FALSE(HasFailure());
  NextStarts next;
  const int kills =
      kill_at_random_moments(deletion, longest, [&] { next.start_after_kill(folder); });
  if (HasFailure()) return;
  std::printf(
      "Delete of the first of %d people: %d kills (%d next starts re-indexed, %d found an intent "
      "cut short while written), nobody listed twice after the next start\n",
      people, kills, next.repaired, next.half_written);
}

// --- zemconv importing into the address book.

constexpr int imported_people = 1000;

std::string people_to_import() {
  std::string csv = "first_name,last_name\r\n";
  for (int person = 1; person <= imported_people; ++person) {
    csv += "F" + std::to_string(person) + ",IMP" + std::to_string(person * 7919 % 10007) + "\r\n";
  }
  return csv;
}

// `zemconv import csv in.csv` started in the folder, its output dropped.
pid_t start_import(const TempFolder& folder) {
  const std::string program = built("zemconv").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int nowhere = ::open("/dev/null", O_WRONLY);
    ::dup2(nowhere, STDOUT_FILENO);
    ::dup2(nowhere, STDERR_FILENO);
    if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
    ::execl(program.c_str(), program.c_str(), "import", "csv", "in.csv", nullptr);
    ::_exit(127);
  }
  return pid;
}

int status_of(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

void put_import(const TempFolder& folder, const std::string& csv) {
  for (const char* name : {address_file, index_file, comment_file, "ZEMADRS.JNL"}) {
    std::filesystem::remove(folder / name);
  }
  put_file(folder / "in.csv", csv);
}

TEST(KilledInImport, TheNextStartOfTheAddressBookIndexesEveryoneImported) {
  const std::string csv = people_to_import();
  TempFolder folder;
  std::chrono::microseconds longest{0};
  for (int run = 0; run < timed_runs; ++run) {
    put_import(folder, csv);
    const auto started = steady_clock::now();
    ASSERT_EQ(status_of(start_import(folder)), 0);
    longest = std::max(longest, std::chrono::duration_cast<std::chrono::microseconds>(
                                    steady_clock::now() - started));
    expect_every_person_indexed_once(folder);
    ASSERT_EQ(file_bytes(folder / index_file).size(), imported_people * entry_length);
  }
  std::mt19937 random(1991);
  std::uniform_int_distribution<long> delay(0, longest.count() * 5 / 4);
  const auto loop_end = steady_clock::now() + loop_budget();
  int kills = 0;
  NextStarts next;
  for (; kills < kills_per_loop() && steady_clock::now() < loop_end && !HasFailure(); ++kills) {
    put_import(folder, csv);
    const pid_t import = start_import(folder);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(import, SIGKILL);
    status_of(import);
    next.start_after_kill(folder);
  }
  if (HasFailure()) return;
  std::printf(
      "Import of %d people: %d kills (%d next starts of the address book re-indexed, %d found an "
      "intent cut short while written, %d a torn record), everyone stored indexed once after it\n",
      imported_people, kills, next.repaired, next.half_written, next.torn);
}

TEST(SignalledInReindex, EndsWithTheFilesAsTheyWereAndTheNextStartShowsTheMenu) {
  const Book book = make_book();
  for (int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(signal_number));
    TempFolder folder;
    put_book(folder, book);
    RunnerProcess adrs(folder.path(), {"zemadrs", "--hold-at", "RE-INDEXING FILE"});
    ASSERT_TRUE(adrs.screen_with("[F10] FOR HELP"));
    const auto before = folder_contents(folder.path());
    adrs.type(f8);
    const std::optional<ShownScreen> held = adrs.next_screen();
    ASSERT_TRUE(held && held->held) << "the re-index was not held at its first progress mark";
    EXPECT_FALSE(held->contains("[CR] TO CONTINUE"));
    adrs.send_signal(signal_number);
    EXPECT_EQ(adrs.wait_for_end(), 128 + signal_number);
    EXPECT_EQ(adrs.error_output(), "");
    EXPECT_TRUE(folder_contents(folder.path()) == before) << "a file changed";
    expect_next_start_shows_main_menu(folder);
  }
}

std::string many_tasks(int count) {
  std::string tasks;
  for (int task = 1; task <= count; ++task)
    tasks += task_record(initials_of(task), text_of(task), "031591", false);
  return tasks;
}

// A printer (or a print command) that has stopped taking bytes must not hold the program in its
// write: SIGTERM and SIGHUP (as when the terminal is closed) end it at the interrupted write, and
// what was held back for the printer is dropped, so the files are not left locked against the next
// start. (A printer that takes bytes again lets the program end too: terminals_test.cpp.)
TEST(SignalledInReport, EndsEvenWhenThePrinterHasStoppedTakingBytes) {
  TempFolder folder;
  TempFolder outside;
  put_file(folder / task_file, many_tasks(5000));
  PrinterPipe printer(outside / "printer");
  RunnerProcess pad(folder.path(), {"zemjot"}, {printer.setting()});
  ASSERT_TRUE(pad.screen_with("[ESC] FOR CALENDAR"));
  pad.type("P1\r\r");  // PRINT, the scratch pad, every sort code
  const auto deadline = steady_clock::now() + 5s;
  while (printer.waiting() < 60000 && steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  ASSERT_GE(printer.waiting(), 60000) << "the report did not fill the printer's pipe";
  pad.send_signal(SIGTERM);
  EXPECT_EQ(pad.wait_for_end(3s), 128 + SIGTERM);
}

// True once the process waits in an open() that has not returned.
bool blocked_in_open(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = steady_clock::now() + timeout;
  const std::string proc_file = "/proc/" + std::to_string(pid) + "/syscall";
  while (steady_clock::now() < deadline) {
    std::ifstream call(proc_file);
    long number = -1;
    if (call >> number && number == SYS_openat) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// A printer that is a named pipe nobody reads holds the program in its open: a signal then ends it
// with 128 plus its number and the ending's line on standard error, the files unchanged.
TEST(SignalledInReport, EndsWhileThePrinterOpenWaitsForAReader) {
  for (int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(signal_number));
    TempFolder folder;
    TempFolder outside;
    put_file(folder / task_file, many_tasks(3));
    const auto printer = outside / "printer";
    ASSERT_EQ(::mkfifo(printer.c_str(), 0600), 0);
    RunnerProcess pad(folder.path(), {"zemjot"}, {"ZEM_PRINTER=" + printer.string()});
    ASSERT_TRUE(pad.screen_with("[ESC] FOR CALENDAR"));
    const auto before = folder_contents(folder.path());
    pad.type("P1\r\r");
    ASSERT_TRUE(blocked_in_open(pad.pid(), 5s)) << "the printer open did not wait";
    pad.send_signal(signal_number);
    EXPECT_EQ(pad.wait_for_end(3s), 128 + signal_number);
    EXPECT_TRUE(pad.error_output().starts_with("Device fault in module ZEMJOT   at address "))
        << pad.error_output();
    EXPECT_TRUE(folder_contents(folder.path()) == before) << "a file changed";
  }
}

// --- Two copies on the same files.

// A program started while another holds one of its files ends at once with "Permission denied",
// names that file, and leaves the folder as it was.
template <typename Contents>
void expect_refused(const TempFolder& folder, const char* program, const char* module,
                    const std::string& held_file, const Contents& before) {
  SCOPED_TRACE(program);
  RunnerProcess second(folder.path(), {program});
  EXPECT_EQ(second.wait_for_end(), 1);
  const std::string errors = second.error_output();
  EXPECT_TRUE(errors.starts_with(std::string("Permission denied in module ") + module)) << errors;
  EXPECT_TRUE(errors.ends_with("\nThe file " + held_file +
                               " is in use by another program in this folder; end that program "
                               "first.\n"))
      << errors;
  EXPECT_TRUE(folder_contents(folder.path()) == before) << "the second program wrote";
}

TEST(TwoCopies, ASecondCopyEndsAtOnceAndWritesNothingWhileTheTwoProgramsRunSideBySide) {
  TempFolder folder;
  const std::string tasks = task_record("JS", "ORDER PAPER", "031591", false) +
                            task_record("MK", "BOOK THE ROOM", "031891", false);
  put_file(folder / task_file, tasks);
  put_file(folder / address_file,
           person_record("ANNA", "WEBER", "S1") + person_record("CARL", "ADLER", "S1"));
  put_file(folder / index_file, index_entry(1));
  put_file(folder / comment_file, std::string(2 * comment_length, ' '));

  RunnerProcess pad(folder.path(), {"zemjot"});
  RunnerProcess adrs(folder.path(), {"zemadrs"});
  ASSERT_TRUE(pad.screen_with("[ESC] FOR CALENDAR")) << pad.error_output();
  ASSERT_TRUE(adrs.screen_with("[F10] FOR HELP")) << adrs.error_output();
  const auto before = folder_contents(folder.path());

  struct Copy {
    const char* program;
    const char* module;
    const char* held_file;
  } copies[] = {{"zemjot", "ZEMJOT", task_file}, {"zemadrs", "ZEMADRS", address_file}};
  for (const auto& [program, module, held_file] : copies) {
    expect_refused(folder, program, module, held_file, before);
  }

  // The first copies carry on: a task added, the index rebuilt, then each leaves to the calendar.
  pad.type("AJS\rCALL THE PRINTER MAN\r031591\r\x1b");
  adrs.type(f8 + "\r\r");
  EXPECT_EQ(pad.wait_for_end(), 0) << pad.error_output();
  EXPECT_EQ(adrs.wait_for_end(), 0) << adrs.error_output();
  for (const RunnerProcess* copy : {&pad, &adrs}) {
    ASSERT_EQ(copy->notices().size(), 1u);
    EXPECT_TRUE(copy->notices()[0].starts_with("== hand-over to ")) << copy->notices()[0];
  }
  const std::string tasks_after = file_bytes(folder / task_file);
  EXPECT_EQ(tasks_after.substr(0, tasks.size()), tasks);
  EXPECT_EQ(tasks_after.substr(tasks.size(), 86),
            padded("JS", 10) + padded("CALL THE PRINTER MAN", 70) + "031591");
  EXPECT_EQ(file_bytes(folder / index_file), index_entry(2) + index_entry(1));
}

TEST(TwoCopies, TheYearsEventsFileIsRefusedToASecondCalendarAndToTheScratchPad) {
  TempFolder folder;
  std::string lunch = "03051230LUNCH WITH KH";
  lunch.resize(desk::event_record_length, ' ');
  put_file(folder / "ZEMEVT91.FIL", lunch);
  put_file(folder / task_file, task_record("JS", "ORDER PAPER", "030591", false));

  RunnerProcess calendar(folder.path(), {"zem"});
  ASSERT_TRUE(calendar.screen_with("LUNCH WITH KH")) << calendar.error_output();
  const auto before = folder_contents(folder.path());
  const std::pair<const char*, const char*> programs[] = {{"zem", "ZEM"}, {"zemjot", "ZEMJOT"}};
  for (const auto& [program, module] : programs) {
    expect_refused(folder, program, module, "ZEMEVT91.FIL", before);
  }

  // The first calendar carries on: an appointment added on today's page, then it ends.
  calendar.type("\rN0900\rDENTIST\r\r\x1b\x1b");
  EXPECT_EQ(calendar.wait_for_end(), 0) << calendar.error_output();
  std::string dentist = "03050900DENTIST";
  dentist.resize(desk::event_record_length, ' ');
  EXPECT_EQ(file_bytes(folder / "ZEMEVT91.FIL"), lunch + dentist);

  // The scratch pad holding its files keeps a calendar from starting: the task file, read first.
  RunnerProcess pad(folder.path(), {"zemjot"});
  ASSERT_TRUE(pad.screen_with("[ESC] FOR CALENDAR")) << pad.error_output();
  expect_refused(folder, "zem", "ZEM", task_file, folder_contents(folder.path()));
}

}  // namespace
}  // namespace zem::e2e
