// Shows the screen model on the terminal and turns the terminal's keys into PC key texts. The one
// source that includes curses, which sets the terminal's modes, knows its control sequences and
// reads its keys; the cells that changed since the last frame go out as code page 437 glyphs in PC
// colours in one write per frame (frame_writer.h).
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
#include <deque>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/error.h"
#include "console/frame_writer.h"
#include "console/key_sequence.h"
#include "console/keys.h"
#include "console/lifecycle.h"
#include "console/window_view.h"

#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

namespace console {
namespace {

// How long the rest of an escape sequence may take after its Esc: a terminal sends a key's
// sequence at once, a person typing Esc and then another key takes far longer.
constexpr long escape_delay_ms = 50;

// The terminal's control sequence of a terminfo name, empty when it has none.
std::string terminal_string(const char* name) {
  const char* sequence = tigetstr(name);
  if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) return {};
  return sequence;
}

// A parameterised sequence with its parameters filled in, each text kept once made: filling in
// takes longer than drawing a cell. None when the terminal lacks the sequence.
std::function<std::string(int)> one_parameter(const char* name) {
  std::string sequence = terminal_string(name);
  if (sequence.empty()) return {};
  auto made = std::make_shared<std::unordered_map<int, std::string>>();
  return [sequence, made](int value) {
    auto [place, added] = made->try_emplace(value);
    if (added) place->second = tiparm(sequence.c_str(), value);
    return place->second;
  };
}

TerminalCodes terminal_codes() {
  const std::string cursor_address = terminal_string("cup");
  auto made = std::make_shared<std::unordered_map<int, std::string>>();
  return TerminalCodes{
      .move_to =
          [cursor_address, made](int line, int column) {
            auto [place, added] = made->try_emplace(line * 65536 + column);
            if (added) place->second = tiparm(cursor_address.c_str(), line, column);
            return place->second;
          },
      .move_to_column = one_parameter("hpa"),
      .move_to_line = one_parameter("vpa"),
      .move_right = one_parameter("cuf"),
      .move_left = one_parameter("cub"),
      .erase = one_parameter("ech"),
      .erases_in_colour = tigetflag("bce") == 1,
      .down = terminal_string("cud1"),
      .left = terminal_string("cub1"),
      .carriage_return = terminal_string("cr"),
      .clear = terminal_string("clear"),
      .attributes_off = terminal_string("sgr0"),
      .foreground = one_parameter("setaf"),
      .background = one_parameter("setab"),
      .bold = terminal_string("bold"),
      .reverse = terminal_string("rev"),
      .blink = terminal_string("blink"),
      .last_cell_scrolls = tigetflag("am") == 1 && tigetflag("xenl") != 1,
  };
}

// Whether the terminal can move the cursor to any row and column and clear its window, which
// every screen needs (a dumb terminal or a printing one cannot).
bool can_address_the_cursor() {
  return !terminal_string("cup").empty() && !terminal_string("clear").empty();
}

// Sixteen colours where the terminal has them, else eight with bold for the bright ones, else
// none.
Palette palette_of_terminal() {
  if (terminal_string("setaf").empty() || terminal_string("setab").empty()) return Palette::none;
  const int colours = tigetnum("colors");
  if (colours >= 16) return Palette::sixteen;
  if (colours >= 8) return Palette::eight;
  return Palette::none;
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
  std::string read_key_within(std::chrono::milliseconds timeout);
  void bell() { ::beep(); }
  void release();
  void resume();
  bool interactive() const { return is_terminal(input_) && is_terminal(output_); }

 private:
  void paint();
  void send(const std::string& bytes);
  void show_size_request();
  void redraw_after_resize();
  void redraw_after_continue();
  std::optional<std::string> take_key();
  std::optional<wint_t> take_char();
  std::optional<wint_t> take_char_within(long milliseconds);
  bool wait_for_input(const timespec* timeout);
  std::optional<std::string> escape_key();
  std::optional<std::string> translate(wint_t ch);
  void answer_while_too_small(const std::string& key);
  void suspend();
  [[noreturn]] void lose_terminal();

  std::FILE* output_;
  std::FILE* input_;
  SCREEN* screen_ = nullptr;
  // Keys are read through a pad, which curses never refreshes by itself, so that only the frame
  // writer's bytes reach the window.
  WINDOW* keyboard_ = nullptr;
  std::optional<FrameWriter> writer_;
  bool released_ = false;
  bool too_small_ = false;
  std::optional<Frame> model_;  // the frame the program asked for
  std::deque<wint_t> unread_;   // characters read after an escape key, taken before new input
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
  // Raw keys, no echo, and a line feed that moves only down, which the frame writer relies on.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // Curses draws only the size request, and that without stopping for keys typed ahead.
  typeahead(-1);
  // The keypad stays off: curses would know only the sequences of the terminal type named, while
  // terminals inside one another send those of another type; key_sequence decodes them all.
  keyboard_ = newpad(1, 1);
  keypad(keyboard_, FALSE);
  curs_set(1);
  writer_.emplace(terminal_codes(), palette_of_terminal());
}

CursesDisplay::~CursesDisplay() {
  release();
  delwin(keyboard_);
  delscreen(screen_);
}

void CursesDisplay::show(const Frame& frame) {
  model_ = frame;
  paint();
}

void CursesDisplay::paint() {
  if (released_) return resume();
  const WindowView view = window_view(LINES, COLS, model_->cursor_row);
  if (!view.usable) return show_size_request();
  if (too_small_) {
    // The size request leaves curses' own picture of the window; an empty one is what a later
    // resume should draw before the frame.
    too_small_ = false;
    werase(stdscr);
    wnoutrefresh(stdscr);
  }
  send(writer_->update(*model_, view, LINES, COLS));
}

// Writes the bytes in one write, the rest of a write cut short by a signal after it.
void CursesDisplay::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t put = ::write(fileno(output_), bytes.data() + sent, bytes.size() - sent);
    if (put < 0 && errno == EINTR) continue;
    // A terminal that is gone takes nothing; the next key wait finds it gone.
    if (put <= 0) return;
    sent += static_cast<std::size_t>(put);
  }
}

