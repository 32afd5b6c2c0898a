// The random-key driver: a terminal that checks the screen and the files at every key wait and
// tops its script up from the key source, the runs of one session, and the watchdog that turns a
// run which never reaches a key wait into a clear failure.
#include "tests/robustness/random_session.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "console/console.h"
#include "console/error.h"
#include "console/fault_injection.h"
#include "console/testing/session.h"
#include "tests/robustness/file_watch.h"
#include "tests/robustness/record_rules.h"
#include "tests/robustness/typed_numbers.h"

namespace zem::robustness {
namespace {

// Work a program may do between two key waits before it counts as hanging: system calls of the
// record files, and frames shown (progress marks of a long re-index are frames).
constexpr std::uint64_t most_calls_between_keys = 20'000'000;
constexpr int most_frames_between_keys = 1'000'000;
constexpr std::size_t keys_kept_for_reports = 40;
// The watchdog compares its counter once per interval, so a hang is reported between one and two
// intervals after the last key: a key asked just after a check is seen as progress at the next
// one, and the abort comes about 240 seconds after it.
constexpr auto longest_silence = std::chrono::seconds(120);

// A two-byte key with a leading zero byte shows its second byte in hex, so a zero followed by 'H'
// gives <x48>. Other keys are judged by their first byte alone.
std::string key_text(const std::string& key) {
  if (key.size() == 2 && key[0] == '\0') {
    char text[12];
    std::snprintf(text, sizeof text, "<x%02X>", static_cast<unsigned char>(key[1]));
    return text;
  }
  const auto ch = static_cast<unsigned char>(key[0]);
  if (ch == '\r') return "<CR>";
  if (ch == 27) return "<Esc>";
  // Adding 64 turns a control code into its letter: 3 becomes "^C" and 0 becomes "^@". Enter and
  // Esc have to be caught above, or they would come out as "^M" and "^[".
  if (ch < 32) return "^" + std::string(1, static_cast<char>(ch + 64));
  if (ch >= 127) {
    char text[8];
    std::snprintf(text, sizeof text, "<%02X>", ch);
    return text;
  }
  return key;
}

// Aborts the process with the session's name when no key has been asked for a long time: a
// program caught in a loop that neither shows frames nor touches its files.
class Watchdog {
 public:
  // The thread starts in the constructor's body, when the mutex, counter and flag that watch()
  // uses are already constructed.
  explicit Watchdog(std::string session) : session_(std::move(session)) {
    thread_ = std::thread([this] { watch(); });
  }
  ~Watchdog() {
    {
      // The flag is set under the mutex so that the change can't fall between the waiting thread's
      // test of done_ and its going to sleep. A wake-up lost there would hold up join() until the
      // interval ran out.
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Relaxed order is enough, since the watching thread only compares the counter with its earlier
  // value and reads no other data through it.
  void key_asked() { progress_.fetch_add(1, std::memory_order_relaxed); }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    std::uint64_t seen = progress_.load();
    // wait_for gives up the mutex while it sleeps and returns false only when the interval passed
    // with done_ still false, so the body runs once per silent interval and the loop ends when the
    // destructor sets the flag.
    while (!wake_.wait_for(lock, longest_silence, [this] { return done_; })) {
      const std::uint64_t now = progress_.load();
      if (now == seen) {
        std::fprintf(stderr, "%s: no key wait for %lld seconds after key %llu\n", session_.c_str(),
                     static_cast<long long>(longest_silence.count()),
                     static_cast<unsigned long long>(now));
        // The stuck code runs on another thread, where an exception thrown here could not reach
        // it, so the whole process has to end.
        std::abort();
      }
      seen = now;
    }
  }

  std::string session_;
  std::atomic<std::uint64_t> progress_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

// The terminal of one run: checks the cursor and the files at each key wait, then gives the next
// key of an answer the key source chose for the screen, until the run's keys are used up.
class CheckingTerminal : public console::testing::HeadlessTerminal {
 public:
  // The references must outlive the terminal. Each run gets a new terminal with its own budget of
  // keys, while the source, the watch and the figures carry on through the session.
  CheckingTerminal(KeySource& source, FileWatch& watch, TypedNumbers& typed,
                   SessionFigures& figures, Watchdog& watchdog, std::uint64_t keys)
      : source_(source),
        watch_(watch),
        typed_(typed),
        figures_(figures),
        watchdog_(watchdog),
        keys_(keys) {}

  std::string wait_key() override {
    watchdog_.key_asked();
    frames_since_key_ = 0;
    check_cursor(console::screen().cursor_row(), console::screen().cursor_column(), 81);
    // The files are checked before the violations are read below, so a fault found at this wait
    // already stops the script from being topped up.
    watch_.at_key_wait();
    // A new answer is chosen only when the last one is used up, so it fits the screen now shown.
    // The budget is tested between answers, not within one: with a budget of 50 and 49 keys
    // delivered, an answer of five keys brings the run to 54.
    if (keys_left() == 0 && delivered_ < keys_ && watch_.violations().empty()) {
      add_keys(source_.next(console::screen()));
      ++figures_.answers[static_cast<std::size_t>(source_.last_context())];
    }
    std::string key = HeadlessTerminal::wait_key();
    // Counting and recording come after the base class has returned a key, so a wait that ends in
    // an exception adds nothing to the figures or the report.
    ++delivered_;
    typed_.add_key(key);
    recent_.push_back(key);
    if (recent_.size() > keys_kept_for_reports) recent_.pop_front();
    return key;
  }

  void show(const console::Frame& frame) override {
    HeadlessTerminal::show(frame);
    check_cursor(frame.cursor_row, frame.cursor_column, 80);
    // wait_key() sets the count back to zero, so only frames since the last key wait add up. The
    // note has to come before the throw: it is what records the fault and stops the session's
    // loop.
    if (++frames_since_key_ > most_frames_between_keys) {
      watch_.note("no key wait after " + std::to_string(most_frames_between_keys) + " frames");
      throw console::ProgramEnd{0};
    }
  }

  std::uint64_t delivered() const { return delivered_; }
  std::string recent_keys() const {
    std::string text;
    for (const std::string& key : recent_) text += key_text(key);
    return text;
  }

 private:
  void check_cursor(int row, int column, int last_column) {
    if (row >= 1 && row <= console::Screen::rows && column >= 1 && column <= last_column) return;
    watch_.note("the cursor stood at row " + std::to_string(row) + ", column " +
                std::to_string(column));
  }

  KeySource& source_;
  FileWatch& watch_;
  TypedNumbers& typed_;
  SessionFigures& figures_;
  Watchdog& watchdog_;
  std::uint64_t keys_;
  std::uint64_t delivered_ = 0;
  int frames_since_key_ = 0;
  std::deque<std::string> recent_;
};

std::unique_ptr<RecordRules> rules_for(Program program, const TypedNumbers& typed,
                                       const World& world) {
  if (program == Program::adrs) return std::make_unique<AdrsRules>();
  if (program == Program::zem) return std::make_unique<ZemRules>(world.date().year);
  char date[16];
  // Month comes first and the numbers are zero-padded, so 3 July 2026 gives "07-03-2026". JotRules
  // compares this text byte for byte with the date in a done record.
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", world.date().month, world.date().day,
                world.date().year);
  return std::make_unique<JotRules>(typed, date);
}

std::string session_name(const SessionPlan& plan) {
  return std::string(program_name(plan.program)) + " from " + start_state_name(plan.start) +
         ", seed " + std::to_string(plan.seed);
}

}  // namespace

void SessionFigures::add(const SessionFigures& other) {
  keys += other.keys;
  runs += other.runs;
  hand_overs += other.hand_overs;
  break_endings += other.break_endings;
  for (std::size_t i = 0; i < writes.size(); ++i) writes[i] += other.writes[i];
  for (std::size_t i = 0; i < answers.size(); ++i) answers[i] += other.answers[i];
  violations.insert(violations.end(), other.violations.begin(), other.violations.end());
}

// One world serves all runs, so each starts on the files the last one left. The locals are
// destroyed in reverse order, which matters for the hook: it captures the watch by reference and
// must go first.
SessionFigures run_random_session(const SessionPlan& plan) {
  SessionFigures figures;
  World world;
  put_start_state(world, plan.program, plan.start);
  FileWatch watch(world.dir(), data_files(plan.program, world.date()));
  TypedNumbers typed;
  const std::unique_ptr<RecordRules> rules = rules_for(plan.program, typed, world);
  watch.set_rules(rules.get());
  watch.start_session();
  KeySource source(plan.program, plan.seed, watch);
  // Run lengths have a generator of their own, so drawing one does not shift the sequence of the
  // key source. Seed 1 gives 7936 here.
  std::mt19937_64 run_lengths(plan.seed * 7919 + 17);
  Watchdog watchdog(session_name(plan));
  const console::ScopedFaultHook hook([&watch](console::SystemCall call, std::string_view target) {
    watch.before_call(call, target);
    if (watch.calls_since_key_wait() > most_calls_between_keys) {
      watch.note("no key wait after " + std::to_string(most_calls_between_keys) + " system calls");
      throw console::ProgramEnd{0};
    }
    return 0;
  });

  while (figures.keys < plan.keys && watch.violations().empty()) {
    // The loop's condition keeps the subtraction from wrapping below zero, even after a run that
    // overshot its budget. The distribution needs longest_run to be at least 50. With 1000 keys
    // left, a draw of 1800 is cut to 1000.
    const std::uint64_t keys = std::min<std::uint64_t>(
        plan.keys - figures.keys,
        std::uniform_int_distribution<std::uint64_t>(50, plan.longest_run)(run_lengths));
    typed.clear();
    watch.start_run();
    std::filesystem::remove(world.dir() / "LPT1.PRN");
    CheckingTerminal terminal(source, watch, typed, figures, watchdog, keys);
    RunOutcome outcome;
    try {
      outcome = world.run(plan.program, terminal);
    } catch (const std::exception& thrown) {
      watch.note(std::string("the run threw ") + thrown.what());
    }
    watch.end_run();
    figures.keys += terminal.delivered();
    ++figures.runs;
    if (outcome.handed_over) ++figures.hand_overs;
    // The break ending is tested before the status, so it is counted as a normal end whatever
    // status comes with it.
    if (outcome.error_line == "*Break*") {
      ++figures.break_endings;
    } else if (outcome.status != 0) {
      watch.note("the run ended through the error ending: " + outcome.error_line);
    } else if (terminal.delivered() == 0) {
      watch.note("the run ended before its first key wait");
    }
    // The loop stops after the first run with a violation, so this report is made at most once per
    // session.
    if (!watch.violations().empty()) {
      const std::string place = session_name(plan) + ", run " + std::to_string(figures.runs) +
                                ", key " + std::to_string(terminal.delivered()) + " of the run";
      for (const std::string& violation : watch.violations()) {
        figures.violations.push_back(place + ": " + violation);
      }
      figures.violations.push_back("last keys: " + terminal.recent_keys() + "\nscreen:\n" +
                                   console::testing::dump(console::screen()));
    }
  }
  for (std::size_t i = 0; i < figures.writes.size(); ++i) figures.writes[i] = watch.file(i).writes;
  return figures;
}

}  // namespace zem::robustness
