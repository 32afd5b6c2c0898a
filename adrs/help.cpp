// The help screen (F10): a fixed text about the function keys in the book_frame, left by any key.
#include <array>

#include "adrs/adrs.h"
#include "adrs/entry_form.h"
#include "console/console.h"

namespace adrs {
namespace {

struct HelpLine {
  int row;
  int column;
  const char* text;
};

// The last line covers the inside of the frame's separator, leaving its ╠ and ╣.
constexpr std::array<HelpLine, 10> help_lines{{
    {4, 7, "[F1]  ALLOWS YOU TO SEARCH BY LAST NAME.  IT FINDS THE FIRST "},
    {5, 7, "      PERSON MEETING THE CRITERIA INPUT. YOU CAN GO STRAIGHT"},
    {6, 7, "      THE PERSON DESIRED BY TYPING IN THE FULL LAST NAME."},
    {8, 7, "[F2]  ADDS NEW PEOPLE TO YOUR ADDRESS BOOK."},
    {10, 7, "[F3]  BROWSE - PRINTS THE ADDRESS BOOK ON THE SCREEN.  ALLOWS"},
    {11, 7, "      YOU TO CHOOSE PEOPLE TO EDIT, DELETE, OR LOOK AT IN DETAIL."},
    {13, 7, "[F4]  PRINT ROUTINE.  ALLOWS YOU TO PRINT THE ADDRESS BOOK."},
    {14, 7, "      YOU MAY PRINT ONLY THOSE MATCHING A DESIRED SORT CODE."},
    {16, 7, "[F8]  RE-INDEXES THE FILE. THIS IS NECESSARY IF YOU NOTICE THAT"},
    {17, 6, "       THE FILE IS NOT IN ALPHABETICAL ORDER.                       "},
}};

}  // namespace

Next run_help(Adrs& book) {
  book.mode = Mode::help;
  book_frame(book);
  console::set_colour(15, 4);
  console::locate(2, 32);
  console::print_text(" HELP SCREEN ", console::newline);
  console::set_colour(15, 1);
  for (const HelpLine& line : help_lines) {
    console::locate(line.row, line.column);
    console::print_text(line.text, console::newline);
  }
  console::set_colour(15, 4);
  console::locate(22, 26);
  console::print_text(" PRESS ANY KEY TO CONTINUE ");
  console::wait_key();
  return Next::menu;
}

}  // namespace adrs
