// Looking the desk up from the command line: `query` gives the e-mail addresses of the people that
// match, in the form mail programs read from an address-book query command, and `find` every
// person, task and appointment that holds a text. Both read the files under shared locks and
// create none. A text matches without regard to the case of ASCII and Latin-1 letters; the text
// looked for and every line written are UTF-8.
#pragma once

#include <iosfwd>
#include <string>

#include "console/lifecycle.h"

namespace conv {

// A first line of its own ("zemconv: 2 matches", or "zemconv: no match"), which mail programs show
// as a message or skip, then "address<TAB>name<TAB>company" for each e-mail address (an "E-MAIL:"
// comment line) of every person whose name ("First Last"), company or e-mail address holds
// `text`, in the index's order. Returns 0 when there was an address, 1 when none, 2 when `text` is
// not UTF-8 or a file fails.
int query_people(const std::string& text, std::ostream& out, std::ostream& err);

// "what<TAB>where<TAB>text", a line for each item that holds `text`: "person", the name and the
// fields that hold it ("company: Acme"); "task", the initials, the due date and a completion
// mark, then the task; "appointment", the day and time, then its text. People in the index's
// order, tasks in the task file's, appointments by date and time from every events file of the
// folder. Returns as query_people does; when nothing holds the text, standard error says so.
int find_everywhere(const std::string& text, std::ostream& out, std::ostream& err,
                    const console::Date& today);

}  // namespace conv
