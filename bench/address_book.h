// The address book the benchmarks run over, laid out as one filled by hand, and the measured run
// of one function of the address book on freshly opened files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "adrs/adrs.h"
#include "bench/bench.h"
#include "console/testing/session.h"

namespace zem::bench {

// Writes the three files of a book of `people` people in the order they were added, so that the
// name order of the index jumps about the address file. Every person has a full block (title and
// company, both address lines, three phones) and the sort code "01"; the last names are "L00001"
// up to the count, the last one in index order being the highest. With `freed` the person of that
// record was deleted again: the record is blank and the index, one entry shorter, ends with an
// empty entry, as after a delete on the record card.
void write_address_book(const console::testing::Session& session, int people,
                        std::int64_t freed = 0);

// The last name that comes last in the index of a book of that many people.
std::string last_name_in_index(int people);

// How a measured function ends: it returns (to the menu or a restart), or it waits for a key
// after its keys have run out and is measured up to that wait.
enum class Ending { returns, waits_for_key };

// The fastest of `repeats` runs of the function with the keys, each on the three files opened
// afresh, as after the program's start; a run that does not end as `ending` says is a failure of
// the benchmark. `prepare` comes before each run, unmeasured.
Measured adrs_function_run(
    console::testing::Session& session, const console::testing::Keys& keys,
    const std::function<adrs::Next(adrs::Adrs&)>& function, Ending ending, int repeats,
    const std::function<void()>& prepare = [] {});

// "2.1x the plain read and drawing of 1.20 ms; target within 1.5x; 35 read calls, 0 fstat".
std::string against(const Measured& figure, const char* what, double reference,
                    const char* target = nullptr);

}  // namespace zem::bench
