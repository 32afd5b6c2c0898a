// The damaged-files fuzz case: splitting the input, writing the files, and one watched run of the
// program on them in a directory that the process keeps for all its cases.
#include "fuzz/fuzz_case.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/fault_injection.h"
#include "console/testing/session.h"
#include "tests/robustness/file_watch.h"
#include "tests/robustness/record_rules.h"
#include "tests/robustness/typed_numbers.h"

namespace zem::fuzz {
namespace {

// Record numbers to type, picked by the second input byte modulo 16; an input too short to have
// one gets "1".
constexpr std::array<const char*, 16> numbers = {"1",   "2",    "3",   "0",   "-1", "5", "17", "18",
                                                 "100", "9999", "2.5", "&H3", "4",  "6", "7",  "8"};
// The element of a script that stands for the case's record number and Enter.
constexpr std::string_view number_mark = "<n>";

// Prints the screen as it stood, then aborts, which is what makes the fuzzer keep the input.
[[noreturn]] void fault(const std::string& what) {
  std::fprintf(stderr, "fault: %s\nscreen:\n%s", what.c_str(),
               console::testing::dump(console::screen()).c_str());
  std::abort();
}

// Checks the cursor and the files at every key wait of the script.
class WatchedTerminal : public console::testing::HeadlessTerminal {
 public:
  WatchedTerminal(const console::testing::Keys& keys, robustness::FileWatch& watch,
                  robustness::TypedNumbers& typed)
      : HeadlessTerminal(keys), watch_(watch), typed_(typed) {}

  // The checks come before the key is fetched, so they see the state that the previous key left
  // behind. A cursor out of range is only noted, and the run goes on to its end.
  std::string wait_key() override {
    const console::Screen& screen = console::screen();
    if (screen.cursor_row() < 1 || screen.cursor_row() > 25 || screen.cursor_column() < 1 ||
        screen.cursor_column() > 81) {
      watch_.note("the cursor stood outside the screen");
    }
    watch_.at_key_wait();
    std::string key = HeadlessTerminal::wait_key();
    // Recorded as the program receives it, so that the rules for the records can take account of
    // what was typed.
    typed_.add_key(key);
    return key;
  }

 private:
  robustness::FileWatch& watch_;
  robustness::TypedNumbers& typed_;
};

// Replaces only elements that are exactly the mark; each becomes the number and Enter in a single
// element.
console::testing::Keys with_number(const console::testing::Keys& script, const std::string& n) {
  console::testing::Keys keys;
  for (const std::string& element : script) {
    keys.push_back(element == number_mark ? n + "\r" : element);
  }
  return keys;
}

// Built at the first case and kept for the life of the process, so later cases share its
// directory.
const robustness::World& world() {
  static const robustness::World the_world;
  return the_world;
}

}  // namespace

// Layout of the input: one byte for the script, one for the number, then the files. Each file but
// the last has its length in two bytes before it, and the last takes whatever remains.
FuzzCase split_input(const std::uint8_t* data, std::size_t size, std::size_t file_count) {
  FuzzCase fuzz_case;
  std::size_t at = 0;
  if (size > at) fuzz_case.script = data[at++];
  fuzz_case.number = numbers[size > at ? data[at++] % numbers.size() : 0];
  for (std::size_t f = 0; f < file_count; ++f) {
    const bool last = f + 1 == file_count;
    std::size_t length = size - at;
    if (!last) {
      // With no room for a length, this file and those after it are absent, which differs from
      // being present and empty.
      if (size - at < 2) break;
      // The low byte comes first: 5 and 1 mean 5 + 256 = 261 bytes, cut to what is left if the
      // input is shorter.
      length = std::min<std::size_t>(data[at] | data[at + 1] << 8, size - at - 2);
      at += 2;
    }
    fuzz_case.files.emplace_back(reinterpret_cast<const char*>(data + at), length);
    at += length;
  }
  // Must come before files is padded to file_count, or the missing files would count as present.
  fuzz_case.present.assign(fuzz_case.files.size(), true);
  fuzz_case.files.resize(file_count);
  fuzz_case.present.resize(file_count, false);
  return fuzz_case;
}

void run_case(robustness::Program program, const FuzzCase& fuzz_case,
              const std::vector<console::testing::Keys>& scripts) {
  const robustness::World& place = world();
  // Files left by the previous case would otherwise stand in for those this case lacks.
  place.clear_files();
  const std::vector<robustness::DataFile> files = robustness::data_files(program, place.date());
  for (std::size_t f = 0; f < files.size(); ++f) {
    if (fuzz_case.present[f]) place.session().put_file(files[f].name, fuzz_case.files[f]);
  }
  robustness::FileWatch watch(place.dir(), files);
  robustness::TypedNumbers typed;
  robustness::JotRules jot_rules(typed, "03-05-1991");
  robustness::AdrsRules adrs_rules;
  robustness::ZemRules zem_rules(place.date().year);
  watch.set_rules(
      program == robustness::Program::jot    ? static_cast<robustness::RecordRules*>(&jot_rules)
      : program == robustness::Program::adrs ? static_cast<robustness::RecordRules*>(&adrs_rules)
                                             : &zem_rules);
  watch.start_session();
  // Lets the watch look at the files before each reported system call; it returns 0 whatever the
  // call or target.
  const console::ScopedFaultHook hook([&watch](console::SystemCall call, std::string_view target) {
    watch.before_call(call, target);
    return 0;
  });
  WatchedTerminal terminal(
      with_number(scripts[fuzz_case.script % scripts.size()], fuzz_case.number), watch, typed);
  robustness::RunOutcome outcome;
  try {
    outcome = place.run(program, terminal);
  } catch (const std::exception& thrown) {
    fault(std::string("the run threw ") + thrown.what());
  }
  watch.end_run();
  // A stop by break is an accepted ending; any other nonzero status is a fault, even on damaged
  // files.
  if (outcome.status != 0 && outcome.error_line != "*Break*") {
    fault("the run ended through the error ending: " + outcome.error_line);
  }
  // Read only after end_run, so that what the watch finds at the end counts too; the first
  // violation is reported.
  if (!watch.violations().empty()) fault(watch.violations().front());
}

}  // namespace zem::fuzz
