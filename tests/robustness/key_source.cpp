// The screen read at each key wait and the keys chosen for it: the prompts are recognised by their
// texts on the cursor's row, the menus and the record card by their fixed rows.
#include "tests/robustness/key_source.h"

#include <array>
#include <cctype>
#include <initializer_list>

#include "console/keys.h"

namespace zem::robustness {
namespace {

using console::testing::Keys;
namespace key = console::key;

bool row_has(const console::Screen& screen, int row, std::string_view text) {
  return screen.row_text(row).find(text) != std::string::npos;
}

// The address book's form labels at column 13, rows 5 to 16, with the width of each field.
struct FormRow {
  // Compared over its own length only, so the start of a label, such as "COMPANY", is enough.
  std::string_view label;
  std::size_t width;
};
// The order is that of the screen: an entry's index plus 5 is its row, and form_answer takes the
// second entry for the last name. The widths of the eleven entries above the sort code add up to
// 196, the offset at which sort_code_answer reads a stored code.
constexpr std::array<FormRow, 12> adrs_form = {{{"FIRST NAME:", 10},
                                                {"LAST NAME:", 10},
                                                {"TITLE:", 20},
                                                {"COMPANY", 20},
                                                {"ADDRESS #1:", 35},
                                                {"ADDRESS #2:", 35},
                                                {"WORK PHONE:", 10},
                                                {"HOME PHONE:", 10},
                                                {"FAX:", 10},
                                                {"BIRTH DATE", 6},
                                                {"COMMENT", 30},
                                                {"SORT CODE", 5}}};
constexpr int adrs_form_first_row = 5;
constexpr int adrs_value_column = 35;

// The field of the address book's form the cursor is in, or nullptr.
const FormRow* adrs_form_row(const console::Screen& screen) {
  const int row = screen.cursor_row();
  const int place = row - adrs_form_first_row;
  // Tested before the cast below: row 3 gives place -2, which would turn into a huge index.
  if (place < 0 || place >= static_cast<int>(adrs_form.size())) return nullptr;
  if (screen.cursor_column() < adrs_value_column) return nullptr;
  const FormRow& form_row = adrs_form[static_cast<std::size_t>(place)];
  // Position 12 in the text is column 13 of the screen. The label check keeps a prompt of another
  // screen on the same rows from passing as a form field.
  return screen.row_text(row).substr(12, form_row.label.size()) == form_row.label ? &form_row
                                                                                  : nullptr;
}

Context jot_context(const console::Screen& screen) {
  const int row = screen.cursor_row();
  // Rows 8 to 12 count as the form only while "INITIALS:" starts row 8. The first match wins in
  // this function, so text on a form row is not searched for prompts.
  if (row >= 8 && row <= 12 && screen.row_text(8).starts_with("INITIALS:")) {
    return Context::form_field;
  }
  if (row == 5 && row_has(screen, 5, "DISPLAY") && row_has(screen, 5, "SUBTRACT")) {
    return Context::menu;
  }
  if (row_has(screen, row, "SORT CODE:")) return Context::sort_code;
  if (row_has(screen, row, "YOUR CHOICE:")) return Context::choice;
  if (row_has(screen, row, "(Y/N)")) return Context::question;
  for (std::string_view prompt : {"TO EDIT", "TO DELETE", "TO SUBTRACT"}) {
    if (row_has(screen, row, prompt)) return Context::record_number;
  }
  if (row_has(screen, row, "TO CONTINUE") || row_has(screen, row, "FOR CALENDAR")) {
    return Context::go_on;
  }
  return Context::unknown;
}

Context adrs_context(const console::Screen& screen) {
  const int row = screen.cursor_row();
  // Looked for whatever row the cursor is on and ahead of all else, so this notice wins over a
  // form or prompt still on the screen.
  if (row_has(screen, 22, "PRESS ANY KEY")) return Context::any_key;
  if (row_has(screen, row, "CONFIRM DELETE")) return Context::question;
  // Has to come before the prompts below: form rows 6 and 16 carry "LAST NAME:" and "SORT CODE"
  // themselves and would be taken for the questions with the same words.
  if (adrs_form_row(screen) != nullptr) return Context::form_field;
  if (row >= 19 && row <= 21 && screen.row_text(row).substr(5, 1) == "(") {
    return Context::comment_line;
  }
  if (row_has(screen, row, "LAST NAME:")) return Context::last_name;
  if (row_has(screen, row, "SORT CODE")) return Context::sort_code;
  if (row_has(screen, row, "TO EDIT OR [CR]")) return Context::record_number;
  for (std::string_view prompt : {"[CR] TO PRINT", "NO MATCHES", "TO CONTINUE"}) {
    if (row_has(screen, row, prompt)) return Context::go_on;
  }
  if (row == 24 && row_has(screen, 24, "[CR=EXIT]")) return Context::record_card;
  if (row_has(screen, 8, "ADDRESS BOOK")) return Context::main_menu;
  return Context::unknown;
}

Context zem_context(const console::Screen& screen) {
  const int row = screen.cursor_row();
  if (row_has(screen, 24, "PRESS ANY KEY")) return Context::any_key;
  if (row_has(screen, row, "(Y/N)")) return Context::question;
  if (row_has(screen, row, "NUMBER TO")) return Context::record_number;
  for (std::string_view prompt :
       {"GO TO DATE", "TIME [HHMM]", "TEXT", "LAST DAY", "REPEATS:", "EVERY HOW MANY",
        "ON WHICH DAYS", "ON THE", "ENDS:", "THIS ONE"}) {
    if (row_has(screen, row, prompt)) return Context::form_field;
  }
  if (row_has(screen, 24, "[N] ADD")) return Context::day_page;
  if (row_has(screen, 23, "[ENTER] DAY")) return Context::month;
  return Context::unknown;
}

constexpr std::array<std::string_view, 26> extended_keys = {
    key::f1,         key::f2,        key::f3,      key::f4,   key::f5,        key::f6,
    key::f7,         key::f8,        key::f9,      key::f10,  key::f11,       key::f12,
    key::home,       key::up,        key::page_up, key::left, key::right,     key::end,
    key::down,       key::page_down, key::ins,     key::del,  key::shift_tab, key::ctrl_left,
    key::ctrl_right, key::ctrl_end};

// Editing keys that may slip into an answer.
constexpr std::array<std::string_view, 9> editing_keys = {
    "\x08", key::left, key::right, key::home, key::end, key::del, key::ins, "\x1b", "\x05"};

}  // namespace

const char* context_name(Context context) {
  // The order must follow the Context enum, as the value is the index. An entry too few would
  // still build and leave a null pointer at the end.
  static constexpr std::array<const char*, context_count> names = {
      "menu bar",      "main menu",  "record card",  "sort code",    "last name",
      "record number", "form field", "comment line", "Y/N question", "print choice",
      "Enter prompt",  "any key",    "month screen", "day page",     "other"};
  return names[static_cast<std::size_t>(context)];
}

Context context_of(Program program, const console::Screen& screen) {
  switch (program) {
    case Program::jot:
      return jot_context(screen);
    case Program::adrs:
      return adrs_context(screen);
    case Program::zem:
      return zem_context(screen);
  }
  return Context::unknown;
}

Keys KeySource::next(const console::Screen& screen) {
  // Stored before the random key is drawn, so the context is on record for that kind of answer
  // too.
  last_context_ = context_of(program_, screen);
  // One wait in ten gets a single random key whatever is asked, which brings in keys the prompt
  // has no use for.
  if (chance(0.1)) return {any_key()};
  return for_context(last_context_, screen);
}

Keys KeySource::for_context(Context context, const console::Screen& screen) {
  switch (context) {
    case Context::menu:
      return menu_keys();
    case Context::main_menu:
      return main_menu_keys();
    case Context::record_card:
      return card_keys();
    case Context::sort_code:
      return typed(sort_code_answer());
    case Context::last_name:
      return typed(last_name_answer());
    case Context::record_number:
      return typed(record_number_answer());
    case Context::form_field:
      return form_answer(screen);
    case Context::comment_line:
      // Four in ten are empty. The rest are 0 to 60 characters long in seven cases of ten and 0 to
      // 99 in the others.
      return typed(chance(0.4) ? "" : text(below(chance(0.7) ? 61 : 100)));
    case Context::question:
      return typed(question_answer());
    case Context::choice:
      return typed(one_of({"1", "1", "2", "2", "3", "3", "", "4", "X", "0"}));
    case Context::go_on:
      return typed(chance(0.8) ? "" : one_of({"X", "x", text(1 + below(5))}));
    case Context::month:
      return month_keys();
    case Context::day_page:
      return day_page_keys();
    case Context::any_key:
    case Context::unknown:
      break;
  }
  // Half the time a single key, which is what an any-key notice asks for; otherwise a text of 0 to
  // 11 characters and Enter, in case an unrecognised screen waits for a line.
  return chance(0.5) ? Keys{any_key()} : typed(text(below(12)));
}

Keys KeySource::menu_keys() {
  // Entries are drawn with equal chance, so repeats are weights: "E" stands three times among 22
  // and comes up in 3 of 22 draws.
  static const std::vector<std::string> keys = {"D",
                                                "D",
                                                "D",
                                                "A",
                                                "A",
                                                "A",
                                                "L",
                                                "E",
                                                "E",
                                                "E",
                                                "P",
                                                "P",
                                                "S",
                                                "S",
                                                "S",
                                                std::string(key::right),
                                                std::string(key::right),
                                                std::string(key::left),
                                                "\r",
                                                "d",
                                                std::string(key::f1),
                                                "3"};
  // Escape is kept out of the table, where a single entry would come up 1 time in 22; here it is 1
  // in 50.
  if (chance(0.02)) return {"\x1b"};
  return {one_of(keys)};
}

Keys KeySource::main_menu_keys() {
  static const std::vector<std::string> keys = {std::string(key::f1),
                                                std::string(key::f1),
                                                std::string(key::f1),
                                                std::string(key::f2),
                                                std::string(key::f2),
                                                std::string(key::f2),
                                                std::string(key::f3),
                                                std::string(key::f3),
                                                std::string(key::f3),
                                                std::string(key::f4),
                                                std::string(key::f8),
                                                std::string(key::f8),
                                                std::string(key::f10),
                                                "\x1b",
                                                "x"};
  if (chance(0.02)) return {"\r"};
  return {one_of(keys)};
}

Keys KeySource::card_keys() {
  // Page down stands four times and page up three, so browsing leans one way and still turns back
  // often.
  static const std::vector<std::string> keys = {"\r",
                                                "\r",
                                                "\x1b",
                                                std::string(key::f1),
                                                std::string(key::f1),
                                                std::string(key::f1),
                                                std::string(key::del),
                                                std::string(key::del),
                                                std::string(key::page_down),
                                                std::string(key::page_down),
                                                std::string(key::page_down),
                                                std::string(key::page_down),
                                                std::string(key::page_up),
                                                std::string(key::page_up),
                                                std::string(key::page_up),
                                                "C",
                                                "C",
                                                "c",
                                                std::string(key::up)};
  return {one_of(keys)};
}

Keys KeySource::month_keys() {
  static const std::vector<std::string> keys = {std::string(key::left),
                                                std::string(key::right),
                                                std::string(key::right),
                                                std::string(key::up),
                                                std::string(key::down),
                                                std::string(key::page_up),
                                                std::string(key::page_down),
                                                std::string(key::home),
                                                "G",
                                                "g",
                                                "\r",
                                                "\r",
                                                "\r",
                                                "\r",
                                                "P",
                                                std::string(key::f1),
                                                "?",
                                                "x"};
  // These three share one chance in a hundred, about 1 in 300 each, against 1 in 18 for a single
  // entry of the table.
  if (chance(0.01)) return {one_of({"J", "A", "\x1b"})};
  return {one_of(keys)};
}

Keys KeySource::day_page_keys() {
  static const std::vector<std::string> keys = {
      "N", "N",    "n", std::string(key::ins), "D", "D", "d", "R", "r", "1", "1", "2", "3", "9",
      "0", "\x1b", "x"};
  return {one_of(keys)};
}

// The answers to the questions of a repeating appointment, real ones and ones just out of their
// rules; none for any other prompt.
std::optional<Keys> KeySource::repeat_answer(const std::string& prompt) {
  const auto asks = [&prompt](std::string_view words) {
    return prompt.find(words) != std::string::npos;
  };
  if (asks("LAST DAY")) {
    if (chance(0.5)) return typed("");
    return typed(one_of({"R", "r", "03071991", "03041991", "12311991", "02301991", "X"}));
  }
  if (asks("REPEATS:")) return typed(one_of({"D", "W", "M", "Y", "w", "Q", ""}));
  if (asks("EVERY HOW MANY")) return typed(one_of({"", "1", "2", "13", "999", "0", "1000", "X"}));
  if (asks("ON WHICH DAYS"))
    return typed(one_of({"", "-M-W-F-", "S-----S", "SMTWTFS", "-------", "MWF"}));
  if (asks("ON THE")) return typed(one_of({"D", "W", "L", "d", "X", ""}));
  if (asks("ENDS:")) {
    return typed(one_of({"", "", "3", "1", "9999999", "06281991", "03011991", "12319999", "X"}));
  }
  if (asks("THIS ONE")) return typed(one_of({"T", "A", "L", "t", "X", ""}));
  return std::nullopt;
}

// The calendar's date, time and text answers, real ones and ones just out of their rules.
Keys KeySource::calendar_answer(const console::Screen& screen) {
  const std::string prompt = screen.row_text(screen.cursor_row());
  if (prompt.find("GO TO DATE") != std::string::npos) {
    if (chance(0.2)) return typed(one_of({"", "1301", "02301991", "0229199", "ABCDEFGH"}));
    return typed(one_of({"0", "1"}) + std::to_string(below(10)) + std::to_string(below(4)) +
                 std::to_string(below(10)) + one_of({"1991", "1992", "2000", "0001", "9999"}));
  }
  if (prompt.find("TIME") != std::string::npos) {
    return typed(one_of({"", "", "0900", "1230", "2359", "0000", "2400", "1260", "930", "09300",
                         "NOON", "12,30", std::to_string(below(10000))}));
  }
  if (const std::optional<Keys> answer = repeat_answer(prompt)) return *answer;
  switch (below(6)) {
    case 0:
      return typed("");
    case 1:
      return typed(text(28 + below(5)));
    default:
      return typed(text(1 + below(27)));
  }
}

Keys KeySource::form_answer(const console::Screen& screen) {
  if (program_ == Program::zem) return calendar_answer(screen);
  // This width and the offset below serve the initials on row 8, which reach the default case of
  // the switch.
  std::size_t width = 10;
  std::size_t offset = 0;  // of the field in the record, for a stored value to type again
  if (program_ == Program::adrs) {
    const FormRow* row = adrs_form_row(screen);
    // row is not null here: for the address book, adrs_context answers form_field only when
    // adrs_form_row has found a field on the same screen.
    width = row->width;
    offset = row == &adrs_form[1] ? 10 : 0;
  } else {
    switch (screen.cursor_row()) {
      case 9:
        width = 70;
        offset = 10;
        break;
      case 10:
        // Half the dates are six digits such as 030591, with months from 00 to 19 and days from 00
        // to 29. The other half go through the general answers below as a field of width 6.
        if (chance(0.5)) {
          return typed(one_of({"0", "1"}) + std::to_string(below(10)) + one_of({"0", "1", "2"}) +
                       std::to_string(below(10)) + one_of({"90", "91", "99", "00", "89"}));
        }
        width = 6;
        break;
      case 11:
      case 12:
        return typed(one_of({"Y", "Y", "", "", "y", "N", "YY"}));
      default:
        break;
    }
  }
  // Of ten answers two are empty, one is 1 to 3 characters too long, one repeats stored text, one
  // is spaces and five fit the field.
  switch (below(10)) {
    case 0:
    case 1:
      return typed("");
    case 2:
      return typed(text(width + 1 + below(3)));
    case 3:
      return typed(stored_field(0, offset, width));
    case 4:
      return typed(chance(0.5) ? " " : std::string(width, ' '));
    default:
      return typed(text(1 + below(width)));
  }
}

std::string KeySource::record_number_answer() {
  const std::int64_t count = record_count();
  switch (below(20)) {
    case 0:
      return "0";
    case 1:
    case 2:
      return "-1";
    case 3:
    case 4:
      return "";
    case 5:
      // One of the first three numbers past the end: 7, 8 or 9 when there are six records.
      return std::to_string(count + 1 + static_cast<std::int64_t>(below(3)));
    case 6:
      return one_of({"99999", "2147483648", "1E9", "&HFFFF", "-5", "1E-3"});
    case 7:
      return one_of({"1.5", "2.5", " 3", "0.4", " 1 2", "+1", "&H2", "&O3"});
    case 8:
      return one_of({"X", "3A", "A3", ",", "\"2\"", "-0", "1,2"});
    default:
      // Twelve of the twenty draws less the "1,2" group, eleven in all, land here and name a
      // record that exists. An empty file gets "1", as there is no record to choose from.
      return count > 0 ? std::to_string(
                             1 + static_cast<std::int64_t>(below(static_cast<std::size_t>(count))))
                       : "1";
  }
}

std::string KeySource::sort_code_answer() {
  const bool jot = program_ == Program::jot;
  switch (below(20)) {
    case 0:
      return jot ? "CODES" : "01";
    case 1:
      return "codes";
    case 2:
    case 3:
      return text(1 + below(3));
    case 4:
      // One character more than the ten of the scratch pad's initials.
      return text(11);
    case 5:
      return one_of({"J,S", "\"JS\"", " JS ", "\"A,B\""});
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
      return "";
    default: {
      const std::string code = jot ? stored_field(0, 0, 10) : stored_field(0, 196, 5);
      // Lengths run from 1 to one more than the code has, so "JSM" gives "J", "JS" or, for both 3
      // and 4, "JSM": the whole code is twice as likely as either of its starts. An empty code
      // stays empty, as substr from 0 is allowed on it.
      return code.substr(0, 1 + below(code.size() + 1));
    }
  }
}

std::string KeySource::last_name_answer() {
  switch (below(10)) {
    case 0:
    case 1:
    case 2:
      return "";
    case 3:
      return one_of({"ZZ", "a", "SM", "Z"});
    case 4:
    case 5:
      return text(1 + below(12));
    default: {
      std::string name = stored_field(0, 10, 10);
      name = name.substr(0, 1 + below(name.size() + 1));
      if (chance(0.1)) {
        // The cast is needed: names may hold bytes from 128 up, which text produces, and tolower
        // is undefined for negative values other than EOF.
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      }
      return name;
    }
  }
}

std::string KeySource::question_answer() {
  // Five of the twelve entries are a plain "Y" or "y", so questions are often agreed to and the
  // steps behind them get their turn.
  return one_of({"Y", "Y", "Y", "Y", "y", "N", "N", "", "", "YES", " Y", "n"});
}

// Of twenty draws for a character thirteen give a capital, two a digit, two a space, and one each
// a punctuation mark, a small letter and a byte from 128 to 255. Control codes are not among them;
// those come from the slips in typed and from any_key.
std::string KeySource::text(std::size_t length) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    switch (below(20)) {
      case 0:
      case 1:
        out += static_cast<char>('0' + below(10));
        break;
      case 2:
      case 3:
        out += ' ';
        break;
      case 4:
        out += one_of({",", "\"", ".", "-", "&"});
        break;
      case 5:
        out += static_cast<char>('a' + below(26));
        break;
      case 6:
        out += static_cast<char>(128 + below(128));
        break;
      default:
        out += static_cast<char>('A' + below(26));
    }
  }
  return out;
}

