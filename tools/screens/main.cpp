// zem_screens: draws the pictures of the tour (docs/tour.md), each from a headless run of a program
// on sample files with a key script on the fixed date 03-05-1991, so the same code always gives the
// same pictures. The screen the program waits on when its script runs out becomes an SVG file.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numeric>
#include <string>
#include <vector>

#include "adrs/adrs.h"
#include "adrs/adrs_testing.h"
#include "console/keys.h"
#include "console/testing/session.h"
#include "desk_files/events.h"
#include "jot/jot.h"
#include "jot/jot_testing.h"
#include "tools/screens/svg_screen.h"
#include "zem/calendar.h"

namespace zem::screens {
namespace {

using console::testing::Keys;
using console::testing::Session;

// The due number a task form stores for an MMDDYY date of the 1990s, as number text.
std::string due_number_of(const std::string& date) {
  const int month = std::stoi(date.substr(0, 2));
  const int day = std::stoi(date.substr(2, 2));
  const int year = std::stoi(date.substr(4, 2));
  return " " + std::to_string(month * 100 + day + year * 10000 - 900000);
}

desk::testing::TaskFixture task(const std::string& initials, const std::string& text,
                                const std::string& date = "") {
  return desk::testing::a_task(initials, text, date, date.empty() ? "" : due_number_of(date));
}

void put_tasks(Session& session) {
  std::string file = desk::testing::task_file_of({
      task("JS", "ORDER PAPER AND TONER FOR THE PRINTER", "031591"),
      task("MB", "BUDGET MEETING WITH THE BOARD, ROOM 4", "022891"),
      task("JS", "CALL THE BANK ABOUT THE NEW LOAN", "030591"),
      task("RK", "STAFF ASSIGNMENTS FOR APRIL", "040191"),
  });
  file += desk::testing::blank_task();  // an erased task, free for the next ADD
  file += desk::testing::task_file_of({
      task("MB", "REVIEW THE QUARTERLY FIGURES WITH ACCOUNTS", "021591"),
      task("JB", "NEW TELEPHONE LIST FOR THE FRONT DESK"),
      task("RK", "INTERVIEW TWO CANDIDATES FOR THE SALES TEAM", "031291"),
      task("JS", "RENEW THE OFFICE INSURANCE", "123190"),
  });
  session.put_file("ZEM-TODO.FIL", file);
}

std::vector<desk::testing::PersonFixture> people() {
  return {
      {"ANN", "SMITH", "1200 MAIN STREET", "SPRINGFIELD IL 62701", "2175550143", "5550188",
       "2175550199", "ACME TOOLS", "041256", "SALES MANAGER", "PREFERS CALLS BEFORE NOON", "SALES"},
      {"PETER", "ADAMS", "45 RIVER ROAD", "DAYTON OH 45402", "9375550110", "", "", "ADAMS & SONS",
       "110248", "OWNER", "", "SUPPL"},
      {"MARIA", "GARCIA", "8 ELM COURT", "AUSTIN TX 78701", "5125550177", "5125550123", "",
       "GARCIA TRAVEL", "072963", "DIRECTOR", "BOOKS THE SPRING TRIP", "TRAVL"},
      {"JOHN", "YOUNG", "310 HARBOR DRIVE", "SAN DIEGO CA 92101", "6195550164", "", "6195550160",
       "PACIFIC FREIGHT", "", "DISPATCHER", "", "SUPPL"},
      {"LINDA", "CHEN", "77 PARK AVENUE", "NEW YORK NY 10016", "2125550135", "2125550190", "",
       "CHEN ASSOCIATES", "030561", "PARTNER", "TAX ADVISER", "ADVIS"},
      {"ROBERT", "MILLER", "19 OAK LANE", "MADISON WI 53703", "", "6085550142", "", "", "121155",
       "", "NEIGHBOUR", ""},
      {"SUSAN", "BAKER", "2 MILL STREET", "BURLINGTON VT 05401", "8025550118", "", "8025550119",
       "GREEN MOUNTAIN PRESS", "", "EDITOR", "", "SALES"},
      {"DAVID", "KOWALSKI", "500 LAKE SHORE DRIVE", "CHICAGO IL 60611", "3125550152", "", "",
       "KOWALSKI PRINTING", "", "SALES", "PRINTS THE CATALOGUE", "SUPPL"},
      {"EMMA", "WRIGHT", "14 CHURCH ROAD", "SALEM MA 01970", "9785550106", "9785550107", "", "",
       "090370", "", "", "ADVIS"},
      {"THOMAS", "OLSEN", "66 BIRCH STREET", "DULUTH MN 55802", "2185550181", "", "",
       "NORTHERN SUPPLY", "", "BUYER", "", "SALES"},
  };
}

// The address book's three files, the index in name order as re-indexing writes it.
void put_people(Session& session) {
  const auto book = people();
  std::vector<std::int64_t> index(book.size());
  std::iota(index.begin(), index.end(), 1);
  auto name_key = [&](std::int64_t record) {
    const auto& person = book[static_cast<std::size_t>(record - 1)];
    return adrs::testing::padded(person.last_name, 10) +
           adrs::testing::padded(person.first_name, 10);
  };
  std::sort(index.begin(), index.end(), [&](auto a, auto b) { return name_key(a) < name_key(b); });
  adrs::testing::put_book(session, book, index);
  std::string comments;
  for (std::size_t record = 1; record <= book.size(); ++record) {
    comments += record == 1
                    ? desk::testing::comment_record("MET AT THE TRADE FAIR IN CHICAGO, 1989",
                                                    "ASSISTANT: KAREN, EXTENSION 214",
                                                    "SEND THE NEW CATALOGUE IN APRIL")
                    : desk::testing::comment_record();
  }
  session.put_file("ZEMCOMMT.FIL", comments);
}

// The calendar's year of appointments beside the tasks and the people.
void put_desk(Session& session) {
  put_tasks(session);
  put_people(session);
  std::string events;
  for (const char* front : {"03050900STAFF MEETING, ROOM 4", "03051230LUNCH WITH MARIA GARCIA",
                            "0305    BANK HOLIDAY IN OHIO", "03081500DENTIST", "03151400PRINT SHOP",
                            "03221000BOARD MEETING", "03290830TRAIN TO CHICAGO"}) {
    std::string record = front;
    record.resize(desk::event_record_length, ' ');
    events += record;
  }
  session.put_file("ZEMEVT91.FIL", events);
}

struct Picture {
  std::string file;
  std::string title;
  std::string module;
  void (*body)();
  void (*fixtures)(Session&);
  Keys keys;
};

std::string key(std::string_view extended) {
  return std::string(extended);
}

std::vector<Picture> pictures() {
  using namespace console::key;
  return {
      {"zem-calendar.svg", "The desk calendar", "ZEM", zem::run, put_desk, {}},
      {"zem-day.svg",
       "The desk calendar: adding an appointment on the day page",
       "ZEM",
       zem::run,
       put_desk,
       {key(right), key(right), key(down), "\r", "N", "1600\r", "CALL PETER ADAMS"}},
      {"zem-help.svg", "The desk calendar: the help screen", "ZEM", zem::run, put_desk, {key(f1)}},
      {"jot-menu.svg", "Scratch pad: the menu bar", "ZEMJOT", jot::run, put_tasks, {key(right)}},
      {"jot-add.svg",
       "Scratch pad: adding a task",
       "ZEMJOT",
       jot::run,
       put_tasks,
       {"A", "RK\r", "BOOK THE ROOM FOR THE SALES MEETING\r", "031891"}},
      {"jot-display.svg",
       "Scratch pad: the tasks of every sort code",
       "ZEMJOT",
       jot::run,
       put_tasks,
       {"D", "\r"}},
      {"jot-codes.svg",
       "Scratch pad: the sort-code summary",
       "ZEMJOT",
       jot::run,
       put_tasks,
       {"D", "CODES\r"}},
      {"jot-late.svg", "Scratch pad: the late list", "ZEMJOT", jot::run, put_tasks, {"L"}},
      {"jot-print.svg", "Scratch pad: the print menu", "ZEMJOT", jot::run, put_tasks, {"P"}},
      {"adrs-menu.svg", "Address book: the main menu", "ZEMADRS", adrs::run, put_people, {}},
      {"adrs-card.svg",
       "Address book: a record card",
       "ZEMADRS",
       adrs::run,
       put_people,
       {key(f1), "SMITH\r", "\r"}},
      {"adrs-browse.svg",
       "Address book: browsing the book",
       "ZEMADRS",
       adrs::run,
       put_people,
       {key(f3), "\r"}},
      {"adrs-help.svg",
       "Address book: the help screen",
       "ZEMADRS",
       adrs::run,
       put_people,
       {key(f10)}},
      {"adrs-reindex.svg",
       "Address book: re-indexing",
       "ZEMADRS",
       adrs::run,
       put_people,
       {key(f8)}},
  };
}

// Runs one picture's script; false, with the reason on standard error, when the program did not
// end up waiting for a key on its screen.
bool draw(const Picture& picture, const std::filesystem::path& folder) {
  Session session;
  picture.fixtures(session);
  const console::testing::RunResult result =
      session.run(picture.module, picture.body, picture.keys);
  if (!result.script_ended || result.handed_over || !result.error_line.empty()) {
    std::cerr << picture.file << ": the program did not wait on its screen"
              << (result.error_line.empty() ? "" : ": " + result.error_line) << "\n";
    return false;
  }
  std::ofstream out(folder / picture.file, std::ios::binary | std::ios::trunc);
  out << svg_of_frame(result.screen.frame(), picture.title);
  return static_cast<bool>(out);
}

}  // namespace
}  // namespace zem::screens

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zem_screens FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  bool all_drawn = true;
  for (const auto& picture : zem::screens::pictures()) {
    all_drawn = zem::screens::draw(picture, folder) && all_drawn;
  }
  return all_drawn ? 0 : 1;
}
