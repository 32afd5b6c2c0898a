// The main menu: its cells and colours, and the keys that lead to the functions or are ignored.
#include <gtest/gtest.h>

#include "adrs/adrs_testing.h"
#include "console/keys.h"

namespace adrs {
namespace {

using console::testing::colour;
using console::testing::Session;
using testing::run_adrs;

// These tests cover the main menu through whole runs of the program with scripted keys. The first
// compares every cell and colour of the menu and checks the files made at start-up. The others
// press a key and look at the effect: a hand-over, an unchanged screen, or a text known to belong
// to the function opened. The legend gives the one-letter colour names used in the expected
// picture.
const console::testing::Legend menu_colours{{'g', colour(2, 0)},  {'c', colour(3, 0)},
                                            {'b', colour(15, 1)}, {'r', colour(15, 4)},
                                            {'h', colour(0, 15)}, {'w', colour(15, 0)}};

TEST(MainMenu, CoverBoxSpiralBindingKeyBoxesShadowsAndNotice) {
  Session session;
  // No key is pressed, so the picture is the menu as first drawn.
  const auto result = run_adrs(session, {});
  // The c stretches are the margins of the key boxes, four columns wide and five before the bottom
  // shadow. They are blank but still carry their own colour, cyan on black, so they are marked
  // apart from the g background.
  EXPECT_ROWS(result.screen, 1, R"(
{g:                                                                                }|
{c:    }{r:╔══════════╗}{g:                     }{b:╔════════════════════════════════════╗}{g:     }|
{c:    }{r:║   F 1    ║▓}{g:                   }{b:C╣                                    ║}{g:     }|
{c:    }{r:║  SEARCH  ║▓}{g:                   }{b:C╣                                    ║}{g:     }|
{c:    }{r:╚══════════╝▓}{g:                   }{b:C╣                                    ║}{g:     }|
{c:     }{r:▓▓▓▓▓▓▓▓▓▓▓▓}{g:                   }{b:C╣                                    ║}{g:     }|
{g:                                    }{b:C╣                                    ║}{g:     }|
{c:    }{r:╔══════════╗}{g:                    }{b:C╣          }{h: ADDRESS BOOK }{b:            ║}{g:     }|
{c:    }{r:║   F 2    ║▓}{g:                   }{b:C╣                                    ║}{g:     }|
{c:    }{r:║   ADD    ║▓}{g:                   }{b:C╣                                    ║}{g:     }|
{c:    }{r:╚══════════╝▓}{g:                   }{b:C╣                                    ║}{g:     }|
{c:     }{r:▓▓▓▓▓▓▓▓▓▓▓▓}{g:                   }{b:C╣                                    ║}{g:     }|
{g:                                    }{b:C╣                                    ║}{g:     }|
{c:    }{r:╔══════════╗}{g:                    }{b:C╣                                    ║}{g:     }|
{c:    }{r:║   F 3    ║▓}{g:                   }{b:C╣                                    ║}{g:     }|
{c:    }{r:║  BROWSE  ║▓}{g:                   }{b:C╣                                    ║}{g:     }|
{c:    }{r:╚══════════╝▓}{g:                   }{b:C╣                                    ║}{g:     }|
{c:     }{r:▓▓▓▓▓▓▓▓▓▓▓▓}{g:                   }{b:C╣                                    ║}{g:     }|
{g:                                    }{b:C╣                                    ║}{g:     }|
{c:    }{r:╔══════════╗}{g:                    }{b:C╣                                    ║}{g:     }|
{c:    }{r:║   F 4    ║▓}{g:                   }{b:C╣                                    ║}{g:     }|
{c:    }{r:║  PRINT   ║▓}{g:                   }{b:C╣         }{h: [F10] FOR HELP }{b:           ║}{g:     }|
{c:    }{r:╚══════════╝▓}{g:                    }{b:╚════════════════════════════════════╝}{g:     }|
{c:     }{r:▓▓▓▓▓▓▓▓▓▓▓▓}{g:                        }{w:[CR] TO RETURN TO THE CALENDAR}{g:         }|
{g:                                                                                }|

)",
              menu_colours);
  // The run ends here without Enter, so control must not have passed to another program.
  EXPECT_FALSE(result.handed_over);
  // Start-up creates the three files empty.
  for (const char* name : {"ZEMADRS.FIL", "ZEMSORT.FIL", "ZEMCOMMT.FIL"}) {
    EXPECT_TRUE(session.has_file(name)) << name;
    EXPECT_EQ(session.file(name), "") << name;
  }
}

TEST(MainMenu, OnlyEnterLeavesToTheCalendar) {
  struct Case {
    const char* name;
    std::string key;
    bool leaves;
  };
  // Esc is in the list because it does not leave this menu. F5 and PgDn stand for keys with a scan
  // code that the switch does not handle.
  const Case cases[] = {
      {"Enter", "\r", true},
      {"Esc", std::string(1, console::key::esc), false},
      {"letter", "a", false},
      {"F5", std::string(console::key::f5), false},
      {"PgDn", std::string(console::key::page_down), false},
  };
  // The menu of a run without keys is the reference for keys that must change nothing.
  Session untouched;
  const auto menu = run_adrs(untouched, {});
  for (const Case& c : cases) {
    Session session;
    const auto result = run_adrs(session, {c.key});
    EXPECT_EQ(result.handed_over, c.leaves) << c.name;
    // After Enter the program has left the menu, so the screen is compared just for the ignored
    // keys.
    if (!c.leaves) {
      EXPECT_TRUE(result.screen.frame().cells == menu.screen.frame().cells) << c.name;
    }
  }
}

// Each function key reaches its function: a text that only that function's screen shows.
TEST(MainMenu, FunctionKeysOpenTheirFunctions) {
  struct Case {
    std::string_view key;
    int row;
    int column;
    std::string text;
  };
  // Row and column are where the text starts on the screen, counted from 1. F3 is missing because
  // browse is checked separately below with a second key.
  const Case cases[] = {
      {console::key::f1, 15, 45, "LAST NAME:"},
      {console::key::f2, 5, 13, "FIRST NAME: [10]"},
      {console::key::f4, 15, 45, " SORT CODE OR [CR]: "},
      {console::key::f8, 6, 32, "RE-INDEXING FILE"},
      {console::key::f10, 2, 32, " HELP SCREEN "},
  };
  for (const Case& c : cases) {
    Session session;
    const auto result = run_adrs(session, {std::string(c.key)});
    // The column counts from 1 and substr from 0, hence the subtraction. For F10, column 32
    // becomes offset 31.
    EXPECT_EQ(result.row(c.row).substr(c.column - 1, c.text.size()), c.text)
        << console::testing::dump(result.screen);
  }
  Session session;
  // Browse gets an Enter after F3 before its prompt is looked for in row 24.
  const auto browse = run_adrs(session, {std::string(console::key::f3), "\r"});
  // The prompt is 35 characters long, including the two blanks after the colon.
  EXPECT_EQ(browse.row(24).substr(0, 35), "[##] TO EDIT OR [CR] TO CONTINUE:  ");
}

}  // namespace
}  // namespace adrs
