// The address book's people as the sync sees them: a person's form is the address record and the
// three comment lines, written to the records as the entry form writes them and the index rebuilt
// once after the changes of a run.
#include <optional>

#include "console/cp437.h"
#include "console/record_file.h"
#include "conv/book.h"
#include "conv/formats.h"
#include "conv/sync_kinds.h"
#include "desk_files/additions.h"
#include "desk_files/record_walk.h"

namespace conv {
namespace {

constexpr auto comment_lines_length = static_cast<std::size_t>(3 * 60);

std::string padded(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

// The form of a person's fields in code page 437.
std::string form_of(const std::array<std::string, person_field_count>& bytes) {
  desk::AddressValues address;
  std::string comments;
  for (int k = 0; k < person_field_count; ++k) {
    const int field = person_fields[k].record_field;
    if (k >= comment_line_1) continue;
    address[static_cast<std::size_t>(field)] = padded(bytes[k], desk::address_layout.width(field));
  }
  std::string form;
  for (const std::string& value : address) form += value;
  for (int k = comment_line_1; k < person_field_count; ++k) form += padded(bytes[k], 60);
  return form;
}

std::string_view address_part(std::string_view form) {
  return form.substr(0, desk::address_record_length);
}

std::string_view field_of(std::string_view form, int k) {
  if (k >= comment_line_1) {
    return form.substr(
        desk::address_record_length + static_cast<std::size_t>(k - comment_line_1) * 60, 60);
  }
  const int field = person_fields[k].record_field;
  return form.substr(static_cast<std::size_t>(desk::address_layout.offset(field)),
                     static_cast<std::size_t>(desk::address_layout.width(field)));
}

Person person_of(std::string_view form) {
  Person person;
  for (int k = 0; k < person_field_count; ++k) {
    person.values[k] = trim_trailing_spaces(console::cp437_to_utf8(field_of(form, k)));
  }
  return person;
}

desk::AddressValues address_values(std::string_view form) {
  desk::AddressValues values;
  for (int field = 0; field < desk::address_layout.field_count; ++field) {
    values[static_cast<std::size_t>(field)] =
        std::string(form.substr(static_cast<std::size_t>(desk::address_layout.offset(field)),
                                static_cast<std::size_t>(desk::address_layout.width(field))));
  }
  return values;
}

std::string comment_record(std::string_view form) {
  return std::string(form.substr(desk::address_record_length)) + "     ";
}

const MappedProperties vcard_properties{
    "VCARD",
    {"N", "FN", "ORG", "TITLE", "ADR", "TEL", "EMAIL", "URL", "NICKNAME", "BDAY", "NOTE",
     "X-ZEM-BIRTH-DATE", "X-ZEM-SORT-CODE", "X-ZEM-COMMENT-1", "X-ZEM-COMMENT-2",
     "X-ZEM-COMMENT-3"},
    {{"N"},
     {"FN"},
     {"ORG"},
     {"TITLE"},
     {"ADR"},
     {"BDAY", "X-ZEM-BIRTH-DATE"},
     {"NOTE"},
     {"X-ZEM-SORT-CODE"},
     {"X-ZEM-COMMENT-1"},
     {"X-ZEM-COMMENT-2"},
     {"X-ZEM-COMMENT-3"}},
    {}};

class PeopleKind : public DeskKind {
 public:
  std::string_view collection() const override { return "contacts"; }
  std::string_view extension() const override { return ".vcf"; }
  const MappedProperties& mapped() const override { return vcard_properties; }

  std::vector<DeskItem> read_desk(bool read_only) override {
    if (read_only ? !open_to_read() : !open_to_write()) return {};
    const std::int64_t count = desk::address_count();
    std::vector<DeskItem> items;
    desk::walk_records(
        desk::address_file_number, desk::address_record_length, count,
        [&](std::int64_t record, std::string_view bytes) {
          if (desk::is_free_record(desk::field_in<desk::address_layout, desk::first_name>(bytes),
                                   desk::field_in<desk::address_layout, desk::last_name>(bytes))) {
            return;
          }
          items.push_back({std::to_string(record), std::string(bytes)});
        });
    add_comment_lines(items);
    return items;
  }

  TakenItem take(std::string_view file) const override {
    std::vector<Contact> contacts;
    const ReadResult read =
        read_vcards(file, [&](Contact&& contact) { contacts.push_back(std::move(contact)); });
    TakenItem taken;
    if (!read.error.empty() || contacts.size() != 1) return taken;
    taken.ours = true;
    const Placed placed = place(contacts.front());
    taken.name = display_name(placed.person);
    taken.notes = placed.notes;
    taken.refusal = placed.refusal;
    if (!taken.refusal.empty()) return taken;
    std::array<std::string, person_field_count> bytes;
    taken.refusal = stored_fields(placed.person, bytes, taken.notes);
    if (taken.refusal.empty()) taken.form = form_of(bytes);
    return taken;
  }

  std::string item_text(const std::string& form) const override {
    return people_as_vcard({person_of(form)});
  }
  std::string name_of(const std::string& form) const override {
    return display_name(person_of(form));
  }

  bool another_item(const std::string& before, const std::string& after) const override {
    return field_of(before, first_name) != field_of(after, first_name) &&
           field_of(before, last_name) != field_of(after, last_name);
  }
  bool changes_in_place(const std::string&, const std::string&) const override { return true; }

  std::string change(const std::string& key, const std::string& form) override {
    const std::int64_t record = std::stoll(key);
    console::read_record(desk::address_file_number, record);
    const std::string stored = console::record_buffer(desk::address_file_number);
    if (names_differ(stored, form)) {
      if (std::string refusal = refusal_by_book(form); !refusal.empty()) return refusal;
    }
    begin();
    console::write_records(desk::address_file_number, record, address_part(form));
    console::write_records(desk::comment_file_number, record, comment_record(form));
    return "";
  }

  void remove(const std::string& key) override {
    begin();
    console::write_records(desk::address_file_number, std::stoll(key),
                           std::string(desk::address_record_length, ' '));
  }

  void end_changes() override {
    if (changed_ || reindex_) {
      desk::force_people_to_disk();
      desk::rebuild_index([](std::int64_t) {});
      console::close_file(desk::index_file_number);  // a second rebuild opens it again
    }
    changed_ = reindex_ = false;
    additions_.reset();
  }

  std::vector<DeskAddition> add(const std::vector<std::string>& forms) override {
    std::vector<DeskAddition> results;
    desk::RecordBlocks blocks;
    for (const std::string& form : forms) {
      DeskAddition result{"", refusal_by_book(form)};
      if (result.refusal.empty()) {
        begin();
        const std::int64_t record = additions().take(address_values(form));
        blocks.gather(record, console::record_buffer(desk::address_file_number),
                      comment_record(form));
        result.key = std::to_string(record);
      }
      results.push_back(std::move(result));
    }
    blocks.write_gathered();
    end_changes();
    return results;
  }

  void close() override { console::close_all(); }

 private:
  bool open_to_read() {
    if (!desk::open_address_file_to_read()) return false;
    has_comments_ = console::open_existing_record_file(
        desk::comment_file_name, desk::comment_file_number, desk::comment_record_length, true);
    if (has_comments_) console::declare_layout(desk::comment_file_number, desk::comment_layout);
    return true;
  }

  bool open_to_write() {
    desk::open_address_file();
    desk::open_comment_file();
    desk::open_index_file();
    console::close_file(desk::index_file_number);
    has_comments_ = true;
    reindex_ = desk::repair_interrupted_change();
    return true;
  }

  void add_comment_lines(std::vector<DeskItem>& items) {
    const std::int64_t comments =
        has_comments_ ? console::record_count(desk::comment_file_number) : 0;
    std::size_t next = 0;
    desk::walk_records(desk::comment_file_number, desk::comment_record_length, comments,
                       [&](std::int64_t record, std::string_view bytes) {
                         while (next < items.size() && std::stoll(items[next].key) < record) {
                           items[next++].form += std::string(comment_lines_length, ' ');
                         }
                         if (next < items.size() && std::stoll(items[next].key) == record) {
                           items[next++].form += bytes.substr(0, comment_lines_length);
                         }
                       });
    for (; next < items.size(); ++next) items[next].form += std::string(comment_lines_length, ' ');
  }

  static bool names_differ(std::string_view stored, std::string_view form) {
    for (desk::AddressField field : {desk::first_name, desk::last_name}) {
      const auto offset = static_cast<std::size_t>(desk::address_layout.offset(field));
      const auto width = static_cast<std::size_t>(desk::address_layout.width(field));
      if (stored.substr(offset, width) != form.substr(offset, width)) return true;
    }
    return false;
  }

  std::string refusal_by_book(std::string_view form) {
    const std::string first(field_of(form, first_name));
    const std::string last(field_of(form, last_name));
    const auto trimmed = [](const std::string& name) {
      const std::string text = trim_trailing_spaces(name);
      return text.empty() ? std::string(" ") : text;
    };
    if (const auto holder = additions().name_holder(trimmed(first), trim_trailing_spaces(last))) {
      return "duplicate name, already held by " +
             trim_trailing_spaces(console::cp437_to_utf8(holder->first_name)) + " " +
             trim_trailing_spaces(console::cp437_to_utf8(holder->last_name));
    }
    if (additions().book_full()) return "the address book is full (9,999 people)";
    return "";
  }

  desk::Additions& additions() {
    if (!additions_) additions_.emplace();
    return *additions_;
  }

  // The first write of the run announces the change, which the index rebuilt ends.
  void begin() {
    if (!changed_) desk::begin_change("SYNC");
    changed_ = true;
  }

  bool has_comments_ = false;
  bool changed_ = false;
  bool reindex_ = false;
  std::optional<desk::Additions> additions_;
};

}  // namespace

std::unique_ptr<DeskKind> people_kind() {
  return std::make_unique<PeopleKind>();
}

}  // namespace conv