std::string KeySource::any_key() {
  if (chance(0.0005)) return "\x03";  // Ctrl+C: the break ending
  if (chance(0.3)) {
    // Built from two characters and not from a literal, which would end at the zero byte.
    if (chance(0.2)) return std::string{'\0', static_cast<char>(1 + below(255))};
    return std::string(extended_keys[below(extended_keys.size())]);
  }
  // Starts at 1, as a zero byte is the first half of the two-byte keys above.
  char ch = static_cast<char>(1 + below(255));
  // Ctrl+C would come up once in 255 draws here. Turning it into Enter leaves it to the 1 in 2000
  // at the top, so that few sessions are broken off by it.
  if (ch == '\x03') ch = '\r';
  return std::string(1, ch);
}

std::string KeySource::one_of(const std::vector<std::string>& texts) {
  // The list must have at least one entry, as there is no index to draw from an empty one.
  return texts[below(texts.size())];
}

std::string KeySource::stored_field(std::size_t file, std::size_t offset, std::size_t width) {
  const WatchedFile& data = watch_.file(file);
  // count() takes in whole records only, so a file that holds just part of a record gets a random
  // text as well.
  if (data.count() == 0) return text(1 + below(width));
  const auto r = static_cast<std::int64_t>(below(static_cast<std::size_t>(data.count()))) + 1;
  // The record is a whole one, so the offset has to lie within the record length; beyond it substr
  // would throw.
  std::string field(data.record(r).substr(offset, width));
  while (!field.empty() && field.back() == ' ') field.pop_back();
  // Without its trailing spaces the value is as long as what was typed, and a field of nothing but
  // spaces gives "".
  return field;
}

std::int64_t KeySource::record_count() const {
  // The scratch pad asks for task records; the address book's browse for index positions.
  return watch_.file(program_ == Program::jot ? 0 : 1).count();
}

Keys KeySource::typed(std::string answer) {
  Keys keys;
  for (char ch : answer) keys.emplace_back(1, ch);
  // About one answer in eight gets one or two editing keys mixed in, so the line a program
  // receives can differ from the answer chosen. That is why record numbers are worked out from the
  // keys.
  if (chance(0.12)) {
    const std::size_t slips = 1 + below(2);
    for (std::size_t k = 0; k < slips; ++k) {
      // The place may equal the number of keys, so a slip can fall before the first character or
      // after the last.
      const std::size_t at = below(keys.size() + 1);
      keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at),
                  std::string(editing_keys[below(editing_keys.size())]));
    }
  }
  // Added after the slips, so no editing key can land behind it and spill over into the next
  // prompt.
  keys.emplace_back("\r");
  return keys;
}

}  // namespace zem::robustness
