// Record files: fields over the buffer, reads past the end, growth and length, the part of a
// record at the end that the next write cuts off, the read-ahead window against the layer's own
// writes, the access fallbacks, anything but a plain file refused, deleting by wildcard, the
// errors of each call, and the end of a program on a termination signal at a record.
#include "console/record_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "console/error.h"
#include "console/fault_injection.h"
#include "console/file_contents.h"
#include "console/lifecycle.h"
#include "console/testing/power_cut.h"
#include "console/testing/session.h"

namespace console {
namespace {

using testing::become_unprivileged;
using testing::code;
using testing::error_of;
using testing::exit_with;
using testing::no_error;

using RecordFileTest = testing::LayerFixture;

TEST_F(RecordFileTest, NewFileIsEmptyAndReadsAsZeroBytes) {
  open_record_file("NEW.FIL", 1, 128);
  EXPECT_TRUE(std::filesystem::exists(dir() / "NEW.FIL"));
  EXPECT_TRUE(file_open(1));
  EXPECT_EQ(file_length(1), 0);
  EXPECT_EQ(record_buffer(1), std::string(128, '\0'));  // before any read

  declare_fields(1, {10, 118});
  // Puts other bytes into the buffer, so that the zero bytes expected below can only come from the
  // read and not from the open.
  set_field(1, 0, "SOMETHING");
  read_record(1, 1);
  EXPECT_EQ(field(1, 0), std::string(10, '\0'));
  EXPECT_EQ(field(1, 1), std::string(118, '\0'));
  // A read past the end fills the buffer but must not make the file longer.
  EXPECT_EQ(file_length(1), 0);
}

TEST_F(RecordFileTest, SetFieldPadsWithSpacesOrCuts) {
  open_record_file("F.FIL", 1, 20);
  declare_fields(1, {10, 4, 6});
  // Set once before the cases: a set_field that wrote beyond its ten bytes would damage this
  // neighbour, which each case checks.
  set_field(1, 1, "WXYZ");
  // The texts are shorter than, longer than and exactly as long as the field, then empty. The last
  // has a zero byte inside; its length is given as 3, so the byte counts as text and seven spaces
  // follow it.
  struct Case {
    std::string_view text;
    std::string expected;
  } cases[] = {
      {"AB", "AB        "},
      {"ABCDEFGHIJKL", "ABCDEFGHIJ"},
      {"ABCDEFGHIJ", "ABCDEFGHIJ"},
      {"", "          "},
      {std::string_view("A\0B", 3), std::string("A\0B       ", 10)},
  };
  for (const Case& c : cases) {
    set_field(1, 0, c.text);
    EXPECT_EQ(field(1, 0), c.expected) << "text " << c.text;
    EXPECT_EQ(field(1, 1), "WXYZ") << "neighbour after " << c.text;
  }
  // The third field starts at byte 10 + 4 = 14 and is never set, so it still holds the zero bytes
  // of the open.
  EXPECT_EQ(record_buffer(1).substr(14), std::string(6, '\0'));
}

TEST_F(RecordFileTest, WritesReachTheFileAtOnce) {
  open_record_file("TODO.FIL", 1, 128);
  declare_fields(1, {128});
  set_field(1, 0, "FIRST");
  write_record(1, 1);
  EXPECT_EQ(file_length(1), 128);
  set_field(1, 0, "SECOND");
  write_record(1, 2);
  EXPECT_EQ(file_length(1), 256);
  EXPECT_EQ(record_count(1), 2);
  // Each record is filled to 128 bytes: 5 + 123 for the first, 6 + 122 for the second.
  EXPECT_BYTES(file("TODO.FIL"),
               "FIRST" + std::string(123, ' ') + "SECOND" + std::string(122, ' '));

  // Skips records 3 and 4. The length follows the end of the record written, 5 * 128 = 640,
  // although nothing was written to the gap.
  write_record(1, 5);
  EXPECT_EQ(file_length(1), 640);
  read_record(1, 1);
  EXPECT_EQ(field(1, 0).substr(0, 6), "FIRST ");
}

TEST_F(RecordFileTest, OpeningKeepsContentsAndRecordCountIgnoresAPartialTail) {
  // Nine bytes with records of 4 make two whole records and a tail of one byte. Record 3 starts at
  // byte 8 and gets "C" and three zero bytes; record 4 starts at byte 12, past the end.
  put_file("OLD.FIL", "AAAABBBBC");
  open_record_file("OLD.FIL", 1, 4);
  EXPECT_EQ(file_length(1), 9);
  EXPECT_EQ(record_count(1), 2);
  declare_fields(1, {1, 3});
  read_record(1, 2);
  EXPECT_EQ(field(1, 0), "B");
  read_record(1, 3);
  EXPECT_EQ(record_buffer(1), std::string("C\0\0\0", 4));
  read_record(1, 4);
  EXPECT_EQ(record_buffer(1), std::string(4, '\0'));
  close_file(1);
  // The reads of the partial tail and past it must not have filled up the file to a whole record.
  EXPECT_BYTES(file("OLD.FIL"), "AAAABBBBC");
}

// A write cut short at the end of a file (a kill, a full disk) leaves the front of a record after
// the whole ones. The next write of the file cuts that front off before it writes, so the file
// holds whole records again, and every read under every number it is open under then sees the
// file as it is, whether it is held or read through its window. No whole record is cut.
TEST_F(RecordFileTest, APartOfARecordAtTheEndIsCutByTheNextWrite) {
  struct Case {
    const char* name;
    std::function<void()> write;
    std::string after;
  };
  const std::string torn = "AAAABBBBC";
  const auto write_x = [](std::int64_t record) {
    set_field(1, 0, "XXXX");
    write_record(1, record);
  };
  const Case cases[] = {
      {"a record before it rewritten", [&] { write_x(1); }, "XXXXBBBB"},
      {"the torn record written again", [&] { write_x(3); }, "AAAABBBBXXXX"},
      {"a record past it written", [&] { write_x(4); }, "AAAABBBB" + std::string(4, '\0') + "XXXX"},
      {"records written in one go", [] { write_records(1, 2, "YYYYZZZZ"); }, "AAAAYYYYZZZZ"},
  };
  for (const bool held : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << (held ? ", held" : ", through the window"));
      put_file("TORN.FIL", torn);
      const ScopedFaultHook mapping(held ? FaultHook{} : fail_calls(SystemCall::map, ENODEV));
      open_record_file("TORN.FIL", 1, 4);
      open_record_file("TORN.FIL", 2, 4);
      declare_fields(1, {4});
      for (int file : {1, 2}) {
        read_record(file, 3);
        EXPECT_EQ(record_buffer(file), std::string("C\0\0\0", 4)) << file;
      }
      c.write();
      EXPECT_BYTES(file("TORN.FIL"), c.after);
      EXPECT_EQ(file_length(2), static_cast<std::int64_t>(c.after.size()));
      for (int file : {1, 2}) {
        read_record(file, 3);
        EXPECT_EQ(record_buffer(file), (c.after + std::string(4, '\0')).substr(8, 4)) << file;
      }
      close_all();
    }
  }
}

