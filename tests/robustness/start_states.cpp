// The files a random session starts from: none, a few records, many records, records with marks,
// odd bytes and unusual fields, and files whose lengths and entries are damaged.
#include <cstdio>
#include <string>
#include <vector>

#include "adrs/adrs_testing.h"
#include "console/text.h"
#include "jot/jot_testing.h"
#include "tests/robustness/random_session.h"
#include "tests/robustness/record_rules.h"
#include "zem/zem_testing.h"

namespace zem::robustness {
namespace {

using desk::testing::done_record;
using desk::testing::PersonFixture;
using desk::testing::TaskFixture;

// put_jot and put_zem both lay down task and events files under these names; the done-file is
// put_jot's alone.
constexpr const char* task_name = "ZEM-TODO.FIL";
constexpr const char* events_name = "ZEMEVT91.FIL";
constexpr const char* done_name = "ZEMDON91.FIL";

// The due number the form stores for a typed date MMDDYY.
std::string due_of(const std::string& mmddyy) {
  // Needs six digits, since std::stoi throws on a part that is empty or does not begin with a
  // number; it reads base 10, so "08" is 8. For "031591" the result is 315 + 910000 - 900000 =
  // 10315, and for "123190" it is 1231. With the year weighing most, a later date always gives the
  // larger number.
  const int month = std::stoi(mmddyy.substr(0, 2));
  const int day = std::stoi(mmddyy.substr(2, 2));
  const int year = std::stoi(mmddyy.substr(4, 2));
  return console::text_of_number(month * 100 + day + year * 10000 - 900000);
}

TaskFixture dated(std::string initials, std::string task, const std::string& mmddyy) {
  return desk::testing::a_task(std::move(initials), std::move(task), mmddyy, due_of(mmddyy));
}

std::string few_tasks() {
  return desk::testing::task_file_of({dated("JS", "ORDER PAPER", "031591"),
                                      dated("JB", "CALL THE PRINTER", "022891"),
                                      {},
                                      desk::testing::a_task("AB", "BUDGET MEETING"),
                                      dated("JS", "REVIEW \"Q1\" PLAN, WITH NOTES", "030591"),
                                      dated("JSB", "FILE THE MINUTES", "123190")});
}

std::string many_tasks() {
  static const std::vector<std::string> codes = {"JS", "JB", "AB", "ABC", "KL", "MN",     "PQ",
                                                 "RS", "TU", "VW", "XY",  "Z",  "JSMITH", "01"};
  std::string tasks;
  for (int n = 1; n <= 400; ++n) {
    if (n % 13 == 0) {
      tasks += desk::testing::blank_task();
      continue;
    }
    const std::string& code = codes[static_cast<std::size_t>(n) % codes.size()];
    std::string text =
        "TASK NUMBER " + std::to_string(n) + std::string(static_cast<std::size_t>(n % 58), '.');
    const std::string date = n % 4 == 0 ? "" : (n % 3 == 0 ? "021591" : "063091");
    tasks +=
        date.empty() ? desk::testing::a_task(code, text).bytes() : dated(code, text, date).bytes();
  }
  return tasks;
}

std::string odd_tasks() {
  TaskFixture to_delete = dated("JS", "MARKED FOR DELETION", "020191");
  to_delete.delete_mark = "Y ";
  TaskFixture done = dated("JB", "MARKED AS COMPLETED", "022291");
  done.subtract_mark = "Y ";
  TaskFixture both = desk::testing::a_task("AB", "MARKED BOTH WAYS");
  both.delete_mark = "Y ";
  both.subtract_mark = "Y ";
  TaskFixture lower = desk::testing::a_task("JS", "LOWER-CASE MARKS");
  lower.delete_mark = "y ";
  lower.subtract_mark = "y ";
  std::string tasks = desk::testing::task_file_of(
      {to_delete, done, both, lower, desk::testing::a_task("JSMITHSONS", std::string(70, 'W')),
       desk::testing::a_task("JS", "   LOOKS LIKE A FREE SLOT"),
       desk::testing::a_task("JS", "     HIDDEN FROM THE LISTS"),
       desk::testing::a_task("\xB0\xB1", "LINE-DRAWING \xC9\xCD\xBB INITIALS", "0101", "-899899"),
       desk::testing::a_task("Q", "DUE LONG AGO", "010190", " 101")});
  std::string zeros(128, '\0');
  zeros.replace(0, 2, "ZZ");
  return tasks + zeros;
}

void put_jot(const World& world, StartState state) {
  const auto& session = world.session();
  switch (state) {
    case StartState::no_files:
      return;
    case StartState::few_records:
      session.put_file(task_name, few_tasks());
      return;
    case StartState::many_records:
      session.put_file(task_name, many_tasks());
      session.put_file(done_name, done_record("JS", "AN OLD TASK", "01-02-1991"));
      return;
    case StartState::marks_and_odd_bytes:
      session.put_file(task_name, odd_tasks());
      session.put_file(done_name, done_record("JB", "DONE BEFORE", "  -  -    ") +
                                      done_record("\x01\x02", std::string(70, '\xDB'), ""));
      session.put_file(events_name, std::string(70, 'E'));
      return;
    case StartState::damaged_files:
      // Stray bytes follow the last whole record of the task and done files, and the events file
      // is too short for even one appointment.
      session.put_file(task_name, few_tasks() + std::string(50, '\x7F'));
      session.put_file(done_name, done_record("JS", "DONE", "02-02-1991") + "PARTIAL");
      session.put_file(events_name, "0123456789");
      return;
  }
}

PersonFixture person(std::string first, std::string last, std::string sort_code,
                     std::string work_phone = "5551234") {
  // Birth date and comment stay as the fixture makes them; people_born, odd_people_born and
  // odd_people set them afterwards.
  PersonFixture p;
  p.first_name = std::move(first);
  p.last_name = std::move(last);
  p.address_1 = "12 HIGH STREET";
  p.address_2 = "SPRINGFIELD";
  p.work_phone = std::move(work_phone);
  p.company = "ACME";
  p.title = "MANAGER";
  p.sort_code = std::move(sort_code);
  return p;
}

std::string addresses_of(const std::vector<PersonFixture>& people) {
  std::string bytes;
  // The order of the vector is the order in the file, so people[0] is record 1, and so on. The
  // index is made from these bytes and depends on that order.
  for (const PersonFixture& p : people) bytes += p.bytes();
  return bytes;
}

std::string comments_for(std::size_t count) {
  std::string bytes;
  for (std::size_t n = 1; n <= count; ++n) {
    bytes += desk::testing::comment_record("MET IN " + std::to_string(1980 + n % 10), "", "");
  }
  return bytes;
}

std::vector<PersonFixture> few_people() {
  // Record order is not name order: ADAMS in record 2 sorts before SMITH in record 1. Two people
  // share the name SMITH, which is also the beginning of SMITHSON.
  return {person("JOHN", "SMITH", "01"), person("ANN", "ADAMS", "02", "2125551234"),
          person("BOB", "SMITH", "01"),  person("CAROL", "SMITHSON", "03", ""),
          person("DAVE", "YOUNG", "02"), person("EVE", "ZIMMER", "01")};
}

std::vector<PersonFixture> many_people() {
  static const std::vector<std::string> lasts = {"ADAMS", "BAKER", "CLARK", "DAVIS", "EVANS",
                                                 "FOX",   "GRANT", "HILL",  "IRWIN", "JONES"};
  std::vector<PersonFixture> people;
  for (int n = 0; n < 250; ++n) {
    const auto k = static_cast<std::size_t>(n);
    // Steps of 7 through ten names reach all of them in a scattered order: 0 is ADAMS0, 1 is
    // HILL1, 2 is EVANS2. Name and suffix together repeat after 170 people, so 170 is ADAMS0 again
    // and only the first name tells the two apart.
    people.push_back(person("P" + std::to_string(n),
                            lasts[(k * 7) % lasts.size()] + std::to_string(n % 17),
                            std::to_string(n % 5)));
  }
  return people;
}

std::vector<PersonFixture> odd_people() {
  // The six ordinary people keep records 1 to 6; the unusual ones are added after them as records
  // 7 to 13.
  std::vector<PersonFixture> people = few_people();
  people.push_back(person("NOBODY", "", "09"));   // no last name: never indexed
  people.push_back({});                           // a free record in the middle
  people.push_back(person("jane", "doe", "01"));  // lower case sorts after every upper-case name
  people.push_back(person("JANE", "DOE", "01"));
  people.push_back(person("JANE", "DOE", "02"));  // an equal name key
  PersonFixture odd = person("\xC9\xCD", "\x80\x81\x82", "\xB0");
  odd.comment = std::string(30, '\0');
  people.push_back(odd);
  people.push_back(person("VAN", "VAN  DYKE", "01", "555-1234"));
  return people;
}

void put_book(const World& world, const std::vector<PersonFixture>& people,
              const std::string& index_tail = "") {
  // The address file and the index are made from the same bytes, so the index agrees with the
  // people until index_tail is added. One comment record is written per address record, free ones
  // included.
  const std::string addresses = addresses_of(people);
  world.session().put_file("ZEMADRS.FIL", addresses);
  world.session().put_file("ZEMSORT.FIL", reindexed(addresses) + index_tail);
  world.session().put_file("ZEMCOMMT.FIL", comments_for(people.size()));
}

void put_adrs(const World& world, StartState state) {
  switch (state) {
    case StartState::no_files:
      return;
    case StartState::few_records:
      return put_book(world, few_people());
    case StartState::many_records:
      return put_book(world, many_people());
    case StartState::marks_and_odd_bytes:
      return put_book(world, odd_people(),
                      desk::testing::empty_index_entry() + desk::testing::empty_index_entry());
    case StartState::damaged_files: {
      const std::string addresses = addresses_of(few_people());
      world.session().put_file("ZEMADRS.FIL", addresses + std::string(100, 'Q'));
      world.session().put_file("ZEMSORT.FIL", reindexed(addresses) + " 99       &H2       " +
                                                  "-3        2.5       \xFF\xFE" + "ABCDEFG");
      world.session().put_file("ZEMCOMMT.FIL", comments_for(3));
      return;
    }
  }
}

// People with birth dates for the calendar: some in March, one on 29 February, odd ones.
std::string people_born(std::size_t count) {
  std::vector<PersonFixture> people;
  for (std::size_t n = 0; n < count; ++n) {
    PersonFixture p = person("P" + std::to_string(n), "BORN" + std::to_string(n), "01");
    // Days run from 10 to 28, so they need no leading zero and the date stays six characters long.
    // Person 0 gets 031050 and person 20 gets 031170.
    const std::string day = std::to_string(10 + n % 19);
    p.birth_date = "03" + day + std::to_string(50 + n % 50).substr(0, 2);
    people.push_back(p);
  }
  return addresses_of(people);
}

std::string odd_people_born() {
  std::vector<PersonFixture> people = odd_people();
  const char* dates[] = {"022992", "022991", "3 0560", "000000", "\xFF\xFE\x01\x02\x03\x04",
                         "1231  ", "030591", "0305",   "ABCDEF", "13xx91"};
  // The 10 must match the number of dates. There are 13 people, so the last three take the first
  // three dates again; the free record gets a date too, the four-character "0305".
  for (std::size_t n = 0; n < people.size(); ++n) people[n].birth_date = dates[n % 10];
  return addresses_of(people);
}

std::string few_events() {
  // Month, day, hour and minute take two characters each before the text. The holiday has no time,
  // and its four blanks keep the text in place. The free record lies between appointments, so an
  // added one lands there and not at the end.
  return zem::testing::event("03051230LUNCH WITH KH") +
         zem::testing::event("0305    BANK HOLIDAY") + zem::testing::free_event() +
         zem::testing::event("03120900DENTIST, DR. \"K\"") + zem::testing::event("04011000APRIL");
}

std::string many_events() {
  std::string events;
  for (int n = 0; n < 600; ++n) {
    char front[16];
    // Eight digits and the closing zero fit in front, and no day passes 28, so each date exists in
    // its month. For n = 1 this gives 02020101.
    std::snprintf(front, sizeof front, "%02d%02d%02d%02d", 1 + n % 12, 1 + n % 28, n % 24, n % 60);
    // 0 is a multiple of 17 as well, so the very first record is free; there are 36 free records
    // among the 600.
    events += n % 17 == 0
                  ? zem::testing::free_event()
                  : zem::testing::event(front + std::string("MEETING ") + std::to_string(n));
  }
  return events;
}

void put_zem(const World& world, StartState state) {
  const auto& session = world.session();
  switch (state) {
    case StartState::no_files:
      return;
    case StartState::few_records:
      session.put_file(events_name, few_events());
      session.put_file(task_name, few_tasks());
      session.put_file("ZEMADRS.FIL", people_born(6));
      return;
    case StartState::many_records:
      session.put_file(events_name, many_events());
      session.put_file(task_name, many_tasks());
      session.put_file("ZEMADRS.FIL", people_born(300));
      return;
    case StartState::marks_and_odd_bytes:
      session.put_file(events_name, few_events() +
                                        zem::testing::event("0306\xFF\xFE\x01\x02\xC9\xCD\xBB") +
                                        zem::testing::event("03071200\x01\x02\x03\xDB\xDB"));
      session.put_file(task_name, odd_tasks());
      session.put_file("ZEMADRS.FIL", odd_people_born());
      return;
    case StartState::damaged_files:
      session.put_file(events_name, few_events() + zem::testing::event("13451200MONTH 13") +
                                        zem::testing::event("03052500HOUR 25") +
                                        std::string(desk::event_record_length, '\0') + "0305");
      session.put_file(task_name, few_tasks() + std::string(50, '\x7F'));
      session.put_file("ZEMADRS.FIL", people_born(3) + std::string(100, 'Q'));
      return;
  }
}

}  // namespace

const char* start_state_name(StartState state) {
  switch (state) {
    case StartState::no_files:
      return "no files";
    case StartState::few_records:
      return "a few records";
    case StartState::many_records:
      return "many records";
    case StartState::marks_and_odd_bytes:
      return "marks and odd bytes";
    case StartState::damaged_files:
      return "damaged files";
  }
  // Reached only by a value that is none of the named states.
  return "";
}

// The same state gives each program its own set of files: a few records means tasks alone for the
// scratch pad, addresses, index and comments for the address book, and events, tasks and addresses
// for the calendar. The contents are fixed and take nothing from the session's seed.
void put_start_state(const World& world, Program program, StartState state) {
  switch (program) {
    case Program::jot:
      return put_jot(world, state);
    case Program::adrs:
      return put_adrs(world, state);
    case Program::zem:
      return put_zem(world, state);
  }
}

}  // namespace zem::robustness
