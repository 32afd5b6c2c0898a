// Shows the screen model through curses and turns the terminal's keys into PC key texts. The one
// source that includes curses: cells go out as code page 437 glyphs in PC colours, and only what
// changed since the last frame is sent.
#include "console/ncurses_terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/error.h"
#include "console/lifecycle.h"

#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

namespace console {
namespace {

constexpr int escape_delay_ms = 25;

// How the terminal can show the sixteen PC colours.
enum class Palette {
  sixteen,  // real colours 0-15 for the foreground
  eight,    // colours 0-7, bright foregrounds as bold
  none,     // reverse for a coloured background, bold for a bright foreground
};

// The terminal colour of PC colour c: the PC orders blue-green-red, curses red-green-blue.
constexpr short terminal_colour(int pc_colour) {
  constexpr std::array<short, 8> order{0, 4, 2, 6, 1, 5, 3, 7};
  return static_cast<short>(order[pc_colour & 7] + (pc_colour >= 8 ? 8 : 0));
}

constexpr short pair_of(int foreground, int background) {
  return static_cast<short>(1 + foreground * 8 + background);
}

std::string extended_key(int scan_code) {
  return {'\0', static_cast<char>(scan_code)};
}

// The PC scan code of Alt with a letter (the rows Q-P, A-L and Z-M of the keyboard) or a digit
// (Alt+1 to Alt+9 are 120-128, Alt+0 is 129), or 0.
int alt_scan_code(wint_t ch) {
  constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr int first_code[] = {16, 30, 44};
  if (ch >= '1' && ch <= '9') return 120 + static_cast<int>(ch - '1');
  if (ch == '0') return 129;
  if (ch >= 128) return 0;
  char lower = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  for (int r = 0; r < 3; ++r) {
    if (auto at = rows[r].find(lower); at != std::string_view::npos && lower != '\0') {
      return first_code[r] + static_cast<int>(at);
    }
  }
  return 0;
}

// The curses key code bound to a terminfo key name such as "kLFT5", or 0 when there is none.
int key_code_of(const char* terminfo_name) {
  const char* sequence = tigetstr(terminfo_name);
  if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) return 0;
  int code = key_defined(sequence);
  return code > 0 ? code : 0;
}

// Whether the terminal can move the cursor to any row and column, which every screen needs (a
// dumb terminal or a printing one cannot).
bool can_address_the_cursor() {
  const char* sequence = tigetstr("cup");
  return sequence != nullptr && sequence != reinterpret_cast<const char*>(-1);
}

// Wide characters need a UTF-8 character type; a terminal today expects UTF-8 even when the
// locale does not say so. Only the character type changes, so number texts keep their point.
void use_utf8_characters() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

bool is_terminal(std::FILE* file) {
  return file != nullptr && isatty(fileno(file)) == 1;
}

// Every signal whose default action would end the program from outside: each ends it through
// check_for_termination, with the files closed and the terminal restored.
std::vector<int> termination_signals() {
  std::vector<int> signals{SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1,
                           SIGUSR2,   SIGPIPE, SIGALRM, SIGXCPU, SIGXFSZ,
                           SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
  for (int real_time = SIGRTMIN; real_time <= SIGRTMAX; ++real_time) signals.push_back(real_time);
  return signals;
}

volatile std::sig_atomic_t continued = 0;

void on_termination_signal(int signal_number) {
  request_termination(signal_number);
}

void on_continue(int /*signal_number*/) {
  continued = 1;
}

// Catches the termination signals and SIGCONT for the program's lifetime, without restarting the
// interrupted key wait, so the wait can end the program or redraw the screen. A signal the shell
// set to be ignored stays ignored.
class TerminationSignals {
 public:
  TerminationSignals() {
    catch_signal(SIGCONT, on_continue);
    for (int signal_number : termination_signals())
      catch_signal(signal_number, on_termination_signal);
  }
  ~TerminationSignals() {
    for (const auto& [signal_number, previous] : previous_)
      sigaction(signal_number, &previous, nullptr);
  }
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void catch_signal(int signal_number, void (*handler)(int)) {
    struct sigaction previous {};
    sigaction(signal_number, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
    previous_.emplace_back(signal_number, previous);
  }

  std::vector<std::pair<int, struct sigaction>> previous_;
};

// Holds the termination signals and SIGCONT back while it lives.
class TerminationBlocked {
 public:
  TerminationBlocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGCONT);
    for (int signal_number : termination_signals()) sigaddset(&blocked, signal_number);
    sigprocmask(SIG_BLOCK, &blocked, &previous_);
  }
  ~TerminationBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  TerminationBlocked(const TerminationBlocked&) = delete;
  TerminationBlocked& operator=(const TerminationBlocked&) = delete;
  // The signal mask from before, with the termination signals and SIGCONT let through.
  const sigset_t& previous() const { return previous_; }

 private:
  sigset_t previous_{};
};

}  // namespace

