// A book of people added one after another under names in no order, and the measured run of one
// function of the address book over it.
#include "bench/address_book.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "adrs/adrs_testing.h"
#include "desk_files/address_files.h"

namespace zem::bench {

namespace {

// A prime that divides none of the book sizes used, so that adding the people spreads their names
// over the whole book.
constexpr long name_stride = 7919;

// People are named L00001 up to their count, each number once, in the order of the stride.
long name_number(int added, int people) {
  return (static_cast<long>(added) * name_stride) % people + 1;
}

std::string numbered(const char* letter, long number) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%05ld", letter, number);
  return text;
}

desk::testing::PersonFixture person_added(int added, int people) {
  desk::testing::PersonFixture person;
  person.first_name = numbered("F", added);
  person.last_name = numbered("L", name_number(added, people));
  person.title = "MANAGER";
  person.company = "ACME";
  person.address_1 = "1 MAIN ST";
  person.address_2 = "SPRINGFIELD";
  person.work_phone = "5551234";
  person.home_phone = "2125552345";
  person.fax = "5553456";
  person.sort_code = "01";
  return person;
}

}  // namespace

std::string last_name_in_index(int people) {
  return numbered("L", people);
}

void write_address_book(const console::testing::Session& session, int people, std::int64_t freed) {
  std::string addresses, comments;
  std::vector<std::int64_t> record_of_name(static_cast<std::size_t>(people) + 1, 0);
  for (int added = 1; added <= people; ++added) {
    const bool deleted = added == freed;
    addresses += deleted ? std::string(desk::address_record_length, ' ')
                         : person_added(added, people).bytes();
    comments += desk::testing::comment_record("A COMMENT LINE");
    if (deleted) continue;
    const long name = name_number(added, people);
    record_of_name[static_cast<std::size_t>(name)] = added;
  }
  std::string entries;
  for (const std::int64_t record : record_of_name) {
    if (record != 0) entries += desk::testing::index_entry(record);
  }
  if (freed != 0) entries += desk::testing::empty_index_entry();
  session.put_file("ZEMADRS.FIL", addresses);
  session.put_file("ZEMCOMMT.FIL", comments);
  session.put_file("ZEMSORT.FIL", entries);
}

Measured adrs_function_run(console::testing::Session& session, const console::testing::Keys& keys,
                           const std::function<adrs::Next(adrs::Adrs&)>& function, Ending ending,
                           int repeats, const std::function<void()>& prepare) {
  const auto open_files = [] {
    desk::open_address_file();
    desk::open_index_file();
    desk::open_comment_file();
  };
  Measured best{1e300, {}};
  for (int run = 0; run < repeats; ++run) {
    prepare();
    adrs::Adrs book;
    bool returned = false;
    best = fastest(best, timed_program_run(session, "ZEMADRS", keys, open_files, [&] {
                     function(book);
                     returned = true;
                   }));
    if (returned != (ending == Ending::returns)) {
      throw std::runtime_error(returned ? "the function returned before its last key"
                                        : "the function did not return within its keys");
    }
  }
  return best;
}

std::string against(const Measured& figure, const char* what, double reference,
                    const char* target) {
  char text[200];
  std::snprintf(text, sizeof text, "%.2fx %s of %.2f ms%s%s; %s", figure.ms / reference, what,
                reference, target != nullptr ? "; target " : "", target != nullptr ? target : "",
                calls_text(figure.calls).c_str());
  return text;
}

}  // namespace zem::bench
