// Re-indexing (F8, and after every addition): the screen with its progress marks, the order of
// the new index, and how the new index takes the place of the old one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "adrs/adrs_testing.h"
#include "console/error.h"
#include "console/fault_injection.h"
#include "console/keys.h"
#include "console/record_file.h"
#include "desk_files/address_files.h"

namespace adrs {
namespace {

using console::testing::colour;
using console::testing::Keys;
using console::testing::RunResult;
using console::testing::Session;
using testing::empty_index_entry;
using testing::index_entry;
using testing::PersonFixture;
using testing::put_book;
using testing::run_adrs;

PersonFixture person(std::string_view first, std::string_view last) {
  PersonFixture fixture;
  fixture.first_name = first;
  fixture.last_name = last;
  fixture.sort_code = "";
  return fixture;
}

std::string addresses_of(const std::vector<PersonFixture>& people) {
  std::string bytes;
  for (const PersonFixture& p : people) bytes += p.bytes();
  return bytes;
}

std::string entries_of(const std::vector<std::int64_t>& records) {
  std::string bytes;
  for (std::int64_t record : records) bytes += index_entry(record);
  return bytes;
}

const Keys reindex{std::string(console::key::f8), "\r"};

// The names of the new index files that a rebuild left in the folder.
std::vector<std::string> new_index_files(const Session& session) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(session.dir())) {
    const std::string name = item.path().filename().string();
    if (name.starts_with("ZEMSORT-") && name.ends_with(".NEW")) names.push_back(name);
  }
  return names;
}

// Fails the calls of the kind on the new index files (whatever their random names) with the error.
console::FaultHook fail_on_new_index(console::SystemCall call, int error) {
  return [call, error](console::SystemCall made, std::string_view target) {
    return made == call && target.starts_with("ZEMSORT-") && target.ends_with(".NEW") ? error : 0;
  };
}

TEST(Reindex, EmptyBookShowsTheFilledBarAndWaitsForEnter) {
  Session session;
  const RunResult result = run_adrs(session, {std::string(console::key::f8)});
  EXPECT_ROWS(
      result.screen, 1, R"(
{g:                                                                                }|
{g:                                                                                }|
{g:    }{b:╔════════════════════════════════════════════════════════════════════╗}{g:      }|
{g:    }{b:║                                                                    ║}{g:      }|
{g:    }{b:║                                                                    ║}{g:      }|
{g:    }{b:║                          RE-INDEXING FILE                          ║}{g:      }|
{g:    }{b:║                                                                    ║}{g:      }|
{g:    }{b:║                                                                    ║}{g:      }|
{g:    }{b:║                                                                    ║}{g:      }|
{g:    }{b:║  ├┴}{k:┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴}{b:┤  ║}{g:      }|
{g:    }{b:║  0%                                                          100%  ║}{g:      }|
{g:    }{b:║                                                                    ║}{g:      }|
{g:    }{b:║                                                                    ║}{g:      }|
{g:    }{b:║                                                                    ║}{g:      }|
{g:    }{b:║                          [CR] TO CONTINUE: ^                        ║}{g:      }|
{g:    }{b:║                                                                    ║}{g:      }|
{g:    }{b:╠════════════════════════════════════════════════════════════════════╣}{g:      }|
{g:    }{b:║}{w:                        RESETTING INDEXES                           }{b:║}{g:      }|
{g:    }{b:╚════════════════════════════════════════════════════════════════════╝}{g:      }|
{g:                                                                                }|*6

)",
      {{'g', colour(2, 0)}, {'b', colour(15, 1)}, {'k', colour(0, 7)}, {'w', colour(15, 0)}});
  EXPECT_EQ(session.file("ZEMSORT.FIL"), "");

  const RunResult restarted = run_adrs(session, reindex);
  EXPECT_EQ(restarted.row(8).substr(48, 14), " ADDRESS BOOK ");
}

// A terminal that keeps every frame shown, so the marks can be seen as they come.
class FrameRecorder : public console::testing::HeadlessTerminal {
 public:
  void show(const console::Frame& frame) override {
    frames.push_back(frame);
    HeadlessTerminal::show(frame);
  }
  std::vector<console::Frame> frames;
};