class CursesDisplay {
 public:
  explicit CursesDisplay(const TerminalLine& line);
  ~CursesDisplay();
  CursesDisplay(const CursesDisplay&) = delete;
  CursesDisplay& operator=(const CursesDisplay&) = delete;

  void show(const Frame& frame);
  std::string read_key(bool wait);
  void bell() { ::beep(); }
  void release();
  void resume();
  bool interactive() const { return is_terminal(input_) && is_terminal(output_); }

 private:
  static bool fits() { return LINES >= screen_rows && COLS >= screen_columns; }
  void choose_palette();
  void paint();
  void paint_cell(int row, int column, Cell cell);
  void show_size_request();
  void redraw_after_resize();
  void redraw_after_continue();
  std::optional<std::string> take_key();
  void wait_for_input();
  std::optional<std::string> translate(int status, wint_t ch);
  std::optional<std::string> special_key(int code);
  std::string escape_or_alt();
  [[noreturn]] void lose_terminal();

  std::FILE* output_;
  std::FILE* input_;
  SCREEN* screen_ = nullptr;
  Palette palette_ = Palette::none;
  bool released_ = false;
  bool too_small_ = false;
  std::optional<Frame> model_;  // the frame the program asked for
  std::optional<Frame> drawn_;  // the frame on the display; none after the display was cleared
  int ctrl_left_ = 0;
  int ctrl_right_ = 0;
  int ctrl_end_ = 0;
};

CursesDisplay::CursesDisplay(const TerminalLine& line) : output_(line.output), input_(line.input) {
  if (!interactive()) throw TerminalUnavailable("the keyboard and the display must be a terminal");
  const char* type = line.type != nullptr ? line.type : std::getenv("TERM");
  if (type == nullptr || *type == '\0') throw TerminalUnavailable("TERM is not set");
  use_utf8_characters();
  screen_ = newterm(type, output_, input_);
  if (screen_ == nullptr) {
    throw TerminalUnavailable(std::string("the terminal type \"") + type + "\" is not known");
  }
  if (!can_address_the_cursor()) {
    endwin();
    delscreen(screen_);
    throw TerminalUnavailable(std::string("the terminal type \"") + type +
                              "\" cannot move the cursor to a place on the screen");
  }
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(escape_delay_ms);
  curs_set(1);
  choose_palette();
  ctrl_left_ = key_code_of("kLFT5");
  ctrl_right_ = key_code_of("kRIT5");
  ctrl_end_ = key_code_of("kEND5");
}

CursesDisplay::~CursesDisplay() {
  if (!released_) endwin();
  delscreen(screen_);
}

void CursesDisplay::choose_palette() {
  if (!has_colors() || start_color() == ERR) return;
  // Every cell names its colours; the terminal's own colours are left for what lies outside the
  // 80x25 screen, and resetting to them at the end of an update costs fewer bytes.
  use_default_colors();
  if (COLORS >= 16 && COLOR_PAIRS > pair_of(15, 7)) {
    palette_ = Palette::sixteen;
    for (int fg = 0; fg < 16; ++fg) {
      for (int bg = 0; bg < 8; ++bg)
        init_pair(pair_of(fg, bg), terminal_colour(fg), terminal_colour(bg));
    }
  } else if (COLORS >= 8 && COLOR_PAIRS > pair_of(7, 6)) {
    // Foreground equal to background is shown as a blank, so the pair 7 on 7 is never needed and
    // 63 pairs are enough.
    palette_ = Palette::eight;
    for (int fg = 0; fg < 8; ++fg) {
      for (int bg = 0; bg < 8; ++bg) {
        if (pair_of(fg, bg) < COLOR_PAIRS)
          init_pair(pair_of(fg, bg), terminal_colour(fg), terminal_colour(bg));
      }
    }
  }
}

void CursesDisplay::show(const Frame& frame) {
  model_ = frame;
  paint();
}

