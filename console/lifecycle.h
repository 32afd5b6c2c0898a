// How a program starts, resets and ends: the clock date, the printer width, clearing all state,
// the hand-off to the calendar program, and the error ending that every failure leads to.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "console/terminal.h"

namespace console {

// How every screen function of the programs finishes.
enum class Next { menu, restart, leave };

struct Date {
  int year = 1991;
  int month = 1;
  int day = 1;
  friend auto operator<=>(const Date&, const Date&) = default;
};

// The outside world a program meets besides the terminal and its files: the clock, the folder of
// the suite's programs, the replacement of the process by another program, and the place where
// the error ending's line stays visible once the terminal is given back.
struct Host {
  std::function<Date()> today;
  // The wall clock, read for the time of day (the calendar's reminders).
  std::function<Moment()> now;
  std::filesystem::path program_dir;
  // Replaces the running program by the one at the path; returns only when that failed (errno).
  std::function<void(const std::string& path)> exec;
  std::function<void(const std::string& line)> report;
};
// The local date and the wall time of the system clock, the folder of the running program, a real
// exec and standard error.
Host system_host();

// Attaches the console to the terminal and the lifecycle to the host (run_program does this).
void attach(std::string_view module_name, Terminal& terminal, const Host& host);

// Runs a program body on the terminal: attaches the console, then runs the body until it hands
// over, stops or fails. The error ending writes the message at the cursor, " in module ", the
// module name padded to 8 characters and " at address " with the failing place; every file is
// closed; on an interactive console "Hit any key to return to system" waits for a key. Then the
// terminal is given back and the message line is repeated on standard error, followed by the
// explanations given for it (explain_ending). Returns the exit status: 0 after a normal end, 1
// after the error ending, 128 plus the signal when a termination signal ended the program, also
// one that came during the error ending (its line is still repeated).
int run_program(std::string_view module_name, Terminal& terminal, const Host& host,
                const std::function<void()>& body);

// Adds a line that explains the coming error ending (what a failed print command said, which
// file another program holds). After the ending's own line has been repeated on standard error,
// the explanations follow it there, in the order they were given; a program's start forgets them.
void explain_ending(std::string line);

// The host's wall clock now.
Moment clock_now();
// The moment of a local wall time on a day, in the local time zone (an hour that a change to
// summer time skips counts as the hour after it).
Moment local_moment(const Date& day, int hour, int minute, int second = 0);

// "MM-DD-YYYY" of the host's local date.
std::string clock_date();
// The host's local date itself, read from the same clock.
Date clock_day();
// Sets the printer line width, 1-255, for the device "LPT1:"; else "Illegal function call".
void set_printer_width(std::string_view device, int width);
// Closes all files and the printer and switches every key trap off; the screen, cursor, colours
// and the printer width stay. The programs reset their own state alongside.
void clear_all_state();
// Ends this program and runs the named program in its place: "ZEM" is an executable ZEM or ZEM.EXE
// in the current directory that nobody but the user and root can have made or changed (each link
// to it followed by the link rule of link_rule.h and belonging to the user or root; the file and
// its folder belonging to the user or root and writable by that owner alone), else zem beside the
// running program. None: "File not found".
[[noreturn]] void start_program(std::string_view name);
// Ends this program and runs the program of that file name in the directory of the running program
// (the calendar starts the scratch pad and the address book this way). Missing: "File not found".
[[noreturn]] void start_program_beside(std::string_view file_name);
// Ends the program through the error ending with "STOP".
[[noreturn]] void stop_program();

// Checked by the layer's long operations: a termination signal received ends the program with
// the files closed and the terminal restored.
void check_for_termination();
// True while a termination signal waits to end the program.
bool termination_requested();
// Called from a signal handler: only records the signal (0 forgets one recorded before).
void request_termination(int signal_number);

}  // namespace console