// Opening, reading and closing change nothing, under either kind of access, and cutting the part
// off on its own (as a repair does) keeps every whole record; a failure to cut is an error of the
// file, which then keeps every byte.
TEST_F(RecordFileTest, APartOfARecordAtTheEndStaysUntilTheFileIsWrittenOrCut) {
  const std::string torn = "AAAABBBBC";
  for (const bool read_only : {true, false}) {
    put_file("TORN.FIL", torn);
    ASSERT_TRUE(open_existing_record_file("TORN.FIL", 1, 4, read_only));
    read_records(1, 1, 3);
    close_file(1);
    EXPECT_BYTES(file("TORN.FIL"), torn);
  }
  open_record_file("TORN.FIL", 1, 4);
  {
    const ScopedFaultHook refused(fail_calls(SystemCall::truncate, EIO));
    EXPECT_EQ(error_of([] { cut_partial_record(1); }), code(ErrorCode::path_file_access_error));
  }
  EXPECT_BYTES(file("TORN.FIL"), torn);
  cut_partial_record(1);
  EXPECT_BYTES(file("TORN.FIL"), "AAAABBBB");
  EXPECT_EQ(file_length(1), 8);
  cut_partial_record(1);  // whole records: nothing to do
  EXPECT_BYTES(file("TORN.FIL"), "AAAABBBB");
}

// Only a plain file holds records. A named pipe or a device under the name ends the program with
// "Path/File access error" however the name is opened, and a pipe is never waited on for a peer
// (a child process that waits is ended by its alarm, and the test fails); the name keeps what it
// holds.
TEST_F(RecordFileTest, APipeOrADeviceUnderTheNameIsRefusedWithoutWaiting) {
  using Open = void (*)();
  const std::pair<const char*, Open> opens[] = {
      {"for records", [] { open_record_file("ODD.FIL", 1, 4); }},
      {"an existing one for records", [] { open_existing_record_file("ODD.FIL", 1, 4, false); }},
      {"an existing one to read", [] { open_existing_record_file("ODD.FIL", 1, 4, true); }},
      {"to prove it exists", [] { open_for_reading("ODD.FIL", 1); }},
  };
  const std::filesystem::path odd = dir() / "ODD.FIL";
  for (const bool pipe : {true, false}) {
    ASSERT_EQ(pipe ? ::mkfifo(odd.c_str(), 0600) : ::symlink("/dev/full", odd.c_str()), 0);
    for (const auto& [name, open] : opens) {
      SCOPED_TRACE(::testing::Message() << name << (pipe ? ", a pipe" : ", a device"));
      EXPECT_EXIT(exit_with([open = open] {
                    ::alarm(5);
                    return error_of(open);
                  }),
                  ::testing::ExitedWithCode(code(ErrorCode::path_file_access_error)), "");
    }
    EXPECT_EQ(std::filesystem::status(odd).type(),
              pipe ? std::filesystem::file_type::fifo : std::filesystem::file_type::character);
    std::filesystem::remove(odd);
  }
}

// "R000042" for record 42.
std::string record_label(int record) {
  // The label is seven characters for numbers up to 999999, the width of the first field that the
  // tests declare on these files.
  char label[16];
  std::snprintf(label, sizeof label, "R%06d", record);
  return label;
}

// A file of numbered records of 128 bytes, each starting with its label.
std::string numbered_records(int count) {
  std::string bytes;
  // 7 characters of label and 121 dots make the 128 bytes of a record; another label width would
  // shift every later record.
  for (int r = 1; r <= count; ++r) bytes += record_label(r) + std::string(121, '.');
  return bytes;
}

// Record counts of a file that is held (a few pages) and of one past what the layer holds, which
// is read through its read-ahead window.
constexpr int held_records = 2000;
// One budget's worth of records and 500 more, so the file cannot fit even when nothing else is
// held. With 3 MiB that is 24,576 + 500 = 25,076 records.
constexpr int window_records = static_cast<int>(FileContents::budget / 128) + 500;