// Says what size the window needs and how to leave; the keys then answer_while_too_small.
void CursesDisplay::show_size_request() {
  too_small_ = true;
  send(writer_->hand_over());
  clearok(curscr, TRUE);
  werase(stdscr);
  wattrset(stdscr, A_NORMAL);
  const std::string lines[] = {
      "This program needs a terminal",
      "of at least " + std::to_string(screen_columns) + " columns and " +
          std::to_string(screen_rows - 1) + " rows;",
      "this one has " + std::to_string(COLS) + " columns and " + std::to_string(LINES) + " rows.",
      "Please make it larger,",
      "or press Esc or q to leave.",
  };
  for (int line = 0; line < static_cast<int>(std::size(lines)); ++line)
    mvwaddstr(stdscr, line, 0, lines[line].c_str());
  wrefresh(stdscr);
}

// After the program was stopped and continued the shell may have changed the terminal's modes
// and screen: both are taken again and everything is drawn anew.
void CursesDisplay::redraw_after_continue() {
  continued = 0;
  if (released_) return;
  release();
  resume();
}

void CursesDisplay::redraw_after_resize() {
  writer_->forget();
  if (model_) return paint();
  too_small_ = !window_view(LINES, COLS, 1).usable;
  if (too_small_) show_size_request();
}

std::string CursesDisplay::read_key(bool wait) {
  if (released_) resume();
  for (;;) {
    if (std::optional<std::string> key = take_key()) return *key;
    if (!wait) return {};
    wait_for_input(nullptr);
  }
}

// One sleep until input or the timeout at most, then the key that came, if any.
std::string CursesDisplay::read_key_within(std::chrono::milliseconds timeout) {
  if (released_) resume();
  if (std::optional<std::string> key = take_key()) return *key;
  if (timeout.count() <= 0) return {};
  const timespec limit{.tv_sec = static_cast<time_t>(timeout.count() / 1000),
                       .tv_nsec = static_cast<long>(timeout.count() % 1000) * 1'000'000};
  if (!wait_for_input(&limit)) return {};
  return take_key().value_or("");
}

// The next key that can be read without waiting, bar the short wait for the rest of an escape
// sequence. Keys the programs ignore are passed over.
std::optional<std::string> CursesDisplay::take_key() {
  while (const std::optional<wint_t> ch = take_char()) {
    const std::optional<std::string> key = *ch == key::esc ? escape_key() : translate(*ch);
    if (!key) continue;
    if (!too_small_) return key;
    answer_while_too_small(*key);
  }
  return std::nullopt;
}

