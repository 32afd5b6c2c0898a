// The birthdays of the address book, as the calendar shows them and zemconv exports them.
#pragma once

#include <string>
#include <string_view>

#include "console/dates.h"
#include "console/record_file.h"
#include "desk_files/address_files.h"
#include "desk_files/record_walk.h"

namespace desk {

// Calls visit(born, first_name field, last_name field) for each person of the address file, in
// record order, who has a name (no free_record) and a real birth date, its year taken by the
// two-digit year rule from `today_year`. The file is opened for reading alone under a shared lock
// and closed again at once; a missing file holds nobody and is not created.
template <typename Visit>
void walk_birthdays(int today_year, Visit visit) {
  if (!open_address_file_to_read()) return;
  walk_records(address_file_number, address_record_length, address_count(),
               [&](std::int64_t, std::string_view record) {
                 const auto born =
                     console::read_mmddyy(field_in<address_layout, birth_date>(record), today_year);
                 if (!born) return;
                 const std::string_view first = field_in<address_layout, first_name>(record);
                 const std::string_view last = field_in<address_layout, last_name>(record);
                 if (!is_free_record(first, last)) visit(*born, first, last);
               });
  console::close_file(address_file_number);
}

// The name a birthday is shown with: the first and the last name without their padding, with a
// space between when there are both.
std::string birthday_name(std::string_view first_name_field, std::string_view last_name_field);

}  // namespace desk
