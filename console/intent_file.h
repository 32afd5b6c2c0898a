// Intent files: a short note, beside the data files, of a change of several records that has
// begun. It is written and forced onto the disk before the first record of the change is written
// and removed once every record of the change is on the disk, so a program that finds one at its
// start knows that a change was interrupted (a crash, a kill, a power loss, an error ending) and
// can finish or repair it. Every system call asks the fault hook (fault_injection.h) first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console {

// Writes the intent file `name` in the current directory with the text, closed by the line
// "END", and forces it and its name onto the disk. It is written under `name` + ".NEW" and then
// renamed over `name`, so that one replacing another (a change going on to its next stage) is
// found whole, the old or the new. A symbolic link of the ".NEW" name is not followed, nor is
// anything but a plain file there written or waited on (a named pipe, a folder): "Path/File access
// error"; a link of the intent's own name is replaced, never written through. A full medium:
// "Disk full"; another failure: "Path/File access error". A termination signal received before
// ends the program with nothing written.
void write_intent(std::string_view name, std::string_view text);
// The text of the intent file, without its closing line; nullopt when there is none. An intent
// left under the ".NEW" name was cut short while it was written and never came into force (the one
// under the intent's own name, if any, still is): it is removed first. A file that lacks the
// closing line was cut short while it was written, before any record of its change was touched: it
// is removed and reads as none. Under either name anything but a plain file (a named pipe, a
// folder, a link) is never read, removed or waited on, nor is a file that cannot be read:
// "Path/File access error".
std::optional<std::string> read_intent(std::string_view name);
// Removes the intent file, when there is one, and one left under its ".NEW" name by a write cut
// short, and forces the removal onto the disk. Called only once the records of the change are on
// the disk. A failure: "Path/File access error".
void remove_intent(std::string_view name);

}  // namespace console
