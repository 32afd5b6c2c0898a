// The printed address listing: every person of the index, or those of one sort code, in index
// order on the 100-column printer, with page headers, the telephone numbers set with dashes and a
// rule after each person. The program restarts when it is done.
#include <cstdint>
#include <string>
#include <string_view>

#include "adrs/adrs.h"
#include "console/console.h"
#include "console/lifecycle.h"
#include "console/line_entry.h"
#include "console/printer.h"
#include "console/record_file.h"
#include "console/text.h"
#include "desk_files/address_files.h"

namespace adrs {
namespace {

constexpr int printer_width = 100;
constexpr int header_due_after = 50;  // a header is printed before a position once past this

// The printing state besides the program's page_number.
struct Listing {
  int line_count = 55;  // forces a header before the first position
};

std::string person_field(desk::AddressField which) {
  return console::field(desk::address_file_number, which);
}

std::string trimmed(std::string_view text) {
  return std::string(text.substr(0, static_cast<std::size_t>(console::trimmed_length(text))));
}

bool blank_front(std::string_view text, std::size_t count) {
  return text.substr(0, count).find_first_not_of(' ') == std::string_view::npos;
}

void print_rule() {
  console::printer_text(std::string(printer_width, '-'), console::newline);
}

// Code 14 on a line of its own: the printer's mark before a heading and at the end.
void print_shift_out() {
  console::printer_text("\x0E", console::newline);
}

void print_header(Adrs& book, Listing& listing) {
  listing.line_count = 6;
  print_shift_out();
  console::printer_text("ZEMADRS");
  console::printer_tab(33);
  console::printer_text("ADDRESS LISTING AS OF ");
  console::printer_text(console::clock_date());
  console::printer_tab(88);
  console::printer_text("PAGE ");
  console::printer_number(book.page_number, console::newline);
  console::printer_text("", console::newline);
  if (!book.sort_code_filter.empty()) {
    console::printer_tab(34);
    console::printer_text("FOR SORT CODE = ");
    console::printer_text(book.sort_code_filter);
    console::printer_text(";", console::newline);
  }
  print_rule();
  ++book.page_number;
}

void print_name_line(Listing& listing) {
  console::printer_tab(5);
  console::printer_text(trimmed(person_field(desk::last_name)));
  console::printer_text(", ");
  console::printer_text(person_field(desk::first_name), console::newline);
  ++listing.line_count;
}

// The line counts only when the title is left out and the company stands alone.
void print_title_line(Listing& listing) {
  const std::string title_text = person_field(desk::title);
  const std::string company_text = person_field(desk::company);
  if (blank_front(title_text, 5) && blank_front(company_text, 5)) return;
  console::printer_tab(10);
  console::printer_text(trimmed(title_text));
  if (!blank_front(title_text, 3)) {
    console::printer_text(", ");
    console::printer_text(company_text, console::newline);
    return;
  }
  console::printer_text(company_text, console::newline);
  ++listing.line_count;
}

void print_address_line(Listing& listing) {
  const std::string first_line = person_field(desk::address_1);
  const std::string second_line = person_field(desk::address_2);
  if (blank_front(first_line, 5) && blank_front(second_line, 5)) return;
  console::printer_tab(10);
  console::printer_text(trimmed(first_line));
  console::printer_text("   ");
  console::printer_text(second_line, console::newline);
  ++listing.line_count;
}

bool phone_present(std::string_view phone) {
  return !blank_front(phone, 3);
}

bool phone_printable(std::string_view phone) {
  const int length = console::trimmed_length(phone);
  return length == 7 || length == 10;
}

// "555-1234" from seven digits (with the field's padding after them), "212-555-1234" from ten.
std::string dashed_phone(std::string_view phone) {
  if (console::trimmed_length(phone) == 7) {
    return console::left_text(phone, 3) + "-" + console::mid_text(phone, 4);
  }
  return console::left_text(phone, 3) + "-" + console::mid_text(phone, 4, 3) + "-" +
         console::right_text(phone, 4);
}

// The work phone from column 10; the home phone beside it from column 40 or alone from column
// 10; the fax after the home phone. Without a home phone the fax is not printed.
void print_phone_lines(Listing& listing) {
  const std::string work = person_field(desk::work_phone);
  const std::string home = person_field(desk::home_phone);
  const std::string fax_number = person_field(desk::fax);
  int phone_column = 10;
  if (phone_present(work)) {
    console::printer_tab(10);
    if (phone_printable(work)) {
      console::printer_text("WORK PHONE: ");
      console::printer_text(dashed_phone(work));
      ++listing.line_count;
    }
    if (!phone_present(home) && !phone_present(fax_number)) {
      console::printer_text("", console::newline);
      return;
    }
    phone_column = 40;
  }
  if (!phone_present(home)) return;
  if (phone_printable(home)) {
    console::printer_tab(phone_column);
    console::printer_text("HOME PHONE: ");
    console::printer_text(dashed_phone(home), console::newline);
    phone_column = 10;
  }
  if (phone_present(fax_number) && phone_printable(fax_number)) {
    console::printer_tab(phone_column);
    console::printer_text("FAX:        ");
    console::printer_text(dashed_phone(fax_number), console::newline);
    ++listing.line_count;
  }
}

void print_person(Listing& listing) {
  print_name_line(listing);
  print_title_line(listing);
  print_address_line(listing);
  ++listing.line_count;
  print_phone_lines(listing);
  print_rule();
}

void print_listing(Adrs& book) {
  Listing listing;
  const std::int64_t positions = desk::index_length();
  for (std::int64_t position = 1; position <= positions; ++position) {
    if (listing.line_count > header_due_after) print_header(book, listing);
    const std::int64_t record = desk::entry_at(position);
    if (record == 0) continue;
    console::read_record(desk::address_file_number, record);
    if (!desk::matches_sort_code(person_field(desk::sort_code), book.sort_code_filter)) continue;
    print_person(listing);
  }
  print_shift_out();
  console::end_printout();
}

// The two prompts over the main menu; false when the answer to the second is not empty.
bool confirm_printing(Adrs& book) {
  console::set_colour(2, 0);
  console::locate(15, 45);
  console::print_text(" SORT CODE OR [CR]: ");
  book.sort_code_filter = console::input_field("", console::newline);
  console::locate(16, 45);
  console::print_text("[CR] TO PRINT, OR E[X]IT ");
  return console::input_field("", console::newline).empty();
}

}  // namespace

Next run_print(Adrs& book) {
  console::clear_all_state();
  book = Adrs{};
  book.page_number = 1;
  console::set_printer_width("LPT1:", printer_width);
  desk::open_address_file();
  desk::open_index_file();
  if (!confirm_printing(book)) return Next::restart;
  console::locate(12, 49);
  console::set_colour(19, 0);
  console::print_text(" NOW PRINTING ");
  console::set_colour(15, 0);
  console::present();
  print_listing(book);
  return Next::restart;
}

}  // namespace adrs
