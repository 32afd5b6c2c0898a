// The sync of one collection: each pairing of the state settled by what changed on either side
// since, the unpaired items paired by content or copied across, and the state written after the
// changes (first stage) and again after the additions to the desk (second stage). An addition
// cut short is paired by content on the next run; a change cut short makes both sides agree,
// which the next run takes as no conflict; so no kill leaves duplicates.
#include "conv/sync.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>

#include "console/record_file.h"
#include "conv/sync_kinds.h"
#include "conv/sync_state.h"
#include "conv/sync_vdir.h"

namespace conv {
namespace {

struct Counts {
  int desk_added = 0, desk_changed = 0, desk_deleted = 0;
  int vdir_added = 0, vdir_changed = 0, vdir_deleted = 0;
  int conflicts = 0, left_out = 0;
};

// A file of the collection, its bytes read only when its stamp tells of a change.
struct FileView {
  VdirFile file;
  std::optional<std::string> bytes;
  std::string hash;
};

// An item of the vdir on its way to the desk.
struct Arrival {
  std::string file;
  TakenItem taken;
};

class CollectionSync {
 public:
  CollectionSync(DeskKind& kind, std::string folder, VdirReader& reader, SyncState& state,
                 const SyncRequest& request, std::ostream& out, std::ostream& err)
      : kind_(kind),
        folder_(std::move(folder)),
        reader_(reader),
        state_(state),
        dry_run_(request.dry_run),
        out_(out),
        err_(err),
        progress_(::isatty(STDERR_FILENO) == 1) {}

  Counts run() {
    load();
    const std::vector<SyncEntry> entries = std::move(entries_);
    entries_.clear();
    for (const SyncEntry& entry : entries) {
      settle(entry);
      show_progress();
    }
    pair_unpaired();
    finish_changes();
    add_arrivals();
    if (progress_shown_) err_ << "\r\033[K" << std::flush;
    kind_.close();
    return counts_;
  }

 private:
  void load() {
    const std::string collection(kind_.name());
    const std::string absolute = std::filesystem::absolute(folder_).lexically_normal().string();
    folder_known_ = state_.folders[collection] == absolute;
    if (folder_known_) entries_ = state_.entries[collection];
    state_.folders[collection] = absolute;
    for (DeskItem& item : kind_.read_desk(dry_run_)) desk_.emplace(item.key, std::move(item.form));
    for (VdirFile& file : list_collection(folder_, kind_.extension(), !dry_run_)) {
      const std::string name = file.name;
      files_.emplace(name, FileView{std::move(file), std::nullopt, ""});
    }
    for (const SyncEntry& entry : entries_) {
      const auto found = files_.find(entry.file);
      if (found != files_.end() && found->second.file.stamp == entry.stamp) {
        found->second.hash = entry.file_hash;
      }
    }
    total_ = entries_.size() + files_.size();  // the pairings, then the files without one
  }

  const std::string& bytes_of(FileView& view) {
    if (!view.bytes) view.bytes = reader_.read(view.file);
    return *view.bytes;
  }
  const std::string& hash_of(FileView& view) {
    if (view.hash.empty()) view.hash = digest_of(bytes_of(view));
    return view.hash;
  }
  std::string path_of(const std::string& file) const { return folder_ + "/" + file; }

  void settle(const SyncEntry& entry) {
    const auto desk = entry.key.empty() ? desk_.end() : desk_.find(entry.key);
    const auto file = files_.find(entry.file);
    if (file != files_.end()) paired_files_.insert(entry.file);
    if (desk != desk_.end()) paired_desk_.insert(entry.key);
    const bool on_desk = desk != desk_.end(), in_vdir = file != files_.end();
    if (entry.key.empty()) return settle_left_out(entry, file);
    const bool desk_changed = on_desk && digest_of(desk->second) != entry.desk_hash;
    const bool file_changed = in_vdir && hash_of(file->second) != entry.file_hash;
    if (on_desk && in_vdir) {
      if (!desk_changed && !file_changed) return keep(entry);
      if (!file_changed) return copy_to_vdir(entry, desk->second, file->second);
      return copy_to_desk(entry, desk->second, file->second, desk_changed);
    }
    if (on_desk) {
      if (desk_changed && written_first(entry.key, desk->second)) {
        // A run cut short gave the item a file of its own already: it is paired as unpaired.
        paired_desk_.erase(entry.key);
        return;
      }
      if (desk_changed) return write_new_file(entry.key, desk->second, entry.uid, entry.file);
      note("deleted in the vdir, so deleted on the desk", kind_.name_of(desk->second));
      ++counts_.desk_deleted;
      if (!dry_run_) kind_.remove(entry.key);
      return;
    }
    if (!in_vdir) return;
    if (file_changed) return arrive_later(entry.file);
    note("deleted on the desk, so deleted in the vdir", entry.file);
    ++counts_.vdir_deleted;
    if (!dry_run_) remove_vdir_file(folder_, entry.file);
  }