class ReindexMarks : public console::testing::LayerFixture {
 protected:
  // The frames shown while re-indexing the book, up to the wait at "[CR] TO CONTINUE: ".
  std::vector<console::Frame> marks_for(int records) {
    put_file("ZEMADRS.FIL",
             std::string(static_cast<std::size_t>(records) * desk::address_record_length, 'A'));
    put_file("ZEMSORT.FIL", "");
    FrameRecorder recorder;
    console::Host host;
    host.today = [] { return console::Date{1991, 3, 5}; };
    host.program_dir = dir();
    host.exec = [](const std::string&) { throw console::ProgramEnd{0}; };
    host.report = [](const std::string&) {};
    console::run_program("ZEMADRS", recorder, host, [] {
      Adrs book;
      run_reindex(book);
    });
    recorder.frames.pop_back();  // the frame of the wait for Enter, with the bar filled
    return recorder.frames;
  }
};

TEST_F(ReindexMarks, OneMarkPerRecordUpToSixtyMarks) {
  struct Case {
    int records;
    int marks;
  };
  for (const Case c : {Case{0, 0}, Case{30, 30}, Case{59, 59}, Case{120, 60}}) {
    const std::vector<console::Frame> frames = marks_for(c.records);
    ASSERT_EQ(static_cast<int>(frames.size()), c.marks) << c.records << " records";
    if (c.marks == 0) continue;
    const console::Frame& last = frames.back();
    for (int column = 9; column <= 70; ++column) {
      const console::Cell expected{0xC1, column < 9 + c.marks ? colour(0, 7) : colour(15, 1)};
      EXPECT_EQ(last.at(10, column), expected) << c.records << " records, column " << column;
    }
  }
}

TEST(Reindex, NameOrderSkipsBlankLastNamesAndKeepsEqualKeys) {
  Session session;
  const std::vector<PersonFixture> people{
      person("BOB", "SMITH"), person("AL", "SMITHSON"), person("ZED", "smith"),
      person("NOBODY", ""),   person("ANN", "SMITH"),   person("ZOE", "ZIMMER"),
      person("BOB", "SMITH"), person("", ""),           person("", "ADAMS"),
  };
  put_book(session, people, {});
  session.put_file("ZEMSORT.FIL", std::string(150, 'X'));  // an old index longer than the new
  run_adrs(session, reindex);
  EXPECT_BYTES(session.file("ZEMSORT.FIL"), entries_of({9, 5, 1, 7, 2, 6, 3}));
  EXPECT_TRUE(new_index_files(session).empty());
  EXPECT_BYTES(session.file("ZEMADRS.FIL"), addresses_of(people));
}

TEST(Reindex, AfterTwoDeletionsTheIndexHasTwoEntriesFewer) {
  Session session;
  put_book(
      session,
      {person("AL", "ADAMS"), person("BO", "BAKER"), person("CY", "COLE"), person("DI", "DAVIS")},
      {1, 2, 3, 4});
  const std::string f1(console::key::f1), del(console::key::del);
  run_adrs(session, {f1, "BAKER\r", "\r", del, "Y\r"});
  run_adrs(session, {f1, "DAVIS\r", "\r", del, "Y\r"});
  EXPECT_BYTES(session.file("ZEMSORT.FIL"),
               entries_of({1, 3}) + empty_index_entry() + empty_index_entry());
  run_adrs(session, reindex);
  EXPECT_BYTES(session.file("ZEMSORT.FIL"), entries_of({1, 3}));
}

// Thousands of people: the index is written in blocks, byte for byte the same as entry by entry.
TEST(Reindex, LargeBookInNameOrder) {
  Session session;
  const int count = 5003;
  std::vector<PersonFixture> people;
  std::vector<std::pair<std::string, std::int64_t>> keys;
  for (int record = 1; record <= count; ++record) {
    const std::string last = "N" + std::to_string(100000 + (record * 7919) % count);
    people.push_back(person("F", last));
    keys.emplace_back(last, record);
  }
  std::sort(keys.begin(), keys.end());
  std::vector<std::int64_t> order;
  for (const auto& key : keys) order.push_back(key.second);
  put_book(session, people, {});
  // Left over from interruptions.
  session.put_file("ZEMSORT-a1B2c3.NEW", std::string(100000, 'X'));
  session.put_file("ZEMSORT-zzzzzz.NEW", "");
  run_adrs(session, reindex);
  EXPECT_BYTES(session.file("ZEMSORT.FIL"), entries_of(order));
  EXPECT_TRUE(new_index_files(session).empty());
}

// A record number of five digits does not fit an entry, so such records get none.
TEST(Reindex, RecordsPastFourDigitsAreNotIndexed) {
  Session session;
  std::vector<PersonFixture> people(9999, person("ZOE", "ZIMMER"));
  people.push_back(person("AL", "ADAMS"));  // record 10000
  people[0] = person("BO", "BAKER");
  put_book(session, people, {});
  run_adrs(session, reindex);
  const std::string index = session.file("ZEMSORT.FIL");
  ASSERT_EQ(index.size(), 9999u * 10);
  EXPECT_EQ(index.substr(0, 10), index_entry(1));
  EXPECT_EQ(index.substr(9998 * 10), index_entry(9999));
}

