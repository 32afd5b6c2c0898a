// The rule by which every file of the suite is opened when its name is a symbolic link, the rule
// Linux applies in shared sticky folders: a link is followed only when its folder is writable by
// the folder's owner alone, or when the link belongs to the folder's owner. So somebody who may
// write into a folder of another user cannot make the programs write where they choose, while a
// user who links the desk files into a folder of their own keeps working.
#pragma once

#include <sys/types.h>

#include <string>

namespace console {

// open(2) of the name, with each link at its end followed one at a time by the rule (at most 40);
// the directories before the last part are the system's to resolve. A link the rule refuses, or a
// longer chain, fails with errno ELOOP. A missing file is created where the links lead, as open
// does. The links of the process file system (such as /dev/stdout) name open files rather than
// paths and are followed as the system follows them.
int open_by_link_rule(const std::string& name, int flags, mode_t mode);

// The path that the name's links lead to by the same rule: the name itself when it is no link,
// else the first path along the links that is none (it need not exist). "" with errno ELOOP when a
// link is refused, with errno of the failure when a folder or link cannot be examined.
std::string followed_by_link_rule(const std::string& name);

// The same, with each link on the way also refused (ELOOP) unless its owner passes the check.
std::string followed_by_link_rule(const std::string& name, bool (*owner_allowed)(uid_t owner));

}  // namespace console