TEST_F(RecordFileTest, ScansForwardAndBackwardSeeEveryRecord) {
  for (int count : {held_records, window_records}) {
    put_file("BIG.FIL", numbered_records(count));
    open_record_file("BIG.FIL", 1, 128);
    declare_fields(1, {7, 121});
    // 64 KiB hold 512 records of 128 bytes, so 511, 512 and 513 lie around the first block edge.
    // The others jump to both ends of the file and, from 700 to 699, step back by one.
    for (int r : {1, 2, 511, 512, 513, count - 1, count, 700, 699, 1, count}) {
      read_record(1, r);
      EXPECT_EQ(record_label(r), field(1, 0)) << count << " records, record " << r;
    }
    // Unlike the jumps above, the full scans stop at the first wrong record, which keeps one
    // defect from being reported thousands of times.
    for (int r = count; r >= 1; --r) {
      read_record(1, r);
      ASSERT_EQ(record_label(r), field(1, 0)) << count << " records, backward, record " << r;
    }
    for (int r = 1; r <= count; ++r) {
      read_record(1, r);
      ASSERT_EQ(record_label(r), field(1, 0)) << count << " records, forward, record " << r;
    }
    close_file(1);
  }
}

TEST_F(RecordFileTest, ReadsSeeTheLayersOwnWrites) {
  for (int count : {held_records, window_records}) {
    put_file("BIG.FIL", numbered_records(count));
    open_record_file("BIG.FIL", 1, 128);
    // Allowed because the program shares its own lock; both numbers must see the same bytes,
    // whichever of them writes.
    open_record_file("BIG.FIL", 2, 128);  // the same file under a second number
    declare_fields(1, {7, 121});
    declare_fields(2, {7, 121});

    // Both numbers read before anything is written, so each may already hold old bytes that the
    // writes through number 1 have to replace.
    read_record(1, 1);
    read_record(2, 1);
    for (int r = 1; r <= count; ++r) {  // rewrite every record while scanning
      read_record(1, r);
      // Record 42 goes from "R000042" to "NEW042" and a space: three new letters, the last three
      // digits and the padding to seven bytes.
      set_field(1, 0, "NEW" + field(1, 0).substr(4));
      write_record(1, r);
    }
    for (int r : {1, 2, count - 1, count}) {
      read_record(1, r);
      EXPECT_EQ(field(1, 0).substr(0, 3), "NEW") << count << " records, file 1, record " << r;
      read_record(2, r);
      EXPECT_EQ(field(2, 0).substr(0, 3), "NEW") << count << " records, file 2, record " << r;
    }

    // A record appended after the reads reached the end of the file.
    set_field(1, 0, "APPENDED");
    write_record(1, count + 1);
    // Read through the number that did not write: its view of the end of the file has to move too.
    // The field is seven bytes wide, so "APPENDED" comes back as "APPENDE".
    read_record(2, count + 1);
    EXPECT_EQ(field(2, 0), "APPENDE") << count << " records";
    EXPECT_EQ(record_count(2), count + 1) << count << " records";
    close_all();
  }
}

// Counts the reads and the mappings the layer makes of its files.
class ReadCounter {
 public:
  // The hook keeps a pointer to this object, so a counter has to stay where it was made for as
  // long as the hook is in place.
  ReadCounter()
      : hook_([this](SystemCall call, std::string_view) {
          if (call == SystemCall::read) ++reads_;
          if (call == SystemCall::map) ++maps_;
          // 0 lets the call go ahead; the counter only watches.
          return 0;
        }) {}
  int reads() const { return reads_; }
  int maps() const { return maps_; }

 private:
  int reads_ = 0;
  int maps_ = 0;
  // Declared last on purpose: members are built in this order and destroyed in reverse, so both
  // counts exist before the hook is made and until it is gone.
  ScopedFaultHook hook_;
};

TEST_F(RecordFileTest, AHeldFileIsMappedOnceAndReadWithoutCallsWhateverTheOrderOfTheRecords) {
  // Almost ten blocks of 64 KiB, so a mapping made per block instead of per file would show in the
  // count.
  constexpr int count = 5000;  // 640,000 bytes
  put_file("BIG.FIL", numbered_records(count));
  const ReadCounter counter;
  open_record_file("BIG.FIL", 1, 128);
  open_record_file("BIG.FIL", 2, 128);
  declare_fields(1, {7, 121});
  declare_fields(2, {7, 121});
  for (int step = 0; step < count; ++step) {  // every record once, scattered over the file
    // 2999 and 5000 have no common factor, so the steps reach each record exactly once. The order
    // starts 1, 3000, 999, far from a scan in either direction.
    const int r = static_cast<int>((static_cast<long>(step) * 2999) % count) + 1;
    read_record(1, r);
    ASSERT_EQ(field(1, 0), record_label(r)) << "record " << r;
  }
  read_record(2, 4321);  // the second number shares what is held
  EXPECT_EQ(field(2, 0), record_label(4321));
  read_record(1, count + 7);  // past the end: zero bytes
  EXPECT_EQ(record_buffer(1), std::string(128, '\0'));
  EXPECT_EQ(file_length(1), count * 128);
  // The counter was in place before both opens, so the totals cover both numbers: one mapping
  // serves them, and no read call is made even for the record past the end.
  EXPECT_EQ(counter.reads(), 0);
  EXPECT_EQ(counter.maps(), 1);

  close_all();  // a new open maps the file afresh
  open_record_file("BIG.FIL", 1, 128);
  read_record(1, 1);
  EXPECT_EQ(counter.maps(), 2);
}

