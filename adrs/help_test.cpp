// The help screen (F10): its text in the frame, and leaving it by any key.
#include <gtest/gtest.h>

#include "adrs/adrs_testing.h"
#include "console/keys.h"

namespace adrs {
namespace {

using console::testing::colour;
using console::testing::Session;
using testing::run_adrs;

// These tests open the help screen from the main menu with F10 and check what it shows and how it
// is left. Each run gets a list of keys, the first of which goes to the main menu and the second,
// if there is one, to the help screen. The first test compares the whole screen with its colours.
// The second compares the screen after help with that of a run without keys.
const std::string f10(console::key::f10);

TEST(Help, TextInTheFrame) {
  Session session;
  // With F10 as the only key, help is still waiting for its own key, so its screen is the one
  // compared.
  const auto result = run_adrs(session, {f10});
  // The letter after an opening brace names a colour pair from the legend below the picture: g for
  // the surround, b for the framed text and r for the heading and the closing prompt.
  EXPECT_ROWS(result.screen, 1, R"(
{g:                                                                                }|
{g:                               }{r: HELP SCREEN }{g:                                    }|
{g:    }{b:╔════════════════════════════════════════════════════════════════════╗}{g:      }|
{g:    }{b:║ [F1]  ALLOWS YOU TO SEARCH BY LAST NAME.  IT FINDS THE FIRST       ║}{g:      }|
{g:    }{b:║       PERSON MEETING THE CRITERIA INPUT. YOU CAN GO STRAIGHT       ║}{g:      }|
{g:    }{b:║       THE PERSON DESIRED BY TYPING IN THE FULL LAST NAME.          ║}{g:      }|
{g:    }{b:║                                                                    ║}{g:      }|
{g:    }{b:║ [F2]  ADDS NEW PEOPLE TO YOUR ADDRESS BOOK.                        ║}{g:      }|
{g:    }{b:║                                                                    ║}{g:      }|
{g:    }{b:║ [F3]  BROWSE - PRINTS THE ADDRESS BOOK ON THE SCREEN.  ALLOWS      ║}{g:      }|
{g:    }{b:║       YOU TO CHOOSE PEOPLE TO EDIT, DELETE, OR LOOK AT IN DETAIL.  ║}{g:      }|
{g:    }{b:║                                                                    ║}{g:      }|
{g:    }{b:║ [F4]  PRINT ROUTINE.  ALLOWS YOU TO PRINT THE ADDRESS BOOK.        ║}{g:      }|
{g:    }{b:║       YOU MAY PRINT ONLY THOSE MATCHING A DESIRED SORT CODE.       ║}{g:      }|
{g:    }{b:║                                                                    ║}{g:      }|
{g:    }{b:║ [F8]  RE-INDEXES THE FILE. THIS IS NECESSARY IF YOU NOTICE THAT    ║}{g:      }|
{g:    }{b:╠       THE FILE IS NOT IN ALPHABETICAL ORDER.                       ╣}{g:      }|
{g:    }{b:╚════════════════════════════════════════════════════════════════════╝}{g:      }|
{g:                                                                                }|
{g:                                                                                }|
{g:                                                                                }|
{g:                         }{r: PRESS ANY KEY TO CONTINUE }{g:                            }|
{g:                                                                                }|
{g:                                                                                }|
{g:                                                                                }|

)",
              {{'g', colour(2, 0)}, {'b', colour(15, 1)}, {'r', colour(15, 4)}});
}

// The key that leaves help is not acted upon in the main menu.
TEST(Help, AnyKeyReturnsToTheMainMenu) {
  // A run without keys supplies the menu screen that the later runs must match.
  Session untouched;
  const auto menu = run_adrs(untouched, {});
  // Enter, F2, F8 and F10 have a meaning in the main menu, so a key passed on by mistake would
  // show as a different screen or a hand-over.
  for (const std::string& key :
       {std::string("\r"), std::string(console::key::f2), f10, std::string(console::key::f8),
        std::string("x"), std::string(1, console::key::esc)}) {
    Session session;
    const auto result = run_adrs(session, {f10, key});
    EXPECT_TRUE(result.screen.frame().cells == menu.screen.frame().cells)
        << console::testing::dump(result.screen);
    // Enter in the main menu leaves the program, so this fails if help passes the "\r" on.
    EXPECT_FALSE(result.handed_over);
    // The index file must still be as empty as start-up made it, F8 included.
    EXPECT_EQ(session.file("ZEMSORT.FIL"), "");
  }
}

}  // namespace
}  // namespace adrs