  void settle_left_out(const SyncEntry& entry, std::map<std::string, FileView>::iterator file) {
    if (file == files_.end()) return;
    if (hash_of(file->second) == entry.file_hash) return keep(entry);
    arrive_later(entry.file);
  }

  void keep(const SyncEntry& entry) { entries_.push_back(entry); }

  // The file joins the unpaired ones: paired by content or added to the desk.
  void arrive_later(const std::string& file) { paired_files_.erase(file); }

  // The desk changed, the file did not: the file is edited in the desk's properties.
  void copy_to_vdir(const SyncEntry& entry, const std::string& form, FileView& view) {
    const TakenItem before = kind_.take(bytes_of(view));
    if (before.ours && before.refusal.empty() && kind_.another_item(before.form, form)) {
      // A record freed and taken by another item: the old item's file goes, the new one's comes.
      note("deleted on the desk, so deleted in the vdir", entry.file);
      ++counts_.vdir_deleted;
      if (!dry_run_) remove_vdir_file(folder_, entry.file);
      paired_files_.erase(entry.file);
      files_.erase(entry.file);
      return add_to_vdir(entry.key, form);
    }
    const std::string text = desk_version(before, form, bytes_of(view), entry.uid);
    ++counts_.vdir_changed;
    note("changed on the desk, so changed in the vdir", kind_.name_of(form));
    entries_.push_back(written(entry.key, form, entry.uid, entry.file, text));
  }

  // The desk's version of an item the file holds: the file edited from what the desk took of it
  // to `form`, or the desk's item alone when the desk took nothing of it or either holds several
  // components (a rule with its overrides), whose lines no edit can tell apart.
  std::string desk_version(const TakenItem& before, const std::string& form,
                           const std::string& file, const std::string& uid) const {
    const std::string_view component = kind_.mapped().component;
    const std::string after = kind_.item_text(form);
    if (!before.ours || !before.refusal.empty() || component_count(file, component) > 1 ||
        component_count(after, component) > 1) {
      return with_uid(after, component, uid);
    }
    return edited_item(file, kind_.item_text(before.form), after, kind_.mapped());
  }

  // The file changed (and the desk too when `desk_changed`).
  void copy_to_desk(const SyncEntry& entry, const std::string& form, FileView& view,
                    bool desk_changed) {
    const TakenItem taken = kind_.take(bytes_of(view));
    SyncEntry updated = entry;
    updated.file_hash = hash_of(view);
    updated.stamp = view.file.stamp;
    if (taken.ours && taken.refusal.empty() && taken.form == form) {
      updated.desk_hash = digest_of(form);
      return keep(updated);
    }
    if (desk_changed) return conflict(entry, form, view, taken);
    if (!taken.ours) {
      left_out(entry.file, {true, "", "no longer one item the desk pairs", {}, entry.file});
      return keep(updated);
    }
    if (!taken.refusal.empty()) {
      left_out(entry.file, taken);
      return keep(updated);
    }
    if (!kind_.changes_in_place(entry.key, taken.form)) {
      // Stored afresh: removed now, added with the additions, counted as one change.
      if (!dry_run_) kind_.remove(entry.key);
      replacing_.insert(entry.file);
      return arrive_later(entry.file);
    }
    const std::string refusal = dry_run_ ? "" : kind_.change(entry.key, taken.form);
    if (!refusal.empty()) {
      left_out(entry.file, {true, "", refusal, {}, taken.name});
      return keep(updated);
    }
    notes_of(entry.file, taken);
    note("changed in the vdir, so changed on the desk", taken.name);
    ++counts_.desk_changed;
    updated.desk_hash = digest_of(taken.form);
    keep(updated);
  }

  // Both changed: the desk's version goes into the file, the vdir's is kept as a copy under a
  // UID of its own, which comes to the desk as a new item.
  void conflict(const SyncEntry& entry, const std::string& form, FileView& view,
                const TakenItem& taken) {
    const std::string copy_uid = entry.uid + "-conflict-" + hash_of(view).substr(0, 8);
    const std::string copy_file = file_name_of_uid(copy_uid, kind_.extension());
    ++counts_.conflicts;
    err_ << "zemconv: " << path_of(entry.file) << ": " << kind_.name_of(form)
         << ": conflict: changed on the desk and in the vdir; the desk's version is kept here, "
            "the vdir's as "
         << copy_file << '\n';
    const std::string copy = with_uid(bytes_of(view), kind_.mapped().component, copy_uid);
    const std::string text = desk_version(taken, form, bytes_of(view), entry.uid);
    entries_.push_back(written(entry.key, form, entry.uid, entry.file, text));
    FileStamp stamp;
    if (!dry_run_) stamp = write_vdir_file(folder_, copy_file, copy);
    files_[copy_file] = FileView{{copy_file, stamp}, copy, digest_of(copy)};
  }