void CursesDisplay::paint() {
  if (released_) resume();
  if (!fits()) return show_size_request();
  if (too_small_) {
    too_small_ = false;
    werase(stdscr);
    drawn_.reset();
  }
  for (int row = 1; row <= screen_rows; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      const Cell& cell = model_->at(row, column);
      if (!drawn_ || drawn_->at(row, column) != cell) paint_cell(row, column, cell);
    }
  }
  wmove(stdscr, model_->cursor_row - 1, model_->cursor_column - 1);
  wrefresh(stdscr);
  drawn_ = model_;
}

void CursesDisplay::paint_cell(int row, int column, Cell cell) {
  int foreground = cell.attr & 15;
  int background = (cell.attr >> 4) & 7;
  char32_t glyph = cp437_to_unicode(cell.ch);
  attr_t attributes = (cell.attr & 0x80) != 0 ? A_BLINK : A_NORMAL;
  short pair = 0;
  switch (palette_) {
    case Palette::sixteen:
      pair = pair_of(foreground, background);
      break;
    case Palette::eight:
      if (foreground == background) {
        glyph = U' ';
        foreground = background == 0 ? 7 : 0;
      }
      pair = pair_of(foreground & 7, background);
      if (foreground >= 8) attributes |= A_BOLD;
      break;
    case Palette::none:
      if (background != 0) attributes |= A_REVERSE;
      if (foreground >= 8) attributes |= A_BOLD;
      break;
  }
  const wchar_t text[2] = {glyph == 0 ? L' ' : static_cast<wchar_t>(glyph), L'\0'};
  cchar_t shown;
  setcchar(&shown, text, attributes, pair, nullptr);
  // Placed without moving the cursor, so the bottom-right cell causes no wrap.
  mvwadd_wchnstr(stdscr, row - 1, column - 1, &shown, 1);
}

void CursesDisplay::show_size_request() {
  too_small_ = true;
  drawn_.reset();
  werase(stdscr);
  wattrset(stdscr, A_NORMAL);
  const std::string lines[] = {
      "This program needs a terminal",
      "of at least " + std::to_string(screen_columns) + " columns and " +
          std::to_string(screen_rows) + " rows;",
      "this one has " + std::to_string(COLS) + " columns and " + std::to_string(LINES) + " rows.",
      "Please make it larger.",
  };
  for (int row = 0; row < 4; ++row) mvwaddstr(stdscr, row, 0, lines[row].c_str());
  wrefresh(stdscr);
}

// After the program was stopped and continued the shell may have changed the terminal's modes
// and screen: both are taken again and everything is drawn anew.
void CursesDisplay::redraw_after_continue() {
  continued = 0;
  if (released_) return;
  endwin();
  released_ = true;
  resume();
}

void CursesDisplay::redraw_after_resize() {
  if (!fits()) return show_size_request();
  too_small_ = false;
  drawn_.reset();
  werase(stdscr);
  clearok(curscr, TRUE);
  if (model_) paint();
}

std::string CursesDisplay::read_key(bool wait) {
  if (released_) resume();
  for (;;) {
    if (std::optional<std::string> key = take_key()) return *key;
    if (!wait) return {};
    wait_for_input();
  }
}

// The next key that curses has or can read without waiting (bar the short wait for the rest of
// an escape sequence).
std::optional<std::string> CursesDisplay::take_key() {
  for (;;) {
    wtimeout(stdscr, 0);
    wint_t ch = 0;
    errno = 0;
    const int status = wget_wch(stdscr, &ch);
    if (status == ERR) {
      if (errno != EINTR) return std::nullopt;
      check_for_termination();
      continue;
    }
    std::optional<std::string> key = translate(status, ch);
    if (key && !too_small_) return key;
  }
}

