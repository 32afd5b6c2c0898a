// zemconv sync: the desk and a vdir in step, both ways, in one run: people with the contacts
// collection, appointments with the calendar collection, tasks with the tasks collection.
#pragma once

#include <iosfwd>
#include <string>

#include "console/lifecycle.h"

namespace conv {

struct SyncRequest {
  std::string vdir;
  std::string contacts = "contacts", calendar = "calendar", tasks = "tasks";  // within vdir
  bool dry_run = false;
};

// Syncs each collection in turn and writes a line of counts for each to `out`; the notes, the
// conflicts and the refusals go to `err`, with a progress line for a long run when `err` is a
// terminal. 0 when the two are in step, 1 when conflicts were named, 2 when a collection was
// refused or failed.
int run_sync(const SyncRequest& request, std::ostream& out, std::ostream& err,
             const console::Date& today);

}  // namespace conv