TEST_F(RecordFileTest, AFileThatCannotBeMappedIsReadThroughItsWindow) {
  put_file("BIG.FIL", numbered_records(held_records));
  // Every attempt to map fails with ENODEV while this object lives, as for a file system that
  // offers no mapping.
  const ScopedFaultHook refused(fail_calls(SystemCall::map, ENODEV));
  open_record_file("BIG.FIL", 1, 128);
  declare_fields(1, {7, 121});
  for (int r : {held_records, 1, 700}) {
    read_record(1, r);
    EXPECT_EQ(field(1, 0), record_label(r)) << "record " << r;
  }
  // The file would fit the budget, but after the refused mapping it must not keep a share of it
  // that other files could use.
  EXPECT_EQ(FileContents::reserved(), 0);
}

TEST_F(RecordFileTest, AHeldFileGrowingPastItsMappingIsMappedAnew) {
  // 65,536 / 128 = 512 records fill one block to its last byte, so record 513 starts exactly where
  // the first mapping ends.
  constexpr int step_records = static_cast<int>(FileContents::block_size / 128);
  put_file("GROW.FIL", numbered_records(step_records));  // exactly one step
  const ReadCounter counter;
  open_record_file("GROW.FIL", 1, 128);
  declare_fields(1, {7, 121});
  // Maps the file at its old size; without this read the append would come before any mapping, and
  // nothing would have to be renewed.
  read_record(1, step_records);
  set_field(1, 0, "APPENDE");
  write_record(1, step_records + 1);
  read_record(1, step_records + 1);
  EXPECT_EQ(field(1, 0), "APPENDE");
  read_record(1, step_records);
  EXPECT_EQ(field(1, 0), record_label(step_records));
  // One mapping for the first size and one for the grown file; the read of the old record 512
  // after that needs no third.
  EXPECT_EQ(counter.maps(), 2);
  EXPECT_EQ(counter.reads(), 0);
}

// Another program that ignores the lock shortens the file: the pages past its new end cannot be
// supplied, and the read of a record there is an error, not the end of the program.
TEST_F(RecordFileTest, AHeldFileShortenedByAnotherProgramGivesAnErrorAndIsReadAfresh) {
  put_file("BIG.FIL", numbered_records(held_records));
  open_record_file("BIG.FIL", 1, 128);
  declare_fields(1, {7, 121});
  // The first read makes the file held, at its full length of 2000 records.
  read_record(1, 1);
  // Done behind the layer's back: the length it follows still covers 2000 records, so the next
  // read goes to a part of the mapping that the file no longer has.
  std::filesystem::resize_file(dir() / "BIG.FIL", 128);
  EXPECT_EQ(error_of([] { read_record(1, held_records); }),
            code(ErrorCode::path_file_access_error));
  EXPECT_EQ(FileContents::reserved(), 0);  // held no longer
  read_record(1, held_records);            // read from the file itself: past its end now
  EXPECT_EQ(record_buffer(1), std::string(128, '\0'));
  // The one record left in the shortened file is still readable, so the error has not made the
  // number unusable.
  read_record(1, 1);
  EXPECT_EQ(field(1, 0), record_label(1));
}

TEST_F(RecordFileTest, AWriteAcrossTwoPagesOfAHeldFileIsSeenWhicheverWasReadBefore) {
  constexpr int record_length = 100;
  // Record 656 starts at 655 * 100 = 65,500. The edge at 65,536 cuts it into 36 bytes before and
  // 64 after, so a write copied into only one side would show.
  constexpr int spanning = 656;  // bytes 65,500 to 65,599: across two pages
  constexpr int records = 700;
  struct Case {
    const char* name;
    std::vector<int> read_before;  // records read, and so pages mapped, before the write
  } cases[] = {
      {"neither page", {}},
      {"the first page", {1}},
      {"the second page", {records}},
      {"both pages", {1, records}},
  };
  for (const Case& c : cases) {
    put_file("EDGE.FIL", std::string(records * record_length, '.'));
    open_record_file("EDGE.FIL", 1, record_length);
    declare_fields(1, {record_length});
    for (int r : c.read_before) read_record(1, r);
    set_field(1, 0, std::string(record_length, 'W'));
    write_record(1, spanning);
    // Record 702 starts at byte 70,100. Record 701, never written, must read as zero bytes and not
    // as leftovers of what was held.
    write_record(1, records + 2);  // past the end, leaving a gap of one record
    read_record(1, spanning);
    EXPECT_EQ(record_buffer(1), std::string(record_length, 'W')) << c.name;
    read_record(1, records + 1);
    EXPECT_EQ(record_buffer(1), std::string(record_length, '\0')) << c.name << ": the gap";
    // Record 657 follows directly on the written one, so a copy that ran too far would leave a "W"
    // in it.
    read_record(1, spanning + 1);
    EXPECT_EQ(record_buffer(1), std::string(record_length, '.')) << c.name << ": the neighbour";
    close_file(1);
  }
}

TEST_F(RecordFileTest, AScanOfAFileThatIsNotHeldReadsAWindowAtATime) {
  put_file("BIG.FIL", numbered_records(window_records));
  const std::int64_t size = std::int64_t{window_records} * 128;
  constexpr int record_length = 200;  // records that straddle the ends of the windows
  const ReadCounter counter;
  open_record_file("BIG.FIL", 1, record_length);
  const std::int64_t count = record_count(1);
  for (std::int64_t r = 1; r <= count; ++r) read_record(1, r);
  // Each window starts at a record and holds the whole records that fit into it.
  const auto windows = static_cast<int>(size / (FileContents::block_size - record_length)) + 1;
  EXPECT_LE(counter.reads(), windows + 1);  // the first record's read comes before the scan
  // The buffer still holds the last whole record, which shows that the few reads also brought the
  // right bytes.
  EXPECT_EQ(record_buffer(1), file("BIG.FIL").substr((count - 1) * record_length, record_length));
}

