// The desks the calendar's benchmarks run on, dated around 03-05-1991: the full desk of 10,000
// tasks, 9,999 people with birth dates and 3,000 appointments of 1991, and an everyday desk of a
// few entries a day, each spread over the year.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desk_files/desk_testing.h"

namespace zem::bench {

// A number of 0-99 as two digits.
inline std::string two_digits(int value) {
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

inline constexpr int desk_tasks = 10'000;
inline constexpr int desk_people = 9'999;
inline constexpr int desk_appointments = 3'000;

// An everyday desk: about one task, one birthday and two appointments a day.
inline constexpr int everyday_tasks = 400;
inline constexpr int everyday_people = 300;
inline constexpr int everyday_appointments = 600;

// Writes ZEM-TODO.FIL, ZEMADRS.FIL and ZEMEVT91.FIL with so many records into the folder and
// returns their paths. The tasks fall on the days of the month in turn, or with `task_on_each_day`
// as the people and the appointments do: a month's days each in turn before the next month, so
// that a few tasks cover every day.
inline std::vector<std::filesystem::path> write_desk(const std::filesystem::path& dir,
                                                     int task_count, int people_count,
                                                     int appointment_count, bool task_on_each_day) {
  const std::vector<std::filesystem::path> paths = {dir / desk::task_file_name,
                                                    dir / desk::address_file_name,
                                                    dir / desk::events_file_name(1991)};
  std::ofstream tasks(paths[0], std::ios::binary | std::ios::trunc);
  for (int i = 0; i < task_count; ++i) {
    desk::testing::TaskFixture task = desk::testing::a_task(
        i % 7 == 0 ? "JS" : "MK", "TASK NUMBER " + std::to_string(i + 1),
        two_digits(1 + i % 12) + two_digits(1 + (task_on_each_day ? i / 12 : i) % 28) + "91");
    task.subtract_mark = i % 5 == 0 ? "Y" : "";
    tasks << task.bytes();
  }
  std::ofstream people(paths[1], std::ios::binary | std::ios::trunc);
  for (int i = 0; i < people_count; ++i) {
    desk::testing::PersonFixture person =
        desk::testing::a_person("P" + std::to_string(i), "PERSON" + std::to_string(i));
    person.birth_date =
        two_digits(1 + i % 12) + two_digits(1 + (i / 12) % 28) + two_digits(40 + i % 50);
    people << person.bytes();
  }
  std::ofstream events(paths[2], std::ios::binary | std::ios::trunc);
  for (int i = 0; i < appointment_count; ++i) {
    events << desk::testing::event(two_digits(1 + i % 12) + two_digits(1 + (i / 12) % 28) +
                                   two_digits(8 + i % 10) + two_digits((i * 5) % 60) + "MEETING " +
                                   std::to_string(i));
  }
  return paths;
}

inline std::vector<std::filesystem::path> write_full_desk(const std::filesystem::path& dir) {
  return write_desk(dir, desk_tasks, desk_people, desk_appointments, false);
}

inline std::vector<std::filesystem::path> write_everyday_desk(const std::filesystem::path& dir) {
  return write_desk(dir, everyday_tasks, everyday_people, everyday_appointments, true);
}

}  // namespace zem::bench
