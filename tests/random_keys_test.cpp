// Short fixed-seed random-key sessions of both programs from every start state, and the checks
// that make them worth running: the file watch flags writes outside the record rules, and the
// numbers it takes as named include whatever the line entry made of the keys.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/keys.h"
#include "console/line_entry.h"
#include "console/record_file.h"
#include "console/testing/session.h"
#include "desk_files/address_files.h"
#include "desk_files/done_file.h"
#include "desk_files/events.h"
#include "desk_files/task_file.h"
#include "tests/robustness/file_watch.h"
#include "tests/robustness/random_session.h"
#include "tests/robustness/record_rules.h"
#include "tests/robustness/typed_numbers.h"

namespace zem::robustness {
namespace {

// The least number of keys a session must send. sessions_of puts it in the plan and checks it with
// EXPECT_GE, since an answer of several keys can carry a session past it.
constexpr std::uint64_t keys_per_session = 4000;

// Puts a newline after each line, the last one too. An empty list gives "", in which no expected
// fault can be found, so a watch that stayed silent fails its row in the last check.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Runs one session from each start state and adds up the figures, so the tests judge coverage over
// all start states together, while violations and the key count are checked session by session.
// EXPECT rather than ASSERT lets the remaining start states run after a failure.
SessionFigures sessions_of(Program program) {
  SessionFigures all;
  // Seeds go up from 7 in the order of all_start_states, so a run can be repeated. A start state
  // put in front of others shifts the seeds of those behind it.
  std::uint64_t seed = 7;
  for (const StartState start : all_start_states) {
    SessionPlan plan;
    plan.program = program;
    plan.start = start;
    plan.seed = seed++;
    plan.keys = keys_per_session;
    plan.longest_run = 1500;
    const SessionFigures figures = run_random_session(plan);
    EXPECT_TRUE(figures.violations.empty()) << joined(figures.violations);
    EXPECT_GE(figures.keys, keys_per_session) << start_state_name(start);
    all.add(figures);
  }
  return all;
}

// The context's enum value is its index in the figures, the same numbering context_name uses.
std::uint64_t answers_at(const SessionFigures& figures, Context context) {
  return figures.answers[static_cast<std::size_t>(context)];
}

TEST(RandomKeys, ScratchPadSessionsKeepTheRecordRules) {
  const SessionFigures figures = sessions_of(Program::jot);
  // The sessions got everywhere: every kind of prompt, added, edited, erased and moved tasks.
  for (Context context :
       {Context::menu, Context::sort_code, Context::record_number, Context::form_field,
        Context::question, Context::choice, Context::go_on}) {
    EXPECT_GT(answers_at(figures, context), 0u) << context_name(context);
  }
  // The bounds are on the sum of all sessions, so one start state may add few writes or none as
  // long as the others make up for it.
  EXPECT_GT(figures.writes[0], 100u) << "task records";
  EXPECT_GT(figures.writes[2], 0u) << "done records";
  EXPECT_GT(figures.hand_overs, 0u);
}

TEST(RandomKeys, AddressBookSessionsKeepTheRecordRules) {
  const SessionFigures figures = sessions_of(Program::adrs);
  for (Context context :
       {Context::main_menu, Context::record_card, Context::sort_code, Context::last_name,
        Context::record_number, Context::form_field, Context::comment_line, Context::question,
        Context::go_on, Context::any_key}) {
    EXPECT_GT(answers_at(figures, context), 0u) << context_name(context);
  }
  EXPECT_GT(figures.writes[0], 20u) << "address records";
  EXPECT_GT(figures.writes[1], 0u) << "index entries moved by deletes";
  EXPECT_GT(figures.writes[2], 20u) << "comment records";
  EXPECT_GT(figures.hand_overs, 0u);
}

TEST(RandomKeys, CalendarSessionsKeepTheRecordRules) {
  const SessionFigures figures = sessions_of(Program::zem);
  for (Context context : {Context::month, Context::day_page, Context::form_field,
                          Context::record_number, Context::question, Context::any_key}) {
    EXPECT_GT(answers_at(figures, context), 0u) << context_name(context);
  }
  EXPECT_GT(figures.writes[0], 20u) << "event records";
  // An exact figure, unlike the lower bounds around it: the calendar reads this file and the next,
  // so a single record write over all sessions is a failure.
  EXPECT_EQ(figures.writes[1], 0u) << "task records";
  EXPECT_EQ(figures.writes[2], 0u) << "address records";
  EXPECT_GT(figures.hand_overs, 0u);
}

// A program body stands in for a faulty program: it writes through the layer as the programs do,
// and the watch with the program's rules must object.
struct FaultyWrite {
  const char* name;
  Program program;
  std::function<void()> body;
  // Searched for in all violations joined together, so a row passes even if the same write breaks
  // further rules.
  const char* fault;  // a part of the violation expected
};

void write_task(std::int64_t record, std::string_view bytes) {
  console::open_record_file("ZEM-TODO.FIL", 3, desk::task_record_length);
  console::declare_fields(3, {desk::task_record_length});
  console::set_field(3, 0, bytes);
  console::write_record(3, record);
}

void write_index(std::int64_t position, std::string_view entry) {
  console::open_record_file("ZEMSORT.FIL", 2, desk::index_entry_length);
  console::declare_fields(2, {desk::index_entry_length});
  console::set_field(2, 0, entry);
  console::write_record(2, position);
}

void write_event(std::int64_t record, std::string_view bytes) {
  console::open_record_file("ZEMEVT91.FIL", 1, 35);
  console::declare_fields(1, {35});
  console::set_field(1, 0, bytes);
  console::write_record(1, record);
}

// Runs the row's body as a program over the few-records start state and returns what the watch
// noted. The keys are not typed into the program: they feed TypedNumbers alone, which tells the
// scratch pad's rules which record numbers have been named.
std::vector<std::string> faults_of(const FaultyWrite& row, const console::testing::Keys& keys) {
  World world;
  put_start_state(world, row.program, StartState::few_records);
  FileWatch watch(world.dir(), data_files(row.program, world.date()));
  TypedNumbers typed;
  for (const std::string& key : keys) typed.add_key(key);
  JotRules jot_rules(typed, "03-05-1991");
  AdrsRules adrs_rules;
  ZemRules zem_rules(world.date().year);
  // All three rule sets live to the end of the function, since the watch keeps a plain pointer to
  // the one chosen.
  RecordRules* rules = &zem_rules;
  if (row.program == Program::jot) rules = &jot_rules;
  if (row.program == Program::adrs) rules = &adrs_rules;
  watch.set_rules(rules);
  // Comes after the start state is on disk and the rules are set: it takes the files' contents as
  // the starting point and passes the start of the run on to the rules.
  watch.start_session();
  // Runs before each system call, when the one before it has had its effect on disk. Returning 0
  // lets the call go ahead, as the faulty write has to reach the file to be seen.
  const console::ScopedFaultHook hook([&watch](console::SystemCall call, std::string_view target) {
    watch.before_call(call, target);
    return 0;
  });
  console::testing::HeadlessTerminal terminal;
  world.run("ZEMTEST", row.body, terminal);
  // Settles the body's last write if no later system call has done so.
  watch.end_run();
  return watch.violations();
}

TEST(RandomKeys, WatchObjectsToWritesOutsideTheRules) {
  const std::string task(desk::task_record_length, 'T');
  const std::vector<FaultyWrite> rows = {
      {"record past the end", Program::jot, [&] { write_task(8, task); }, "highest allowed was 7"},
      {"record no key named", Program::jot, [&] { write_task(2, task); }, "no key named it"},
      {"events file written", Program::jot,
       [] {
         console::open_record_file("ZEMEVT91.FIL", 2, desk::event_record_length);
         console::write_record(2, 1);
       },
       "only opens it"},
      {"done record of an unmarked task", Program::jot,
       [] {
         console::open_record_file("ZEMDON91.FIL", 1, desk::done_record_length);
         console::declare_fields(1, {80, 10, 2});
         console::set_field(1, 0, "JS        ORDER PAPER");
         console::set_field(1, 1, "03-05-1991");
         console::set_field(1, 2, "");
         console::write_record(1, 1);
       },
       "no task record marked as completed"},
      {"index entry out of place", Program::adrs, [] { write_index(2, " 6"); },
       "neither the next one nor empty"},
      {"comment record of nobody", Program::adrs,
       [] {
         console::open_record_file("ZEMCOMMT.FIL", 1, desk::comment_record_length);
         console::declare_fields(1, {desk::comment_record_length});
         console::set_field(1, 0, "");
         console::write_record(1, 7);
       },
       "neither indexed nor just saved"},
      {"appointment past the first free record", Program::zem,
       [] { write_event(6, "03061000NEW"); }, "the first free record was record 3"},
      {"appointment of no real date", Program::zem, [] { write_event(3, "02301000NEW"); },
       "no appointment of 1991"},
      {"task file written by the calendar", Program::zem, [&] { write_task(1, task); },
       "the calendar only reads it"},
  };
  for (const FaultyWrite& row : rows) {
    EXPECT_NE(joined(faults_of(row, {})).find(row.fault), std::string::npos) << row.name;
  }
  // The same task write is allowed once the keys have named its record.
  EXPECT_TRUE(faults_of(rows[1], {"E", "\r", "2", "\r"}).empty());
}

// The editing alone, as the named numbers replay it, gives what the line entry on the screen
// returns for the same keys: random lines of characters and editing keys, each ended by Enter.
class LineModel : public console::testing::LayerFixture {};

TEST_F(LineModel, MatchesTheLineEntry) {
  namespace key = console::key;
  // Enter is left out of the pool, so that a line ends only at the one typed after it and
  // edited_line can be given the same keys without it.
  const std::vector<std::string> pool = {"1",
                                         "2",
                                         "A",
                                         " ",
                                         ",",
                                         "\"",
                                         "&",
                                         "\x08",
                                         "\x09",
                                         "\x1b",
                                         "\x05",
                                         "\x0b",
                                         "\x0e",
                                         "\x02",
                                         "\x06",
                                         "\x12",
                                         "\x15",
                                         "\x0a",
                                         std::string(key::left),
                                         std::string(key::right),
                                         std::string(key::home),
                                         std::string(key::end),
                                         std::string(key::del),
                                         std::string(key::ins),
                                         std::string(key::ctrl_left),
                                         std::string(key::ctrl_right),
                                         std::string(key::ctrl_end)};
  std::mt19937 random(11);
  for (int line = 0; line < 500; ++line) {
    console::testing::Keys keys;
    // Zero is in the range, so lines ended at once by Enter are compared too.
    const int length = std::uniform_int_distribution<int>(0, 30)(random);
    for (int k = 0; k < length; ++k) {
      keys.push_back(pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)]);
    }
    type(keys);
    type({"\r"});
    // ASSERT ends the test at the first difference; with the fixed seed the line number is enough
    // to find the keys again.
    ASSERT_EQ(console::input_line(""), edited_line(keys, 0)) << "line " << line;
  }
}

}  // namespace
}  // namespace zem::robustness