TEST_F(RecordFileTest, FilesShareTheMemoryForHeldFilesAndGiveItBackWhenClosed) {
  constexpr int blocks_of_records = static_cast<int>(FileContents::block_size / 128);
  const int most = static_cast<int>(FileContents::budget / FileContents::block_size);
  // The budget is 48 blocks of 64 KiB. This file takes 46 of them, 23,552 records, and the other
  // one needs 3, which makes 49.
  const int first_records = (most - 2) * blocks_of_records;
  put_file("MOST.FIL", numbered_records(first_records));
  put_file("MORE.FIL", numbered_records(3 * blocks_of_records));  // does not fit beside it
  // The smaller file is opened first but read second: the order of the first reads decides who
  // gets the budget, not the order of the opens.
  open_record_file("MORE.FIL", 2, 128);
  open_record_file("MOST.FIL", 1, 128);
  declare_fields(1, {7, 121});
  declare_fields(2, {7, 121});
  EXPECT_EQ(FileContents::reserved(), 0);  // a file takes its part when it is first read
  read_record(1, 3);
  EXPECT_EQ(FileContents::reserved(), (most - 2) * FileContents::block_size);
  // Record 1029 lies in the third block of the file. Reading it must work without a share of the
  // budget, and the amount reserved stays as it was.
  read_record(2, 2 * blocks_of_records + 5);  // read through its window
  EXPECT_EQ(field(2, 0), record_label(2 * blocks_of_records + 5));
  EXPECT_EQ(FileContents::reserved(), (most - 2) * FileContents::block_size);

  // Grown past the budget, the first file is read through its window from then on.
  std::string appended;
  for (int r = 1; r <= 3 * blocks_of_records; ++r) appended += "APPENDE" + std::string(121, '+');
  // The file grows from 46 to 49 blocks in a single write. Its own share no longer fits, so the
  // whole of it is given back.
  write_records(1, first_records + 1, appended);
  EXPECT_EQ(FileContents::reserved(), 0);
  // Old and new records on both sides of the former end: the change to the window must lose
  // neither the old bytes nor those just written.
  for (int r : {3, first_records, first_records + 1, first_records + 3 * blocks_of_records}) {
    read_record(1, r);
    EXPECT_EQ(field(1, 0), r > first_records ? "APPENDE" : record_label(r)) << "record " << r;
  }
  EXPECT_EQ(record_count(1), first_records + 3 * blocks_of_records);

  close_all();
  open_record_file("MORE.FIL", 2, 128);  // held now that the budget is free again
  read_record(2, 1);
  EXPECT_EQ(FileContents::reserved(), 3 * FileContents::block_size);
  close_all();
  EXPECT_EQ(FileContents::reserved(), 0);
}

TEST_F(RecordFileTest, ManyRecordsAreReadAtOnceAsOneByOneAndLeaveTheBufferAlone) {
  struct Case {
    const char* name;
    int count;
    // An empty hook leaves the system calls alone; the second case refuses the mapping, so that a
    // file small enough to be held goes through its window.
    FaultHook hook;
  } cases[] = {
      {"held", held_records, nullptr},
      {"not mapped", held_records, fail_calls(SystemCall::map, ENODEV)},
      {"past the budget", window_records, nullptr},
  };
  for (const Case& c : cases) {
    put_file("BIG.FIL", numbered_records(c.count));
    const ScopedFaultHook hook(c.hook);
    open_record_file("BIG.FIL", 1, 128);
    declare_fields(1, {7, 121});
    set_field(1, 0, "CHANGED");
    write_record(1, 2);  // seen by the reads after it
    // Changes the buffer after the write, so that a read_records that went through the buffer
    // would be noticed.
    set_field(1, 0, "KEPT");
    // With 2000 records these are 1998 to 2001: three from the file, then zero bytes for the one
    // behind its end.
    const std::string records = read_records(1, c.count - 2, 4);  // two past the end
    EXPECT_EQ(field(1, 0), "KEPT   ") << c.name;
    std::string one_by_one;
    for (int r = c.count - 2; r <= c.count + 1; ++r) {
      read_record(1, r);
      one_by_one += record_buffer(1);
    }
    EXPECT_BYTES(records, one_by_one) << c.name;
    // The second of the three records starts at byte 128 of the result.
    EXPECT_EQ(read_records(1, 1, 3).substr(128, 7), "CHANGED") << c.name;
    EXPECT_EQ(read_records(1, 5, 0), "") << c.name;
    EXPECT_EQ(error_of([] { read_records(1, 0, 2); }), code(ErrorCode::bad_record_number))
        << c.name;
    // The first record number is still allowed but the second is not, so the check has to cover
    // the whole range asked for.
    EXPECT_EQ(error_of([] { read_records(1, 2147483647, 2); }), code(ErrorCode::bad_record_number))
        << c.name;
    EXPECT_EQ(error_of([] { read_records(1, 1, -1); }), code(ErrorCode::illegal_function_call))
        << c.name;
    close_file(1);
  }
}

