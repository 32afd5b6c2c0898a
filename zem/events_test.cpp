// The events file: the record layout both ways, damaged and free records, the first free record
// reused, the torn tail, durable writes, and files that are created only when something is added.
#include "zem/events.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "console/error.h"
#include "console/fault_injection.h"
#include "console/record_file.h"
#include "console/testing/session.h"
#include "zem/zem_testing.h"

namespace zem {
namespace {

using console::testing::code;
using console::testing::error_of;

using EventsTest = console::testing::LayerFixture;

using testing::event;

// Full stored records, which the tests join end to end to build a file or to state the bytes they
// expect.
const std::string blank = testing::free_event();
const std::string lunch = event("03051230LUNCH WITH KH");
const std::string holiday = event("0305    BANK HOLIDAY");

TEST(EventRecord, NamesAndLayout) {
  EXPECT_EQ(events_file_name(1991), "ZEMEVT91.FIL");
  // 2005 checks that the zero of "05" is not lost.
  EXPECT_EQ(events_file_name(2005), "ZEMEVT05.FIL");
  EXPECT_EQ(event_record({3, 5, "1230", "LUNCH WITH KH"}), lunch);
  EXPECT_EQ(event_record({3, 5, "", "BANK HOLIDAY"}), holiday);
  EXPECT_EQ(event_record({12, 31, "2359", std::string(30, 'X')}), "12312359" + std::string(27, 'X'))
      << "the text is cut to its 27 bytes";
}

// The good records come with the appointment they must give, and the refused ones with no value.
// The 29 February record appears under two years to show that the year alone changes the outcome.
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
  // Each case is named in the failure message, and one failing case does not stop the rest.
  for (const Case& c : cases) {
    EXPECT_EQ(read_event_record(c.record, c.year), c.expected) << c.name;
  }
}

// The notes D and F of 5 March come first in the order given, then E and G, both at 0800, then C
// at 1400. B comes last although its time is earlier than C's, because its date is 6 March.
TEST(EventRecord, TimesInDayOrderWithDayNotesFirst) {
  std::vector<StoredAppointment> day = {{1, {3, 6, "0900", "B"}}, {2, {3, 5, "1400", "C"}},
                                        {3, {3, 5, "", "D"}},     {4, {3, 5, "0800", "E"}},
                                        {5, {3, 5, "", "F"}},     {6, {3, 5, "0800", "G"}}};
  sort_by_time(day);
  std::string order;
  for (const StoredAppointment& stored : day) order += stored.appointment.text;
  EXPECT_EQ(order, "DFEGCB");
}

// Opening and reading must both leave the directory without the file; only add_to_year may make
// it.
TEST_F(EventsTest, AMissingFileIsEmptyAndOnlyAnAdditionCreatesIt) {
  EXPECT_FALSE(open_events_file(1991));
  EXPECT_FALSE(console::file_open(events_file_number));
  EXPECT_TRUE(read_year(1991).empty());
  EXPECT_FALSE(std::filesystem::exists(dir() / "ZEMEVT91.FIL"));

  EXPECT_EQ(add_to_year(1991, {3, 5, "1230", "LUNCH WITH KH"}), 1);
  EXPECT_FALSE(console::file_open(events_file_number));
  // The file is exactly the one record, which also shows that no header is written.
  EXPECT_BYTES(file("ZEMEVT91.FIL"), lunch);
}

// The first addition fills the free record 2. With none left, the second goes after record 3 and
// becomes 4. Deleting record 1 makes it the first free one, so the last addition lands there.
TEST_F(EventsTest, AdditionsTakeTheFirstFreeRecordAndDeletionBlanksInPlace) {
  put_file("ZEMEVT91.FIL", lunch + blank + holiday);
  ASSERT_TRUE(open_events_file(1991));
  EXPECT_EQ(add_appointment({4, 1, "0915", "DENTIST"}), 2);
  EXPECT_EQ(add_appointment({4, 2, "", "TRIP"}), 4);
  delete_appointment(1);
  replace_appointment(3, {3, 5, "", "HOLIDAY"});
  EXPECT_EQ(add_appointment({5, 1, "1000", "X"}), 1);
  close_events_file();
  // Records 2 and 4 must come through the later deletion and replacement unchanged.
  EXPECT_BYTES(file("ZEMEVT91.FIL"), event("05011000X") + event("04010915DENTIST") +
                                         event("0305    HOLIDAY") + event("0402    TRIP"));
}

// Month 13 makes record 1 unreadable but not free. The good record must keep its number 2 although
// it is the only one returned, since later writes go by that number, and the addition must go to
// 3.
TEST_F(EventsTest, DamagedRecordsAreSkippedAndNeverReused) {
  const std::string damaged = event("13401200BROKEN");
  put_file("ZEMEVT91.FIL", damaged + lunch);
  ASSERT_TRUE(open_events_file(1991));
  const auto appointments = read_appointments(1991);
  ASSERT_EQ(appointments.size(), 1u);
  EXPECT_EQ(appointments[0].record, 2);
  EXPECT_EQ(add_appointment({3, 6, "", "NEXT"}), 3);
  close_events_file();
  // The first 70 bytes are the two old records of 35 bytes each.
  EXPECT_BYTES(file("ZEMEVT91.FIL").substr(0, 70), damaged + lunch);
}

// The file is 39 bytes long: one whole record and 4 bytes over. The addition becomes record 2,
// starting at byte 36, so it covers the torn bytes instead of following them.
TEST_F(EventsTest, ATornTailIsNotReadAndTheNextAdditionOverwritesIt) {
  put_file("ZEMEVT91.FIL", lunch + "0306");
  ASSERT_TRUE(open_events_file(1991));
  EXPECT_EQ(read_appointments(1991).size(), 1u);
  EXPECT_EQ(add_appointment({3, 7, "", "NEXT"}), 2);
  close_events_file();
  EXPECT_BYTES(file("ZEMEVT91.FIL"), lunch + event("0307    NEXT"));
}

// With every sync made to fail, a write that skipped the sync would return without an error and
// the test would notice.
TEST_F(EventsTest, EveryWriteIsForcedToTheDisk) {
  put_file("ZEMEVT91.FIL", lunch);
  ASSERT_TRUE(open_events_file(1991));
  // The hook is set after the file is opened, so the failures fall on the three writes under test,
  // and it ends with the scope.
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
  // Adding, replacing and deleting are each tried, and each must pass the failure on to its
  // caller.
  for (const auto& write : writes) {
    EXPECT_EQ(error_of(write), code(console::ErrorCode::path_file_access_error));
  }
}

}  // namespace
}  // namespace zem