// Sleeps until the keyboard has input or a signal arrives. The termination signals and SIGCONT
// are blocked from the check of their flags until the sleep begins, so one that comes in between
// still ends the sleep.
void CursesDisplay::wait_for_input() {
  pollfd keyboard{.fd = fileno(input_), .events = POLLIN, .revents = 0};
  int ready = 0;
  {
    const TerminationBlocked blocked;
    check_for_termination();
    if (continued == 0) ready = ::ppoll(&keyboard, 1, nullptr, &blocked.previous());
  }
  check_for_termination();
  if (continued != 0) redraw_after_continue();
  if (ready > 0 && (keyboard.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) lose_terminal();
}

std::optional<std::string> CursesDisplay::translate(int status, wint_t ch) {
  if (status == KEY_CODE_YES) return special_key(static_cast<int>(ch));
  if (ch == 127 || ch == 8) return std::string(1, '\b');
  if (ch == 27) return escape_or_alt();
  if (ch == 0) return std::nullopt;
  if (ch < 128) return std::string(1, static_cast<char>(ch));
  int byte = unicode_to_cp437(static_cast<char32_t>(ch));
  if (byte < 0) {
    bell();
    return std::nullopt;
  }
  return std::string(1, static_cast<char>(byte));
}

std::optional<std::string> CursesDisplay::special_key(int code) {
  struct Extended {
    int curses_code;
    int scan_code;
  };
  static constexpr Extended keys[] = {
      {KEY_HOME, 71},    {KEY_A1, 71},      {KEY_UP, 72},  {KEY_PPAGE, 73}, {KEY_A3, 73},
      {KEY_LEFT, 75},    {KEY_RIGHT, 77},   {KEY_END, 79}, {KEY_C1, 79},    {KEY_DOWN, 80},
      {KEY_NPAGE, 81},   {KEY_C3, 81},      {KEY_IC, 82},  {KEY_DC, 83},    {KEY_BTAB, 15},
      {KEY_F(11), 0x85}, {KEY_F(12), 0x86},
  };
  if (code == KEY_RESIZE) {
    redraw_after_resize();
    return std::nullopt;
  }
  if (code == KEY_BACKSPACE) return std::string(1, '\b');
  if (code == KEY_ENTER) return std::string(1, '\r');
  if (code >= KEY_F(1) && code <= KEY_F(10)) return extended_key(59 + code - KEY_F(1));
  for (const Extended& key : keys) {
    if (key.curses_code == code) return extended_key(key.scan_code);
  }
  if (code == ctrl_left_) return extended_key(115);
  if (code == ctrl_right_) return extended_key(116);
  if (code == ctrl_end_) return extended_key(117);
  return std::nullopt;
}

// Terminals send Alt+letter as Esc and the letter at once; an Esc with nothing right behind it is
// the Esc key.
std::string CursesDisplay::escape_or_alt() {
  wtimeout(stdscr, 0);
  wint_t next = 0;
  int status = wget_wch(stdscr, &next);
  if (status == OK) {
    if (int scan = alt_scan_code(next); scan != 0) return extended_key(scan);
    unget_wch(static_cast<wchar_t>(next));
  } else if (status == KEY_CODE_YES) {
    ungetch(static_cast<int>(next));
  }
  return std::string(1, '\x1b');
}

// The keyboard is gone (end of input or a read error): the program ends as on a hang-up rather
// than waiting for keys that cannot come.
void CursesDisplay::lose_terminal() {
  throw ProgramEnd{128 + SIGHUP};
}

void CursesDisplay::release() {
  if (released_) return;
  endwin();
  released_ = true;
}

void CursesDisplay::resume() {
  if (!released_) return;
  released_ = false;
  clearok(curscr, TRUE);
  wrefresh(stdscr);
}

NcursesTerminal::NcursesTerminal(const TerminalLine& line)
    : display_(std::make_unique<CursesDisplay>(line)) {}

NcursesTerminal::~NcursesTerminal() = default;

void NcursesTerminal::show(const Frame& frame) {
  display_->show(frame);
}
std::string NcursesTerminal::wait_key() {
  return display_->read_key(true);
}
std::string NcursesTerminal::poll_key() {
  return display_->read_key(false);
}
void NcursesTerminal::beep() {
  display_->bell();
}
void NcursesTerminal::release() {
  display_->release();
}
void NcursesTerminal::resume() {
  display_->resume();
}
bool NcursesTerminal::interactive() const {
  return display_->interactive();
}

int run_on_terminal(std::string_view module_name, const std::function<void()>& body) {
  TerminationSignals signals;
  std::unique_ptr<NcursesTerminal> terminal;
  try {
    terminal = std::make_unique<NcursesTerminal>();
  } catch (const TerminalUnavailable& failure) {
    std::fprintf(stderr, "%.*s cannot start: %s.\n", static_cast<int>(module_name.size()),
                 module_name.data(), failure.what());
    return 1;
  }
  try {
    return run_program(module_name, *terminal, system_host(), body);
  } catch (...) {
    // Not an error of the layer (those end through the error ending): give the terminal back
    // before the failure is reported.
    terminal.reset();
    throw;
  }
}

}  // namespace console
