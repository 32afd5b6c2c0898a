// The three kinds of item the sync pairs with a vdir collection, each as the desk holds it: people
// with vCards, appointments with VEVENTs, tasks with VTODOs. The engine (sync.cpp) sees each item
// of the desk as its `form`, the bytes of the record(s) that hold it, so that comparing forms
// tells whether the desk and a file hold the same item.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/lifecycle.h"
#include "conv/sync_edit.h"

namespace conv {

// A collection the sync cannot go on with (a file of the desk it cannot read); the message says
// why.
struct SyncRefusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct DeskItem {
  std::string key;   // the record: "17", or "1991:17" for an event
  std::string form;  // the bytes the desk stores for it
};

// A vdir file as the desk would take it.
struct TakenItem {
  // An item the sync pairs; false for one it leaves alone, unpaired: a file that cannot be read, a
  // repeating event, a component of another kind, several items in one file.
  bool ours = false;
  std::string form;
  std::string refusal;  // why the desk cannot take it (as an import refuses it); empty when it can
  std::vector<std::string> notes;  // what was cut or replaced on the way in
  std::string name;                // how reports name the item
};

// What an addition to the desk became: its key, or why the desk refused it.
struct DeskAddition {
  std::string key;
  std::string refusal;
};

class DeskKind {
 public:
  virtual ~DeskKind() = default;

  virtual std::string_view collection() const = 0;  // "contacts", "calendar", "tasks"
  // How the state and the reports name the kind: the collection's name, unless two kinds share it.
  virtual std::string_view name() const { return collection(); }
  virtual std::string_view extension() const = 0;  // ".vcf", ".ics"
  virtual const MappedProperties& mapped() const = 0;

  // Opens the desk's files of the kind (for reading alone when `read_only`), holding their locks
  // where the programs hold them, and reads every item.
  virtual std::vector<DeskItem> read_desk(bool read_only) = 0;
  virtual TakenItem take(std::string_view file) const = 0;
  // The item of a form as a file the desk writes, without a UID.
  virtual std::string item_text(const std::string& form) const = 0;
  virtual std::string name_of(const std::string& form) const = 0;

  // Whether a record that held `before` and holds `after` now holds another item rather than the
  // same one changed (a person of other names in a record freed and taken again).
  virtual bool another_item(const std::string& /*before*/, const std::string& /*after*/) const {
    return false;
  }
  // Whether change() can store the form in the key's record; when not (an event moved to another
  // year) the engine removes the item and adds it again.
  virtual bool changes_in_place(const std::string& key, const std::string& form) const = 0;
  // Stores the form in place; the refusal when the desk cannot take it there, else empty.
  virtual std::string change(const std::string& key, const std::string& form) = 0;
  virtual void remove(const std::string& key) = 0;
  // Ends the changes and removals: each is on the disk afterwards.
  virtual void end_changes() = 0;
  // Adds the forms, on the disk when it returns; one result each, in order.
  virtual std::vector<DeskAddition> add(const std::vector<std::string>& forms) = 0;
  // Closes the kind's files.
  virtual void close() = 0;
};

std::unique_ptr<DeskKind> people_kind();
std::unique_ptr<DeskKind> events_kind(const console::Date& today);
// The repeating appointments, in the calendar collection beside the appointments.
std::unique_ptr<DeskKind> rules_kind(const console::Date& today);
std::unique_ptr<DeskKind> tasks_kind(const console::Date& today);

}  // namespace conv