  // A file written from the desk's form, and its pairing.
  SyncEntry written(const std::string& key, const std::string& form, const std::string& uid,
                    const std::string& file, const std::string& text) {
    SyncEntry entry{key, digest_of(form), uid, file, digest_of(text), {}};
    if (!dry_run_) entry.stamp = write_vdir_file(folder_, file, text);
    paired_files_.insert(file);
    return entry;
  }

  void write_new_file(const std::string& key, const std::string& form, const std::string& uid,
                      const std::string& file) {
    ++counts_.vdir_added;
    note("added to the vdir", kind_.name_of(form));
    const std::string text = with_uid(kind_.item_text(form), kind_.mapped().component, uid);
    entries_.push_back(written(key, form, uid, file, text));
  }

  // The files no pairing holds are paired with an unpaired desk item of the same form, else come
  // to the desk; the desk items left go to the vdir.
  void pair_unpaired() {
    std::map<std::string, std::vector<std::string>> unpaired_desk;  // form to keys
    for (const auto& [key, form] : desk_) {
      if (!paired_desk_.contains(key)) unpaired_desk[form].push_back(key);
    }
    std::set<std::string> written_first;  // the files an earlier run cut short wrote
    for (const auto& [key, form] : desk_) {
      if (!paired_desk_.contains(key)) {
        written_first.insert(file_name_of_uid(first_uid(key, form), kind_.extension()));
      }
    }
    for (auto& [name, view] : files_) {
      show_progress();
      if (paired_files_.contains(name) || written_first.contains(name)) continue;
      TakenItem taken = kind_.take(bytes_of(view));
      if (!taken.ours) continue;
      if (!taken.refusal.empty()) {
        left_out(name, taken);
        entries_.push_back({"", "", "", name, hash_of(view), view.file.stamp});
        continue;
      }
      const auto twin = unpaired_desk.find(taken.form);
      if (twin != unpaired_desk.end() && !twin->second.empty()) {
        const std::string key = twin->second.back();
        twin->second.pop_back();
        paired_desk_.insert(key);
        entries_.push_back(
            {key, digest_of(taken.form), uid_in(view), name, hash_of(view), view.file.stamp});
        continue;
      }
      arrivals_.push_back({name, std::move(taken)});
    }
    for (const auto& [key, form] : desk_) {
      if (!paired_desk_.contains(key)) add_to_vdir(key, form);
    }
  }

  std::string uid_in(FileView& view) {
    std::string uid = uid_of(bytes_of(view), kind_.mapped().component);
    if (!is_plain_text(uid)) uid.clear();  // the state file's fields hold no control characters
    if (uid.empty())
      uid = view.file.name.substr(0, view.file.name.size() - kind_.extension().size());
    return uid;
  }

  // The UID a desk item is first written to the vdir with, made from its record and contents,
  // so that a run cut short writes the same file again.
  std::string first_uid(const std::string& key, const std::string& form) const {
    return "zem-" + std::string(kind_.name()) + "-" + digest_of(key + '\x1f' + form);
  }

  bool written_first(const std::string& key, const std::string& form) const {
    return files_.contains(file_name_of_uid(first_uid(key, form), kind_.extension()));
  }

  void add_to_vdir(const std::string& key, const std::string& form) {
    const std::string first = first_uid(key, form);
    std::string uid = first;
    for (int n = 2; paired_files_.contains(file_name_of_uid(uid, kind_.extension())); ++n) {
      uid = first + "-" + std::to_string(n);
    }
    write_new_file(key, form, uid, file_name_of_uid(uid, kind_.extension()));
  }

  void finish_changes() {
    if (dry_run_) return;
    kind_.end_changes();
    sync_vdir_folder(folder_);
    write_state();
  }

  // The files that came to the desk, added in one go, and the state written again.
  void add_arrivals() {
    if (arrivals_.empty()) return;
    std::vector<std::string> forms;
    for (const Arrival& arrival : arrivals_) forms.push_back(arrival.taken.form);
    std::vector<DeskAddition> results(forms.size());
    if (!dry_run_) results = kind_.add(forms);
    for (std::size_t k = 0; k < arrivals_.size(); ++k) {
      const Arrival& arrival = arrivals_[k];
      FileView& view = files_.at(arrival.file);
      SyncEntry entry{results[k].key, "", uid_in(view), arrival.file, hash_of(view),
                      view.file.stamp};
      if (!results[k].refusal.empty()) {
        left_out(arrival.file, {true, "", results[k].refusal, {}, arrival.taken.name});
      } else {
        notes_of(arrival.file, arrival.taken);
        const bool replacing = replacing_.contains(arrival.file);
        note(replacing ? "changed in the vdir, so changed on the desk" : "added to the desk",
             arrival.taken.name);
        ++(replacing ? counts_.desk_changed : counts_.desk_added);
        entry.desk_hash = digest_of(arrival.taken.form);
      }
      if (entry.desk_hash.empty()) entry.key.clear();
      entries_.push_back(std::move(entry));
    }
    if (!dry_run_) write_state();
  }

