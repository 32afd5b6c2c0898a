// The printer channel "LPT1:": items with the same rules as on the screen, but with the printer's
// line width, and sent as bytes to the printer device. By default the bytes are appended to the
// file LPT1.PRN in the current directory; the environment variable ZEM_PRINTER names another file,
// or, starting with "|", a command line (run with /bin/sh -c, as mail and print settings are) that
// reads them on its standard input. The bytes are code page 437 with CRLF line ends, as a PC
// printer takes them.
//
// Each printout is one job: a print command is started by the printout's first item and ended by
// end_printout, so that the printout is on paper when the program goes on and a failure of the
// command ends the program at the end of that printout.
//
// Line rules: an item longer than what is left of the line starts a new line, unless the column is
// 0. Each printable byte (code 32 and above) advances the column, and when the column reaches the
// width a carriage return and line feed follow at once; a carriage return sets the column to 0, a
// backspace takes one off, other control bytes (form feed, 14) leave it. A newline is a carriage
// return and a line feed. Width 255 means no limit: no line is broken and no item moved.
#pragma once

#include <string>
#include <string_view>

#include "console/screen.h"

namespace console {

// Each opens the channel on first use ("Device fault" when the file cannot be opened, the command
// line is blank or the shell cannot be started). The bytes are held back in blocks; a block that
// cannot be written ends the program with "Device I/O error", the channel closed. A failure is
// explained for the error ending (lifecycle.h): the file and the reason it cannot be opened, or
// how the command ended and the last lines of its error output. A termination signal received
// before an item (lifecycle.h) ends the program there, so that a long report can be interrupted.
// Opening the device and each block written first ask the fault hook (fault_injection.h).
void printer_text(std::string_view text, Ending ending = stay);
// The number text and one space, as one item.
void printer_number(double value, Ending ending = stay);
// The formatted number (text.h) as one item.
void printer_formatted(std::string_view format, double value, Ending ending = stay);
// Spaces up to column ((max(n,1)-1) mod width)+1 (1-based), after a newline when the line is
// already past it.
void printer_tab(int column);
// Writes what is held back now, so that it is on paper while the user reads the screen. Nothing
// happens while the channel is closed.
void flush_printer();
// Ends the current printout. A print command gets what is held back, then the end of its input,
// and is waited for: a status other than 0 or a signal ends the program with "Device I/O error",
// explained as for close_printer, the channel closed all the same; the next item starts the
// command again for the next printout. A file or device is only written to (flush_printer) and
// stays open, so that its bytes and their line breaks are those of the printouts sent one after
// the other. Nothing happens while the channel is closed (a printout that printed nothing).
void end_printout();
// Where the printouts go, for the screens: "LPT1:" for the file LPT1.PRN, the file that
// ZEM_PRINTER names as it is set, or "THE PRINT COMMAND".
std::string printer_name();
// Sends what is still held back and closes the device, waiting for a print command to end; the
// next item opens it again at column 0. A failed write or a command that ends with another status
// than 0: "Device I/O error", the channel closed all the same.
void close_printer();
// The line width, 1-255 (255: no limit); else "Illegal function call". Kept by close_printer; 255
// until set.
void set_printer_line_width(int width);
// Printable characters on the current line: 0 at the start of a line.
int printer_column();

}  // namespace console
