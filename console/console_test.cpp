// The console calls over the screen model: colour and position checks, number items, key traps,
// soft keys, a key handed back, the wait for a key with a deadline and Num Lock.
#include "console/console.h"

#include <gtest/gtest.h>

#include "console/error.h"
#include "console/testing/session.h"

namespace console {
namespace {

using testing::colour;

class Console : public testing::LayerFixture {};

TEST_F(Console, OutOfRangeColoursAndPositionsAreIllegal) {
  // Each value lies one step outside its range, so a limit that is off by one shows up here.
  const std::vector<std::function<void()>> calls = {
      [] { set_colour(32, 0); },     [] { set_colour(-1, 0); }, [] { set_colour(0, 16); },
      [] { locate(0, 1); },          [] { locate(26, 1); },     [] { locate(1, 81); },
      [] { set_soft_key(11, "x"); },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(testing::error_of(calls[i]), testing::code(ErrorCode::illegal_function_call))
        << "call " << i;
  }
}

TEST_F(Console, ColoursReachTheCells) {
  set_colour(0, 15);
  locate(1, 1);
  print_text("a");
  set_colour(19, 0);
  print_text("b");
  // Only the low three bits of background 15 reach the cell, which leaves 7.
  EXPECT_EQ(screen().at(1, 1).attr, colour(0, 7));
  // Foreground 19 is 16 + 3: the blink bit 0x80 and colour 3, on background 0.
  EXPECT_EQ(screen().at(1, 2).attr, 0x83);
  set_colour(15, 1);
  clear_screen();
  // The last cell stands for the whole screen: the clear must reach it with the new colours.
  EXPECT_EQ(screen().at(25, 80).attr, colour(15, 1));
}

TEST_F(Console, NumbersAreItemsWithATrailingSpace) {
  struct Case {
    double value;
    std::string text;
  };
  // A positive number has a leading space where the minus sign would stand. " 5 " is three
  // characters, so the cursor ends in column 4.
  for (const Case& c : std::vector<Case>{{5, " 5 "}, {-5, "-5 "}, {10000000, " 1E+07 "}}) {
    locate(1, 1);
    print_number(c.value);
    EXPECT_EQ(screen().row_text(1).substr(0, c.text.size()), c.text);
    EXPECT_EQ(cursor_column(), static_cast<int>(c.text.size()) + 1);
  }
  locate(2, 1);
  print_formatted("###", 7);
  print_formatted("###", 1234);
  // 7 is padded to the three places; 1234 needs four, so it comes out whole behind "%".
  EXPECT_EQ(screen().row_text(2).substr(0, 8), "  7%1234");
}

TEST_F(Console, TrappedKeyNeverArrives) {
  set_key_trap(key::f1, true);
  type({std::string(key::f1), "x"});
  // One call swallows F1 and goes on waiting until "x" arrives.
  EXPECT_EQ(wait_key(), "x");
  set_key_trap(key::f1, false);
  type({std::string(key::f1)});
  EXPECT_EQ(wait_key(), key::f1);
}

TEST_F(Console, SoftKeyDeliversItsStringOneCharacterAtATime) {
  set_soft_key(3, "AB");
  type({std::string(key::f3), std::string(key::f4)});
  EXPECT_EQ(wait_key(), "A");
  // "B" comes from the expansion, so F4 stays queued at the terminal until the next call.
  EXPECT_EQ(read_key(), "B");
  EXPECT_EQ(wait_key(), key::f4);
  set_soft_key(3, "");
  type({std::string(key::f3)});
  // With its string removed, F3 arrives as the key itself.
  EXPECT_EQ(wait_key(), key::f3);
}

TEST_F(Console, AnUnreadKeyComesBeforeTypedKeysAndTheRestOfASoftKey) {
  type({"x"});
  unread_key('7');
  EXPECT_EQ(read_key(), "7");
  EXPECT_EQ(wait_key(), "x");
  set_soft_key(3, "AB");
  type({std::string(key::f3)});
  EXPECT_EQ(wait_key(), "A");
  // At this point "B" is still pending, and '9' must be placed before it.
  unread_key('9');
  EXPECT_EQ(wait_key(), "9");
  EXPECT_EQ(wait_key(), "B");
}

TEST_F(Console, ReadKeyNeverWaits) {
  EXPECT_EQ(read_key(), "");
}

TEST_F(Console, NumLockKeepsItsState) {
  num_lock_on();
  EXPECT_TRUE(num_lock_state());
  num_lock_off();
  EXPECT_FALSE(num_lock_state());
}

// The clock moves on only by the key script's pauses and by waits that reach their deadline.
TEST_F(Console, AWaitWithADeadlineEndsThereOrAtTheKey) {
  using std::chrono::seconds;
  const auto start = clock_now();
  type({testing::pause_of(seconds(5)), "x", testing::pause_of(seconds(1))});
  EXPECT_EQ(wait_key_until(start + seconds(2)), "");
  EXPECT_EQ(clock_now(), start + seconds(2));
  EXPECT_EQ(wait_key_until(start + seconds(60)), "x");
  EXPECT_EQ(clock_now(), start + seconds(5));
  // A deadline passed already gives no key while none is typed.
  EXPECT_EQ(wait_key_until(start), "");
  EXPECT_EQ(clock_now(), start + seconds(5));
  type({"y"});
  EXPECT_EQ(wait_key_until(start + seconds(7)), "y");
  EXPECT_EQ(clock_now(), start + seconds(6));
  // The end of the script ends the run, deadline or none.
  EXPECT_THROW(wait_key_until(start + seconds(9)), ProgramEnd);
  EXPECT_TRUE(terminal().script_ended());
}

}  // namespace
}  // namespace console
