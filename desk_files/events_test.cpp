// The events file: the record layout both ways, damaged and free records, the first free record
// reused, the torn tail, durable writes, files that are created only when something is added, the
// bound on a file's length, and an addition of many appointments finished after it was cut short.
#include "desk_files/events.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "console/error.h"
#include "console/fault_injection.h"
#include "console/record_file.h"
#include "console/testing/session.h"
#include "desk_files/desk_testing.h"

namespace desk {
namespace {

using console::testing::code;
using console::testing::error_of;
using console::testing::no_error;

using EventsTest = console::testing::LayerFixture;

using testing::event;

const std::string blank = testing::free_event();
const std::string lunch = event("03051230LUNCH WITH KH");
const std::string holiday = event("0305    BANK HOLIDAY");

TEST(EventRecord, FileNamesAndTheYearDigitsTheyHold) {
  EXPECT_EQ(events_file_name("03-05-1991"), "ZEMEVT91.FIL");
  EXPECT_EQ(events_file_name("05"), "ZEMEVT05.FIL");
  const struct Case {
    const char* name;
    std::optional<int> digits;
  } cases[] = {
      {"ZEMEVT91.FIL", 91},           {"ZEMEVT00.FIL", 0},
      {"ZEMEVT9.FIL", std::nullopt},  {"ZEMEVT991.FIL", std::nullopt},
      {"ZEMEVTAB.FIL", std::nullopt}, {"zemevt91.fil", std::nullopt},
      {"ZEMEVT91.JNL", std::nullopt}, {"ZEMDON91.FIL", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(year_digits_of_events_file(c.name), c.digits) << c.name;
}

TEST(EventRecord, NamesAndLayout) {
  EXPECT_EQ(events_file_name(1991), "ZEMEVT91.FIL");
  EXPECT_EQ(events_file_name(2005), "ZEMEVT05.FIL");
  EXPECT_EQ(event_record({3, 5, "1230", "LUNCH WITH KH"}), lunch);
  EXPECT_EQ(event_record({3, 5, "", "BANK HOLIDAY"}), holiday);
  EXPECT_EQ(event_record({12, 31, "2359", std::string(30, 'X')}), "12312359" + std::string(27, 'X'))
      << "the text is cut to its 27 bytes";
}

TEST(EventRecord, ReadsOnlyRealDatesAndTimesOfTheFilesYear) {
  struct Case {
    const char* name;
    std::string record;
    int year;
    std::optional<Appointment> expected;
  } cases[] = {
      {"timed", lunch, 1991, Appointment{3, 5, "1230", "LUNCH WITH KH"}},
      {"day note", holiday, 1991, Appointment{3, 5, "", "BANK HOLIDAY"}},
      {"leading blanks of the text kept", event("01010000  NEW YEAR"), 1991,
       Appointment{1, 1, "0000", "  NEW YEAR"}},
      {"29 February of a leap year", event("02291200LEAP"), 1992,
       Appointment{2, 29, "1200", "LEAP"}},
      {"29 February otherwise", event("02291200LEAP"), 1991, std::nullopt},
      {"free", blank, 1991, std::nullopt},
      {"zero bytes", std::string(event_record_length, '\0'), 1991, std::nullopt},
      {"month 13", event("13011200X"), 1991, std::nullopt},
      {"day 0", event("01001200X"), 1991, std::nullopt},
      {"hour 24", event("01012400X"), 1991, std::nullopt},
      {"minute 60", event("01011260X"), 1991, std::nullopt},
      {"time half blank", event("010112  X"), 1991, std::nullopt},
      {"date with a blank", event(" 1011200X"), 1991, std::nullopt},
      {"short", "0101", 1991, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_event_record(c.record, c.year), c.expected) << c.name;
  }
}

TEST(EventRecord, TimesInDayOrderWithDayNotesFirst) {
  std::vector<StoredAppointment> day = {{1, {3, 6, "0900", "B"}}, {2, {3, 5, "1400", "C"}},
                                        {3, {3, 5, "", "D"}},     {4, {3, 5, "0800", "E"}},
                                        {5, {3, 5, "", "F"}},     {6, {3, 5, "0800", "G"}}};
  sort_by_time(day);
  std::string order;
  for (const StoredAppointment& stored : day) order += stored.appointment.text;
  EXPECT_EQ(order, "DFEGCB");
}

TEST_F(EventsTest, AMissingFileIsEmptyAndOnlyAnAdditionCreatesIt) {
  EXPECT_FALSE(open_events_file(1991));
  EXPECT_FALSE(console::file_open(events_file_number));
  const YearFile missing = read_year_file(1991);
  EXPECT_TRUE(missing.appointments.empty() && missing.free_records.empty());
  EXPECT_EQ(missing.whole_records, 0);
  EXPECT_FALSE(std::filesystem::exists(dir() / "ZEMEVT91.FIL"));

  add_placed_appointments({{1991, 1, {3, 5, "1230", "LUNCH WITH KH"}}});
  EXPECT_FALSE(console::file_open(events_file_number));
  EXPECT_BYTES(file("ZEMEVT91.FIL"), lunch);
}

TEST_F(EventsTest, AdditionsTakeTheFirstFreeRecordAndDeletionBlanksInPlace) {
  put_file("ZEMEVT91.FIL", lunch + blank + holiday);
  ASSERT_TRUE(open_events_file(1991));
  EXPECT_EQ(add_appointment({4, 1, "0915", "DENTIST"}), 2);
  EXPECT_EQ(add_appointment({4, 2, "", "TRIP"}), 4);
  delete_appointment(1);
  replace_appointment(3, {3, 5, "", "HOLIDAY"});
  EXPECT_EQ(add_appointment({5, 1, "1000", "X"}), 1);
  close_events_file();
  EXPECT_BYTES(file("ZEMEVT91.FIL"), event("05011000X") + event("04010915DENTIST") +
                                         event("0305    HOLIDAY") + event("0402    TRIP"));
}

TEST_F(EventsTest, DamagedRecordsAreSkippedAndNeverReused) {
  const std::string damaged = event("13401200BROKEN");
  put_file("ZEMEVT91.FIL", damaged + lunch);
  ASSERT_TRUE(open_events_file(1991));
  const auto appointments = read_appointments(1991);
  ASSERT_EQ(appointments.size(), 1u);
  EXPECT_EQ(appointments[0].record, 2);
  EXPECT_EQ(add_appointment({3, 6, "", "NEXT"}), 3);
  close_events_file();
  EXPECT_BYTES(file("ZEMEVT91.FIL").substr(0, 70), damaged + lunch);
}

TEST_F(EventsTest, ATornTailIsNotReadAndTheNextAdditionOverwritesIt) {
  put_file("ZEMEVT91.FIL", lunch + "0306");
  ASSERT_TRUE(open_events_file(1991));
  EXPECT_EQ(read_appointments(1991).size(), 1u);
  EXPECT_EQ(add_appointment({3, 7, "", "NEXT"}), 2);
  close_events_file();
  EXPECT_BYTES(file("ZEMEVT91.FIL"), lunch + event("0307    NEXT"));
}

TEST_F(EventsTest, EveryWriteIsForcedToTheDisk) {
  put_file("ZEMEVT91.FIL", lunch);
  ASSERT_TRUE(open_events_file(1991));
  console::ScopedFaultHook failing_sync(console::fail_calls(console::SystemCall::sync, EIO));
  const std::function<void()> writes[] = {
      [] {
        add_appointment({3, 6, "", "A"});
      },
      [] {
        replace_appointment(1, {3, 6, "", "B"});
      },
      [] { delete_appointment(1); },
  };
  for (const auto& write : writes) {
    EXPECT_EQ(error_of(write), code(console::ErrorCode::path_file_access_error));
  }
}

std::string first_record_of(const std::filesystem::path& path) {
  std::string record(event_record_length, '\0');
  std::ifstream(path, std::ios::binary).read(record.data(), event_record_length);
  return record;
}

constexpr std::uintmax_t full_length = max_event_records * event_record_length;

TEST_F(EventsTest, AFileLongerThanAYearCanHoldIsRefusedBeforeItIsRead) {
  const struct Case {
    const char* name;
    std::uintmax_t length;
    std::string refusal;
  } cases[] = {
      {"full", full_length, ""},
      {"full with a torn tail", full_length + event_record_length - 1, ""},
      {"one record more", full_length + event_record_length,
       "ZEMEVT91.FIL holds 105409 records, more than the 105408 a year's events file can hold"},
      {"2 GiB, sparse", std::uintmax_t{1} << 31,
       "ZEMEVT91.FIL holds 61356675 records, more than the 105408 a year's events file can hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::put_long_file(dir() / "ZEMEVT91.FIL", lunch, c.length);
    const YearFile read = read_year_file(1991);
    EXPECT_EQ(read.refusal, c.refusal);
    EXPECT_EQ(read.appointments.size(), c.refusal.empty() ? 1u : 0u);
    const int expected =
        c.refusal.empty() ? no_error : code(console::ErrorCode::path_file_access_error);
    EXPECT_EQ(error_of([] { open_events_file(1991); }), expected);
    close_events_file();
    EXPECT_EQ(error_of([] { create_events_file(1991); }), expected);
    close_events_file();
    EXPECT_EQ(std::filesystem::file_size(dir() / "ZEMEVT91.FIL"), c.length);
    EXPECT_BYTES(first_record_of(dir() / "ZEMEVT91.FIL"), lunch);
  }
}

TEST_F(EventsTest, AFullFileTakesNoFurtherAppointment) {
  testing::put_long_file(dir() / "ZEMEVT91.FIL", lunch, full_length);
  ASSERT_TRUE(open_events_file(1991));
  EXPECT_EQ(error_of([] {
              add_appointment({3, 6, "", "ONE MORE"});
            }),
            code(console::ErrorCode::disk_full));
  delete_appointment(1);
  EXPECT_EQ(add_appointment({3, 6, "", "ONE MORE"}), 1) << "a free record is taken";
  close_events_file();
  EXPECT_EQ(std::filesystem::file_size(dir() / "ZEMEVT91.FIL"), full_length);
}

TEST(EventRecord, AdditionsTakeTheFreeRecordsThenTheEndUpToTheBound) {
  const YearFile file{{}, {2, 5}, max_event_records - 2, ""};
  const std::int64_t expected[] = {2, 5, max_event_records - 1, max_event_records, 0, 0};
  for (std::size_t nth = 0; nth < std::size(expected); ++nth) {
    EXPECT_EQ(record_for_addition(file, nth), expected[nth]) << nth;
  }
}

// The intent file of an addition of the records, each given as its year, number and bytes.
std::string intent_of(std::initializer_list<std::tuple<int, int, std::string>> records) {
  std::string text = "ADD\n";
  for (const auto& [year, record, bytes] : records) {
    text += std::to_string(year) + " " + std::to_string(record) + " ";
    for (const unsigned char byte : bytes) {
      static constexpr char digits[] = "0123456789ABCDEF";
      text += {digits[byte >> 4], digits[byte & 15]};
    }
    text += "\n";
  }
  return text + "END\n";
}

// FAIR was planned for the free record 2, REVIEW for record 3, after the end of the file (which
// ends in a torn tail); whatever the interrupted addition left in record 2, the next open stores
// each of them once and keeps what another program wrote there.
TEST_F(EventsTest, AnAdditionCutShortIsFinishedBeforeAnEventsFileIsOpened) {
  const std::string fair = event("0306    FAIR");
  const std::string review = event("03071000REVIEW");
  const std::string other = event("03081200OTHER");
  const struct Case {
    const char* name;
    std::string record_2;
    std::string expected;
  } cases[] = {
      {"nothing written yet", blank, lunch + fair + review},
      {"cut short after its start", fair.substr(0, 10) + blank.substr(10), lunch + fair + review},
      {"cut short before its end", blank.substr(0, 20) + fair.substr(20), lunch + fair + review},
      {"written", fair, lunch + fair + review},
      {"free, with text left behind its blank date", event("    1200OLD TEXT"),
       lunch + fair + review},
      {"taken by another appointment", other, lunch + other + review + fair},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put_file("ZEMEVT91.FIL", lunch + c.record_2 + "0307");
    put_file("ZEMEVT.JNL", intent_of({{1991, 2, fair}, {1991, 3, review}}));
    ASSERT_FALSE(open_events_file(1992));
    EXPECT_BYTES(file("ZEMEVT91.FIL"), c.expected);
    EXPECT_FALSE(std::filesystem::exists(dir() / "ZEMEVT.JNL"));
  }
}

TEST_F(EventsTest, AnIntentFileThisProgramDidNotWriteEndsItWithNothingChanged) {
  const std::string fair = event("0306    FAIR");
  const std::string damaged[] = {
      "REMOVE\nEND\n",
      intent_of({{1991, 2, fair}}).replace(0, 3, "ADD "),
      intent_of({{1991, 0, fair}}),
      intent_of({{1991, max_event_records + 1, fair}}),
      intent_of({{1991, 2, event("13061200MONTH 13")}}),
      intent_of({{1991, 2, fair.substr(0, 34)}}),
      intent_of({{1991, 2, fair}}).replace(11, 1, "g"),
      intent_of({{1991, 2, fair}, {1991, 2, event("0307    TRIP")}}),
  };
  for (const std::string& intent : damaged) {
    SCOPED_TRACE(intent);
    put_file("ZEMEVT91.FIL", lunch + blank);
    put_file("ZEMEVT.JNL", intent);
    EXPECT_EQ(error_of([] { read_year_file(1991); }),
              code(console::ErrorCode::path_file_access_error));
    EXPECT_BYTES(file("ZEMEVT91.FIL"), lunch + blank);
    EXPECT_EQ(file("ZEMEVT.JNL"), intent);
  }
}

}  // namespace
}  // namespace desk