TEST_F(RecordFileTest, SeveralRecordsAreWrittenAtOnceAndSeenByLaterReads) {
  open_record_file("MANY.FIL", 1, 4);
  declare_fields(1, {4});
  read_record(1, 2);  // a window over the still empty file
  // Three records of 4 bytes in one call. They must also reach the window that the read above left
  // without any bytes.
  write_records(1, 1, "AAAABBBBCCCC");
  EXPECT_EQ(file("MANY.FIL"), "AAAABBBBCCCC");
  read_record(1, 2);
  EXPECT_EQ(field(1, 0), "BBBB");
  write_records(1, 3, "DDDD");
  read_record(1, 3);
  EXPECT_EQ(field(1, 0), "DDDD");
  EXPECT_EQ(error_of([] { write_records(1, 1, "EEEEE"); }), code(ErrorCode::illegal_function_call));
  EXPECT_EQ(error_of([] { write_records(1, 0, "EEEE"); }), code(ErrorCode::bad_record_number));
  // Both refused calls were turned down before anything was written; only the rewrite of record 3
  // shows.
  EXPECT_EQ(file("MANY.FIL"), "AAAABBBBDDDD");
}

TEST_F(RecordFileTest, CloseFreesTheNumberAndForgetsTheFields) {
  open_record_file("A.FIL", 1, 10);
  declare_fields(1, {10});
  close_file(1);
  EXPECT_FALSE(file_open(1));
  close_file(1);  // closing a free number does nothing
  open_record_file("B.FIL", 1, 10);
  // The number is open again, for another file, but the field list of its former file is gone.
  EXPECT_EQ(error_of([] { field(1, 0); }), code(ErrorCode::illegal_function_call));
  open_record_file("C.FIL", 2, 10);
  open_record_file("D.FIL", 3, 10);
  close_all();
  for (int file = 1; file <= 3; ++file) EXPECT_FALSE(file_open(file));
  // Numbers outside 1-3 are simply not open here; this call raises no error for them.
  EXPECT_FALSE(file_open(0));
  EXPECT_FALSE(file_open(4));
}

TEST_F(RecordFileTest, EachErrorOfTheCalls) {
  put_file("DATA.FIL", numbered_records(2));
  put_file("PLAIN", "x");
  std::filesystem::create_directory(dir() / "SUBDIR");
  open_record_file("DATA.FIL", 1, 128);
  declare_fields(1, {7, 121});
  open_for_reading("DATA.FIL", 2);

  struct Case {
    const char* name;
    std::function<void()> call;
    ErrorCode expected;
  } cases[] = {
      {"file number 0", [] { open_record_file("X.FIL", 0, 10); }, ErrorCode::bad_file_number},
      {"file number 4", [] { open_for_reading("DATA.FIL", 4); }, ErrorCode::bad_file_number},
      {"read from a free number", [] { read_record(3, 1); }, ErrorCode::bad_file_number},
      {"write to a free number", [] { write_record(3, 1); }, ErrorCode::bad_file_number},
      {"length of a free number", [] { file_length(3); }, ErrorCode::bad_file_number},
      {"count of a free number", [] { record_count(3); }, ErrorCode::bad_file_number},
      {"field of a free number", [] { field(3, 0); }, ErrorCode::bad_file_number},
      {"flush of a free number", [] { flush_to_disk(3); }, ErrorCode::bad_file_number},
      {"close number 7", [] { close_file(7); }, ErrorCode::bad_file_number},
      {"fields on a free number", [] { declare_fields(3, {1}); }, ErrorCode::bad_file_mode},
      {"read on a test-only file", [] { read_record(2, 1); }, ErrorCode::bad_file_mode},
      {"write on a test-only file", [] { write_record(2, 1); }, ErrorCode::bad_file_mode},
      {"fields on a test-only file", [] { declare_fields(2, {1}); }, ErrorCode::bad_file_mode},
      {"fields too wide",
       [] {
         declare_fields(1, {100, 29});
       },
       ErrorCode::field_overflow},
      {"negative width", [] { declare_fields(1, {-1}); }, ErrorCode::illegal_function_call},
      {"undeclared field", [] { field(1, 2); }, ErrorCode::illegal_function_call},
      {"read record 0", [] { read_record(1, 0); }, ErrorCode::bad_record_number},
      {"read record -1", [] { read_record(1, -1); }, ErrorCode::bad_record_number},
      {"write record 0", [] { write_record(1, 0); }, ErrorCode::bad_record_number},
      {"record past 2^31-1", [] { read_record(1, 2147483648LL); }, ErrorCode::bad_record_number},
      {"number in use", [] { open_record_file("Y.FIL", 1, 10); }, ErrorCode::file_already_open},
      {"length 0", [] { open_record_file("Y.FIL", 3, 0); }, ErrorCode::illegal_function_call},
      {"length 32768", [] { open_record_file("Y.FIL", 3, 32768); },
       ErrorCode::illegal_function_call},
      {"missing file", [] { open_for_reading("NONE.FIL", 3); }, ErrorCode::file_not_found},
      {"delete missing", [] { delete_file("NONE.FIL"); }, ErrorCode::file_not_found},
      {"empty name", [] { open_record_file("", 3, 10); }, ErrorCode::bad_file_name},
      {"zero byte", [] { open_record_file(std::string_view("A\0B", 3), 3, 10); },
       ErrorCode::bad_file_name},
      {"wildcard *", [] { open_record_file("A*.FIL", 3, 10); }, ErrorCode::bad_file_name},
      {"wildcard ?", [] { open_for_reading("DATA.FI?", 3); }, ErrorCode::bad_file_name},
      {"name too long", [] { open_record_file(std::string(300, 'N'), 3, 10); },
       ErrorCode::bad_file_name},
      {"delete empty", [] { delete_file(""); }, ErrorCode::bad_file_name},
      {"missing directory", [] { open_record_file("NODIR/X.FIL", 3, 10); },
       ErrorCode::path_not_found},
      {"missing directory, reading", [] { open_for_reading("NODIR/X.FIL", 3); },
       ErrorCode::path_not_found},
      {"file as directory", [] { open_record_file("PLAIN/X.FIL", 3, 10); },
       ErrorCode::path_not_found},
      {"delete in missing directory", [] { delete_file("NODIR/*"); }, ErrorCode::path_not_found},
      {"directory", [] { open_record_file("SUBDIR", 3, 10); }, ErrorCode::path_file_access_error},
      {"directory, reading", [] { open_for_reading("SUBDIR", 3); },
       ErrorCode::path_file_access_error},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(c.call), code(c.expected)) << c.name;
    close_file(3);
  }
  read_record(1, 2);  // the files in use are unharmed
  EXPECT_EQ(field(1, 0), "R000002");
  flush_to_disk(1);
  EXPECT_EQ(file_length(2), 256);
}