// The next character typed, if there is one now. A change of the window's size, which curses
// reports among the characters, is dealt with on the way.
std::optional<wint_t> CursesDisplay::take_char() {
  if (!unread_.empty()) {
    const wint_t ch = unread_.front();
    unread_.pop_front();
    return ch;
  }
  for (;;) {
    wtimeout(keyboard_, 0);
    wint_t ch = 0;
    errno = 0;
    const int status = wget_wch(keyboard_, &ch);
    if (status == ERR) {
      if (errno != EINTR) return std::nullopt;
      check_for_termination();
    } else if (status == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) redraw_after_resize();
    } else {
      return ch;
    }
  }
}

// The next character, waiting for it at most the given time.
std::optional<wint_t> CursesDisplay::take_char_within(long milliseconds) {
  if (std::optional<wint_t> ch = take_char()) return ch;
  const timespec timeout{.tv_sec = 0, .tv_nsec = milliseconds * 1'000'000};
  if (!wait_for_input(&timeout)) return std::nullopt;
  return take_char();
}

// Sleeps until the keyboard has input, a signal arrives or the timeout (none: no limit) passes;
// true when there is input. The termination signals and SIGCONT are blocked from the check of
// their flags until the sleep begins, so one that comes in between still ends the sleep.
bool CursesDisplay::wait_for_input(const timespec* timeout) {
  pollfd keyboard{.fd = fileno(input_), .events = POLLIN, .revents = 0};
  int ready = 0;
  {
    const TerminationBlocked blocked;
    check_for_termination();
    if (continued == 0) ready = ::ppoll(&keyboard, 1, timeout, &blocked.previous());
  }
  check_for_termination();
  if (continued != 0) redraw_after_continue();
  if (ready > 0 && (keyboard.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) lose_terminal();
  return ready > 0;
}

// Esc and what follows it within the escape delay, read as one key; none for a key the programs
// ignore. What follows the key is read again as keys of its own.
std::optional<std::string> CursesDisplay::escape_key() {
  std::string sequence(1, key::esc);
  KeySequence decoded;
  for (;;) {
    const std::optional<wint_t> next = take_char_within(escape_delay_ms);
    // A character beyond ASCII belongs to no sequence: the input so far is all there is.
    if (!next || *next >= 128) {
      if (next) unread_.push_front(*next);
      decoded = decode_key_sequence(sequence, false);
      break;
    }
    sequence.push_back(static_cast<char>(*next));
    decoded = decode_key_sequence(sequence, true);
    if (decoded.length != 0) break;
  }
  unread_.insert(unread_.begin(), sequence.begin() + static_cast<long>(decoded.length),
                 sequence.end());
  if (decoded.key.empty()) return std::nullopt;
  return decoded.key;
}

std::optional<std::string> CursesDisplay::translate(wint_t ch) {
  if (ch == 127 || ch == 8) return std::string(1, '\b');
  if (ch == 0) return std::nullopt;
  if (ch < 128) return std::string(1, static_cast<char>(ch));
  int byte = unicode_to_cp437(static_cast<char32_t>(ch));
  if (byte < 0) {
    bell();
    return std::nullopt;
  }
  return std::string(1, static_cast<char>(byte));
}

// While the window is too small for the screen the keys are not for the program: Esc, q, Ctrl+C
// and Ctrl+D end it at once (exit status 1, no file written), Ctrl+Z suspends it as the shell's
// suspend key would, and every other key is dropped.
void CursesDisplay::answer_while_too_small(const std::string& key) {
  constexpr std::string_view leaving_keys[] = {"\x1b", "q", "Q", "\x03", "\x04"};
  for (const std::string_view leaving : leaving_keys) {
    if (key == leaving) throw ProgramEnd{1};
  }
  if (key == "\x1a") suspend();
}

// Gives the terminal back and stops the program until the shell continues it, then takes the
// terminal again.
void CursesDisplay::suspend() {
  release();
  ::raise(SIGTSTP);
  resume();
}

// The keyboard is gone (end of input or a read error): the program ends as on a hang-up rather
// than waiting for keys that cannot come.
void CursesDisplay::lose_terminal() {
  throw ProgramEnd{128 + SIGHUP};
}

void CursesDisplay::release() {
  if (released_) return;
  send(writer_->hand_over());
  endwin();
  released_ = true;
}

// Curses' refresh takes the terminal's modes and window again; the frame is then drawn anew.
void CursesDisplay::resume() {
  if (!released_) return;
  released_ = false;
  clearok(curscr, TRUE);
  wrefresh(stdscr);
  writer_->forget();
  if (model_) paint();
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
std::string NcursesTerminal::wait_key_within(std::chrono::milliseconds timeout) {
  return display_->read_key_within(timeout);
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