  // The pairings written, unless the state file holds them already: the same ones for this
  // folder, or none while it names none for it.
  void write_state() {
    std::vector<SyncEntry>& stored = state_.entries[std::string(kind_.name())];
    if (stored == entries_ && (folder_known_ || entries_.empty())) return;
    stored = entries_;
    write_sync_state(state_);
    folder_known_ = true;
  }

  void notes_of(const std::string& file, const TakenItem& taken) {
    for (const std::string& text : taken.notes) {
      err_ << "zemconv: " << path_of(file) << ": " << taken.name << ": " << text << '\n';
    }
  }

  void left_out(const std::string& file, const TakenItem& taken) {
    notes_of(file, taken);
    err_ << "zemconv: " << path_of(file) << ": " << taken.name << ": refused: " << taken.refusal
         << '\n';
    ++counts_.left_out;
  }

  // What a dry run would do, one line each.
  void note(std::string_view what, const std::string& name) {
    if (dry_run_) out_ << kind_.name() << ": would be " << what << ": " << name << '\n';
  }

  void show_progress() {
    if (!progress_ || total_ < 1000 || ++done_ % 500 != 0) return;
    err_ << "\rzemconv: " << kind_.name() << ": " << done_ << " of " << total_ << std::flush;
    progress_shown_ = true;
  }

  DeskKind& kind_;
  std::string folder_;
  VdirReader& reader_;
  SyncState& state_;
  bool dry_run_;
  bool folder_known_ = false;  // the state file pairs this collection's folder already
  std::ostream& out_;
  std::ostream& err_;
  bool progress_;  // standard error is a terminal
  bool progress_shown_ = false;
  std::size_t total_ = 0, done_ = 0;
  std::vector<SyncEntry> entries_;  // the pairings after the run
  std::map<std::string, std::string> desk_;
  std::map<std::string, FileView> files_;
  std::set<std::string> paired_desk_, paired_files_;
  std::set<std::string> replacing_;  // files whose item the desk stores afresh
  std::vector<Arrival> arrivals_;
  Counts counts_;
};

void report(std::ostream& out, std::string_view collection, const Counts& c, bool dry_run) {
  out << collection << (dry_run ? " (dry run)" : "") << ": desk " << c.desk_added << " added, "
      << c.desk_changed << " changed, " << c.desk_deleted << " deleted; vdir " << c.vdir_added
      << " added, " << c.vdir_changed << " changed, " << c.vdir_deleted << " deleted; "
      << c.conflicts << " conflicts; " << c.left_out << " left out\n";
}

// One sync at a time in a desk folder: the lock on the folder itself, held until the run ends.
class FolderLock {
 public:
  FolderLock() : fd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool taken() const { return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

 private:
  int fd_;
};

}  // namespace

int run_sync(const SyncRequest& request, std::ostream& out, std::ostream& err,
             const console::Date& today) {
  const FolderLock lock;
  if (!lock.taken()) {
    err << "zemconv: another sync runs in this folder; try again when it has ended\n";
    return 2;
  }
  if (!std::filesystem::is_directory(request.vdir)) {
    err << "zemconv: " << request.vdir << " is not a folder; nothing was synced\n";
    return 2;
  }
  std::string damage;
  SyncState state = read_sync_state(damage);
  if (!damage.empty()) {
    err << "zemconv: " << damage << "; nothing was synced\n";
    return 2;
  }
  const std::pair<std::unique_ptr<DeskKind>, std::string> collections[] = {
      {people_kind(), request.contacts},
      {events_kind(today), request.calendar},
      {rules_kind(today), request.calendar},
      {tasks_kind(today), request.tasks}};
  std::map<std::string, VdirReader> readers;  // one a folder: the calendar's kinds share theirs
  int status = 0;
  for (const auto& [kind, name] : collections) {
    try {
      const std::string folder = (std::filesystem::path(request.vdir) / name).string();
      VdirReader& reader = readers.try_emplace(folder, folder).first->second;
      const Counts counts = CollectionSync(*kind, folder, reader, state, request, out, err).run();
      report(out, kind->name(), counts, request.dry_run);
      if (counts.conflicts > 0) status = 1;
    } catch (const SyncRefusal& refusal) {
      console::close_all();
      err << "zemconv: " << kind->name() << ": " << refusal.what()
          << "; the collection was not synced\n";
      return 2;
    }
  }
  return status;
}

}  // namespace conv