TEST_F(RecordFileTest, AShortWriteIsDiskFullAndTheLengthCountsWhatReachedTheFile) {
  open_record_file("LIMIT.FIL", 1, 128);
  declare_fields(1, {128});
  // A read before the child starts, so the layer already has a view of the empty file that the
  // partial write has to correct.
  read_record(1, 1);
  set_field(1, 0, std::string(128, 'X'));
  EXPECT_EXIT(exit_with([] {
                ::signal(SIGXFSZ, SIG_IGN);
                // Record 1 ends at byte 128, so the limit of 200 leaves 72 bytes for record 2.
                // SIGXFSZ is ignored above, since it would otherwise end the child instead of
                // letting the write fail. The limit lasts only as long as the child.
                const rlimit limit{200, 200};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                write_record(1, 1);
                const int error = error_of([] { write_record(1, 2); });
                if (error != code(ErrorCode::disk_full)) return 1;
                if (file_length(1) != 200) return 2;
                read_record(1, 2);
                // The 72 bytes that arrived are read back, and the 56 behind them count as past
                // the end.
                if (record_buffer(1) != std::string(72, 'X') + std::string(56, '\0')) return 3;
                return 0;
              }),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(RecordFileTest, NoFreeHandleIsTooManyFiles) {
  EXPECT_EXIT(exit_with([] {
                // A low limit keeps the loop below short; it copies handle 0 until none is left.
                const rlimit limit{32, 32};
                ::setrlimit(RLIMIT_NOFILE, &limit);
                while (::dup(0) >= 0) {
                }
                // The error code itself becomes the exit status, which the expectation below
                // compares.
                return error_of([] { open_record_file("X.FIL", 1, 10); });
              }),
              ::testing::ExitedWithCode(code(ErrorCode::too_many_files)), "");
}

TEST_F(RecordFileTest, RefusedReadWriteAccessFallsBack) {
  put_file("READONLY.FIL", "ABCD");
  put_file("WRITEONLY.FIL", "ABCD");
  ::chmod((dir() / "READONLY.FIL").c_str(), 0444);
  ::chmod((dir() / "WRITEONLY.FIL").c_str(), 0222);
  std::filesystem::create_directory(dir() / "LOCKED");
  ::chmod((dir() / "LOCKED").c_str(), 0555);
  const auto where = dir();
  // Root's rights cannot be taken back once given up, so this runs in a child and leaves the other
  // tests as they were.
  EXPECT_EXIT(exit_with([&where] {
                become_unprivileged(where);
                open_record_file("READONLY.FIL", 1, 4);
                read_record(1, 1);
                if (record_buffer(1) != "ABCD") return 1;
                if (error_of([] { write_record(1, 1); }) != code(ErrorCode::path_file_access_error))
                  return 2;
                open_record_file("WRITEONLY.FIL", 2, 4);
                declare_fields(2, {4});
                set_field(2, 0, "WXYZ");
                write_record(2, 2);
                // The file had one record of 4 bytes; writing record 2 makes it 8. The length is
                // known although the handle cannot read.
                if (file_length(2) != 8) return 3;
                if (error_of([] { read_record(2, 1); }) != code(ErrorCode::path_file_access_error))
                  return 4;
                // The folder has no write permission, so the new file cannot be created in it and
                // no fallback helps.
                if (error_of([] { open_record_file("LOCKED/NEW.FIL", 3, 4); }) !=
                    code(ErrorCode::path_file_access_error))
                  return 5;
                return 0;
              }),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(RecordFileTest, DeleteMatchesWildcardsInTheDirectory) {
  for (const char* name : {"A1.FIL", "A2.FIL", "AB.FIL", "B1.FIL", "A1.TXT", ".A1.FIL"}) {
    put_file(name, "x");
  }
  // A folder whose name matches the pattern: it must neither be deleted nor count as a match.
  std::filesystem::create_directory(dir() / "A3.FIL");
  delete_file("A?.FIL");
  for (const char* gone : {"A1.FIL", "A2.FIL", "AB.FIL"}) {
    EXPECT_FALSE(std::filesystem::exists(dir() / gone)) << gone;
  }
  for (const char* kept : {"B1.FIL", "A1.TXT", ".A1.FIL", "A3.FIL"}) {
    EXPECT_TRUE(std::filesystem::exists(dir() / kept)) << kept;
  }
  // Only the folder A3.FIL still matches, which is the same as no match.
  EXPECT_EQ(error_of([] { delete_file("A?.FIL"); }), code(ErrorCode::file_not_found));
  delete_file("*");
  EXPECT_TRUE(std::filesystem::exists(dir() / ".A1.FIL"));
  EXPECT_FALSE(std::filesystem::exists(dir() / "B1.FIL"));
  delete_file(".A*");
  EXPECT_FALSE(std::filesystem::exists(dir() / ".A1.FIL"));
}

TEST_F(RecordFileTest, DeleteRefusesAnOpenFileAndDeletesNothing) {
  put_file("ZEMSORT.FIL", "x");
  put_file("ZEMSORT.BAK", "x");
  open_record_file("ZEMSORT.FIL", 2, 10);
  // The pattern matches both files and only one is open, so the closed one must survive whatever
  // the order in which the folder lists them.
  EXPECT_EQ(error_of([] { delete_file("ZEMSORT.*"); }), code(ErrorCode::file_already_open));
  EXPECT_TRUE(std::filesystem::exists(dir() / "ZEMSORT.BAK"));
  close_file(2);
  delete_file("ZEMSORT.FIL");
  EXPECT_FALSE(std::filesystem::exists(dir() / "ZEMSORT.FIL"));
}

TEST_F(RecordFileTest, ATerminationSignalEndsTheProgramAtTheNextRecord) {
  put_file("DATA.FIL", "AAAA");
  open_record_file("DATA.FIL", 1, 4);
  declare_fields(1, {4});
  // Differs from the file's "AAAA", so a write that went ahead despite the signal would show in
  // the file.
  set_field(1, 0, "ZZZZ");
  struct Case {
    const char* name;
    int signal_number;
    void (*call)();
  } cases[] = {
      {"read, SIGTERM", SIGTERM, [] { read_record(1, 1); }},
      {"write, SIGHUP", SIGHUP, [] { write_record(1, 1); }},
  };
  for (const Case& c : cases) {
    request_termination(c.signal_number);
    try {
      c.call();
      ADD_FAILURE() << c.name << ": the call went on";
    } catch (const ProgramEnd& end) {
      // The shell's convention for an end by signal: 128 + 15 = 143 for SIGTERM, 128 + 1 = 129 for
      // SIGHUP.
      EXPECT_EQ(end.status, 128 + c.signal_number) << c.name;
    }
    // Without this the pending request would also end the next case and the read after the loop.
    request_termination(0);  // no signal pending any more
  }
  EXPECT_BYTES(file("DATA.FIL"), "AAAA");
  read_record(1, 1);
  EXPECT_EQ(record_buffer(1), "AAAA");
}

// Opens the file with one field as long as the record, and writes and flushes record 1.
void open_with_flushed_record(std::string_view name, int file, std::string_view record) {
  // The record length is taken from the text, so the field is neither padded nor cut and the file
  // holds exactly these bytes.
  open_record_file(name, file, static_cast<int>(record.size()));
  declare_fields(file, {static_cast<int>(record.size())});
  set_field(file, 0, record);
  write_record(file, 1);
  flush_to_disk(file);
}

// What a power loss leaves: a record file created by opening it keeps its name and its records
// once flushed; a file put in another's place by replace_file is found under that name; a record
// written and not flushed may be lost.
TEST_F(RecordFileTest, FlushedRecordsAndReplacedFilesSurviveAPowerLoss) {
  put_file("OLD.FIL", "OLD");
  testing::PowerCut power(dir(), 1000);
  {
    // The hook is confined to this block, so it is gone before restore_disk puts the folder into
    // the state after the cut.
    const ScopedFaultHook watched(power.hook());
    open_with_flushed_record("NEXT.TMP", 2, "NEW");
    close_file(2);
    replace_file("NEXT.TMP", "OLD.FIL");
    open_with_flushed_record("NEW.FIL", 1, "ABCD");
    // Record 2 is written and closed but not flushed, so after the cut the file is expected to end
    // with record 1.
    set_field(1, 0, "LOST");
    write_record(1, 2);
    close_file(1);
  }
  power.restore_disk();
  EXPECT_EQ(file("NEW.FIL"), "ABCD");
  EXPECT_EQ(file("OLD.FIL"), "NEW");
  EXPECT_FALSE(std::filesystem::exists(dir() / "NEXT.TMP"));
}

// A file created where a link of the user's own leads has the names of that folder forced, not
// those of the folder of the link.
TEST_F(RecordFileTest, AFileCreatedThroughALinkHasItsOwnFoldersNamesForced) {
  std::filesystem::create_directory(dir() / "synced");
  // The target does not exist yet, so opening the link is what creates REAL.FIL. The relative path
  // counts from the folder of the link.
  ASSERT_EQ(::symlink("synced/REAL.FIL", (dir() / "LINKED.FIL").c_str()), 0);
  std::vector<std::string> forced_folders;
  {
    const ScopedFaultHook watched([&](SystemCall call, std::string_view target) {
      if (call == SystemCall::sync_directory) forced_folders.emplace_back(target);
      return 0;
    });
    open_with_flushed_record("LINKED.FIL", 1, "ABCD");
    // A second flush, after the one in the helper: the name is forced once after the creation, so
    // the list must still hold a single folder.
    flush_to_disk(1);
    close_file(1);
  }
  EXPECT_EQ(file("synced/REAL.FIL"), "ABCD");
  ASSERT_EQ(forced_folders.size(), 1u);
  // Compares the folders themselves and not the spelling of their paths, which may differ.
  EXPECT_TRUE(std::filesystem::equivalent(dir() / forced_folders[0], dir() / "synced"))
      << forced_folders[0];
}

}  // namespace
}  // namespace console