// A failure while the new index is written ends the program and leaves the old index whole.
TEST(Reindex, FailureWhileWritingKeepsTheOldIndex) {
  struct Case {
    const char* name;
    console::SystemCall call;
  };
  for (const Case& c :
       {Case{"write", console::SystemCall::write}, Case{"flush", console::SystemCall::sync}}) {
    Session session;
    put_book(session, {person("BO", "BAKER"), person("AL", "ADAMS")}, {1, 2});
    const console::ScopedFaultHook full(fail_on_new_index(c.call, ENOSPC));
    const RunResult result = run_adrs(session, reindex);
    EXPECT_NE(result.error_line.find("Disk full"), std::string::npos) << c.name;
    EXPECT_BYTES(session.file("ZEMSORT.FIL"), entries_of({1, 2})) << c.name;
  }
}

// Whatever lies in the folder under the names of new index files, the new index is made under a
// fresh name and takes the index's place; nothing outside the folder is created or changed.
TEST(Reindex, TheNewIndexIsNeverMadeThroughWhatLiesInTheFolder) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const fs::path& dir, const fs::path& outside)> plant;
  };
  const Case cases[] = {
      {"a dangling link ZEMSORT.NEW to a file outside",
       [](const fs::path& dir, const fs::path& outside) {
         fs::create_symlink(outside / "made", dir / "ZEMSORT.NEW");
       }},
      {"a link loop ZEMSORT.NEW",
       [](const fs::path& dir, const fs::path&) {
         fs::create_symlink("ZEMSORT.NEW", dir / "ZEMSORT.NEW");
       }},
      {"a folder ZEMSORT.NEW",
       [](const fs::path& dir, const fs::path&) { fs::create_directory(dir / "ZEMSORT.NEW"); }},
      {"a link under a new index file's name to a file outside",
       [](const fs::path& dir, const fs::path& outside) {
         fs::create_symlink(outside / "kept", dir / "ZEMSORT-Ab3xY9.NEW");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    const fs::path outside = session.dir() / "../outside";
    fs::create_directory(outside);
    session.put_file("../outside/kept", "KEEP");
    put_book(session, {person("BO", "BAKER"), person("AL", "ADAMS")}, {1, 2});
    c.plant(session.dir(), outside);
    const RunResult result = run_adrs(session, reindex);
    EXPECT_EQ(result.error_line, "");
    EXPECT_BYTES(session.file("ZEMSORT.FIL"), entries_of({2, 1}));
    EXPECT_FALSE(fs::is_symlink(session.dir() / "ZEMSORT.FIL"));
    EXPECT_FALSE(fs::exists(outside / "made"));
    EXPECT_EQ(session.file("../outside/kept"), "KEEP");
    EXPECT_TRUE(new_index_files(session).empty());
  }
}

// An index linked into a folder of the user's own stays linked: the new index takes the place of
// the file the link leads to.
TEST(Reindex, AnIndexLinkedIntoAnotherFolderIsReplacedWhereItLies) {
  namespace fs = std::filesystem;
  Session session;
  const fs::path synced = session.dir() / "../synced";
  fs::create_directory(synced);
  put_book(session, {person("BO", "BAKER"), person("AL", "ADAMS")}, {1, 2});
  fs::rename(session.dir() / "ZEMSORT.FIL", synced / "ZEMSORT.FIL");
  fs::create_symlink(synced / "ZEMSORT.FIL", session.dir() / "ZEMSORT.FIL");
  const RunResult result = run_adrs(session, reindex);
  EXPECT_EQ(result.error_line, "");
  EXPECT_TRUE(fs::is_symlink(session.dir() / "ZEMSORT.FIL"));
  EXPECT_BYTES(session.file("../synced/ZEMSORT.FIL"), entries_of({2, 1}));
  for (const auto& item : fs::directory_iterator(synced))
    EXPECT_EQ(item.path().filename(), "ZEMSORT.FIL") << "left in the linked folder";
}

TEST(Reindex, MissingIndexFileEndsWithFileNotFound) {
  Session session;
  session.put_file("ZEMADRS.FIL", person("AL", "ADAMS").bytes());
  const RunResult result = session.run("ZEMADRS",
                                       [] {
                                         Adrs book;
                                         run_reindex(book);
                                       },
                                       {"\r"});
  EXPECT_NE(result.error_line.find("File not found"), std::string::npos) << result.error_line;
  EXPECT_FALSE(session.has_file("ZEMSORT.FIL"));
}

// A change of several records that was cut short (its intent file left beside the data files) is
// repaired at the next start by re-indexing on the F8 screen; after Enter the main menu follows.
// An intent file cut short while it was written tells of no change: it goes and nothing else does.
TEST(Reindex, AChangeCutShortIsRepairedAtTheNextStart) {
  struct Case {
    const char* name;
    const char* intent;  // nullptr: none
    bool repaired;
    bool comments_blanked;  // ADAMS's comment record, left by someone deleted before
  };
  const Case cases[] = {
      {"an addition cut short", "ADD 2\nEND\n", true, false},
      {"an addition cut short before its comments", "ADD 2\nCOMMENTS 2\nEND\n", true, true},
      {"a deletion cut short", "DELETE 1\nEND\n", true, false},
      {"an intent file cut short itself", "ADD 2\nCOMMENTS 2\nEN", false, false},
      {"no intent file", nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    put_book(session, {person("BO", "BAKER"), person("AL", "ADAMS")}, {1});
    const std::string old_comments = testing::comment_record("BO") + testing::comment_record("OLD");
    session.put_file("ZEMCOMMT.FIL", old_comments);
    if (c.intent != nullptr) session.put_file("ZEMADRS.JNL", c.intent);
    const RunResult first = run_adrs(session, {});
    EXPECT_EQ(first.row(6).find("RE-INDEXING FILE") != std::string::npos, c.repaired);
    EXPECT_EQ(first.row(15).find("[CR] TO CONTINUE:") != std::string::npos, c.repaired);
    EXPECT_BYTES(session.file("ZEMSORT.FIL"), c.repaired ? entries_of({2, 1}) : entries_of({1}));
    EXPECT_FALSE(session.has_file("ZEMADRS.JNL"));
    EXPECT_BYTES(session.file("ZEMCOMMT.FIL"),
                 c.comments_blanked ? testing::comment_record("BO") + testing::comment_record()
                                    : old_comments);
    const RunResult after = run_adrs(session, c.repaired ? Keys{"\r"} : Keys{});
    EXPECT_EQ(after.row(8).substr(48, 14), " ADDRESS BOOK ");
  }
}

// A record write that a change did not finish (a kill inside a write that crossed a page, a full
// disk) can leave the front of a record at the end of the address or the comment file. The repair
// at the next start cuts both files to their whole records and keeps every whole record; where
// there is no change to repair the files are only read, and stay as they are.
TEST(Reindex, TheRepairCutsTheFrontOfARecordOffTheAddressAndCommentFiles) {
  const std::string two_people = addresses_of({person("BO", "BAKER"), person("AL", "ADAMS")});
  const std::string three_people = two_people + person("CY", "COLE").bytes();
  const std::string two_comments = testing::comment_record("BO") + testing::comment_record("AL");
  const std::string torn_person = person("DI", "DAVIS").bytes().substr(0, 150);
  const std::string torn_comments = testing::comment_record("DAVIS'S LINE").substr(0, 100);
  struct Case {
    const char* name;
    const char* intent;  // nullptr: none
    std::string addresses, comments;
    std::string addresses_after, comments_after;
    std::vector<std::int64_t> index_after;
  };
  const Case cases[] = {
      {"an addition torn in its address record",
       "ADD 3\nCOMMENTS 3\nEND\n",
       two_people + torn_person,
       two_comments,
       two_people,
       two_comments + testing::comment_record(),
       {2, 1}},
      {"an import torn in a comment record",
       "IMPORT\nEND\n",
       three_people,
       two_comments + torn_comments,
       three_people,
       two_comments,
       {2, 1, 3}},
      {"no change to repair",
       nullptr,
       two_people + torn_person,
       two_comments + torn_comments,
       two_people + torn_person,
       two_comments + torn_comments,
       {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    session.put_file("ZEMADRS.FIL", c.addresses);
    session.put_file("ZEMCOMMT.FIL", c.comments);
    session.put_file("ZEMSORT.FIL", entries_of({2, 1}));
    if (c.intent != nullptr) session.put_file("ZEMADRS.JNL", c.intent);
    EXPECT_EQ(run_adrs(session, {"\r"}).error_line, "");
    EXPECT_BYTES(session.file("ZEMADRS.FIL"), c.addresses_after);
    EXPECT_BYTES(session.file("ZEMCOMMT.FIL"), c.comments_after);
    EXPECT_BYTES(session.file("ZEMSORT.FIL"), entries_of(c.index_after));
  }
}

// The new index takes the old one's permission bits and group, so that a book kept private stays
// private after a rebuild. The group is one the user may give: any for root, else one of the
// user's own groups when there is one besides the group new files get.
TEST(Reindex, TheNewIndexKeepsTheModeAndTheGroupOfTheOld) {
  gid_t group = ::getegid();
  if (::geteuid() == 0) {
    group = 100;
  } else {
    std::vector<gid_t> groups(256);
    groups.resize(static_cast<std::size_t>(std::max(::getgroups(256, groups.data()), 0)));
    for (gid_t own : groups) group = own == ::getegid() ? group : own;
  }
  for (const mode_t mode : {0600, 0640, 0604}) {
    SCOPED_TRACE(::testing::Message() << std::oct << mode);
    Session session;
    put_book(session, {person("BO", "BAKER"), person("AL", "ADAMS")}, {1});
    const std::string index = (session.dir() / "ZEMSORT.FIL").string();
    ASSERT_EQ(::chmod(index.c_str(), mode), 0);
    ASSERT_EQ(::chown(index.c_str(), static_cast<uid_t>(-1), group), 0);
    EXPECT_EQ(run_adrs(session, reindex).error_line, "");
    EXPECT_BYTES(session.file("ZEMSORT.FIL"), entries_of({2, 1}));
    struct stat rebuilt {};
    ASSERT_EQ(::stat(index.c_str(), &rebuilt), 0);
    EXPECT_EQ(rebuilt.st_mode & 0777, mode);
    EXPECT_EQ(rebuilt.st_gid, group);
  }
}

// A group the user may not give (refused as for a group the user is no member of) leaves the new
// index in the user's group, with no more for its members than for everybody else; a mode or group
// that cannot be given for another reason ends the rebuild with the old index whole.
TEST(Reindex, AGroupThatCannotBeGivenGetsWhatEverybodyElseHad) {
  struct Case {
    const char* name;
    int chown_error;  // for the first call, which gives the group
    int chmod_error;  // for the second, which gives the mode
    bool rebuilt;
    mode_t mode_after;  // of the new index; the old one keeps its 0660
  };
  const Case cases[] = {
      {"the group refused", EPERM, 0, true, 0600},
      {"the group fails otherwise", EIO, 0, false, 0},
      {"the mode fails", 0, EIO, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    put_book(session, {person("BO", "BAKER"), person("AL", "ADAMS")}, {1});
    const std::string index = (session.dir() / "ZEMSORT.FIL").string();
    ASSERT_EQ(::chmod(index.c_str(), 0660), 0);
    if (::chown(index.c_str(), static_cast<uid_t>(-1), ::getegid() == 1 ? 2 : 1) != 0) {
      GTEST_SKIP() << "the old index cannot be given a group besides the user's own";
    }
    int calls = 0;
    const console::ScopedFaultHook refused([&](console::SystemCall call, std::string_view) {
      if (call != console::SystemCall::set_access) return 0;
      return ++calls == 1 ? c.chown_error : c.chmod_error;
    });
    const RunResult result = run_adrs(session, reindex);
    EXPECT_EQ(result.error_line.empty(), c.rebuilt) << result.error_line;
    EXPECT_BYTES(session.file("ZEMSORT.FIL"), c.rebuilt ? entries_of({2, 1}) : entries_of({1}));
    struct stat after {};
    ASSERT_EQ(::stat(index.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 0777, c.rebuilt ? c.mode_after : 0660);
  }
}

class RebuildIndex : public console::testing::LayerFixture {
 protected:
  void SetUp() override {
    put_file("ZEMADRS.FIL", addresses_of({person("BO", "BAKER"), person("AL", "ADAMS")}));
    put_file("ZEMSORT.FIL", old_index);
    desk::open_address_file();
  }
  const std::string old_index = entries_of({1, 2}) + empty_index_entry();
};

// While the people are read and ordered the old index stays as it was.
TEST_F(RebuildIndex, OldIndexStaysWholeUntilTheNewOneIsComplete) {
  std::vector<std::string> seen;
  desk::rebuild_index([&](std::int64_t) { seen.push_back(file("ZEMSORT.FIL")); });
  EXPECT_EQ(seen, std::vector<std::string>(2, old_index));
  EXPECT_BYTES(file("ZEMSORT.FIL"), entries_of({2, 1}));
  EXPECT_TRUE(console::file_open(desk::index_file_number));
  EXPECT_EQ(desk::entry_at(1), 2);
}

}  // namespace
}  // namespace adrs
