// zemconv sync on a desk folder and a vdir: the state rules for each kind of item (changes on one
// side and on both, deletions), the edit that keeps what the desk cannot hold, items left out,
// the dry run, the refusal under a lock, and runs cut short at every write.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "console/fault_injection.h"
#include "console/record_file.h"
#include "console/testing/session.h"
#include "conv/conv_testing.h"
#include "conv/ical.h"
#include "conv/sync_edit.h"
#include "desk_files/desk_testing.h"
#include "desk_files/repeats.h"

namespace conv {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;
using testing::zemconv;

using SyncFolder = console::testing::LayerFixture;

testing::ConvRun sync(std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"sync", "vdir"};
  args.insert(args.end(), extra.begin(), extra.end());
  return zemconv(args);
}

std::string trimmed(std::string_view text) {
  return trim_trailing_spaces(std::string(text));
}

// The records of a file of fixed-length records.
std::vector<std::string> records_of(const std::string& name, std::size_t length) {
  const std::string bytes = read_file(name);
  std::vector<std::string> records;
  for (std::size_t at = 0; at + length <= bytes.size(); at += length) {
    records.push_back(bytes.substr(at, length));
  }
  return records;
}

std::string crlf_lines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) out += std::string(line) + "\r\n";
  return out;
}

// One kind of item as the table drives it: an item is named by a label ("DOE BOSS" for a person
// with that last name and title, the text of an appointment or a task).
struct Kind {
  const char* collection;
  const char* extension;
  std::function<std::string(const std::string& label, const std::string& uid)> file_of;
  std::function<std::string(const std::string& file)> label_of_file;
  // Puts the label into the desk's first record, or frees it when the label is empty.
  std::function<void(const std::string& label)> put_on_desk;
  std::function<std::vector<std::string>()> desk_labels;
};

std::string property_value(const std::string& file, const std::string& name) {
  const std::size_t at = file.find("\n" + name);
  if (at == std::string::npos) return "";
  const std::size_t colon = file.find(':', at);
  return unescaped_text(file.substr(colon + 1, file.find('\r', colon) - colon - 1));
}

const Kind people{
    "contacts",
    ".vcf",
    [](const std::string& label, const std::string& uid) {
      const std::string last = label.substr(0, label.find(' '));
      return crlf_lines({"BEGIN:VCARD", "VERSION:3.0", "UID:" + uid, "N:" + last + ";JOHN;;;",
                         "FN:JOHN " + last, "TITLE:" + label.substr(label.find(' ') + 1),
                         "END:VCARD"});
    },
    [](const std::string& file) {
      const std::string n = property_value(file, "N:");
      return n.substr(0, n.find(';')) + " " + property_value(file, "TITLE");
    },
    [](const std::string& label) {
      std::string record = desk::testing::blank_person();
      if (!label.empty()) {
        testing::StoredPerson person{{first_name, "JOHN"},
                                     {last_name, label.substr(0, label.find(' '))},
                                     {title, label.substr(label.find(' ') + 1)}};
        record = testing::address_record(person);
      }
      std::string file = read_file("ZEMADRS.FIL");
      file.replace(0, record.size(), record);
      write_file("ZEMADRS.FIL", file);
    },
    [] {
      std::vector<std::string> labels;
      for (const std::string& record : records_of("ZEMADRS.FIL", desk::address_record_length)) {
        const auto field = [&](desk::AddressField name) {
          return trimmed(std::string_view(record).substr(
              static_cast<std::size_t>(desk::address_layout.offset(name)),
              static_cast<std::size_t>(desk::address_layout.width(name))));
        };
        if (!field(desk::last_name).empty()) {
          labels.push_back(field(desk::last_name) + " " + field(desk::title));
        }
      }
      return labels;
    }};

const Kind appointments{
    "calendar",
    ".ics",
    [](const std::string& label, const std::string& uid) {
      return crlf_lines({"BEGIN:VCALENDAR", "VERSION:2.0", "BEGIN:VEVENT", "UID:" + uid,
                         "DTSTART:19910310T090000", "DTEND:19910310T100000", "SUMMARY:" + label,
                         "END:VEVENT", "END:VCALENDAR"});
    },
    [](const std::string& file) { return property_value(file, "SUMMARY"); },
    [](const std::string& label) {
      const std::string record =
          label.empty() ? desk::testing::free_event() : testing::event("0310", "0900", label);
      std::string file = read_file("ZEMEVT91.FIL");
      file.replace(0, record.size(), record);
      write_file("ZEMEVT91.FIL", file);
    },
    [] {
      std::vector<std::string> labels;
      for (const std::string& record : records_of("ZEMEVT91.FIL", desk::event_record_length)) {
        if (record.substr(0, 4) != "    ") labels.push_back(trimmed(record.substr(8)));
      }
      return labels;
    }};

const Kind tasks{
    "tasks",
    ".ics",
    [](const std::string& label, const std::string& uid) {
      return crlf_lines({"BEGIN:VCALENDAR", "VERSION:2.0", "BEGIN:VTODO", "UID:" + uid,
                         "DUE;VALUE=DATE:19910320", "SUMMARY:" + label, "STATUS:NEEDS-ACTION",
                         "END:VTODO", "END:VCALENDAR"});
    },
    [](const std::string& file) { return property_value(file, "SUMMARY"); },
    [](const std::string& label) {
      const std::string record = label.empty()
                                     ? desk::testing::blank_task()
                                     : desk::testing::a_task("JD", label, "032091").bytes();
      std::string file = read_file("ZEM-TODO.FIL");
      file.replace(0, record.size(), record);
      write_file("ZEM-TODO.FIL", file);
    },
    [] {
      std::vector<std::string> labels;
      for (const std::string& record : records_of("ZEM-TODO.FIL", desk::task_record_length)) {
        const std::string text = trimmed(record.substr(10, 70));
        if (!text.empty()) labels.push_back(text);
      }
      return labels;
    }};

const Kind rules{
    "calendar",
    ".ics",
    [](const std::string& label, const std::string& uid) {
      return crlf_lines({"BEGIN:VCALENDAR", "VERSION:2.0", "BEGIN:VEVENT", "UID:" + uid,
                         "DTSTART:19910304T090000", "DTEND:19910304T100000",
                         "RRULE:FREQ=WEEKLY;BYDAY=MO", "SUMMARY:" + label, "END:VEVENT",
                         "END:VCALENDAR"});
    },
    [](const std::string& file) { return property_value(file, "SUMMARY"); },
    [](const std::string& label) {
      desk::Rule rule;
      rule.first = {1991, 3, 4};
      rule.time = "0900";
      rule.text = label;
      rule.frequency = desk::Frequency::weekly;
      rule.weekdays[1] = true;
      const std::string record =
          label.empty() ? std::string(desk::repeat_record_length, ' ') : desk::rule_record(rule);
      std::string file = read_file("ZEMRPT.FIL");
      file.replace(0, record.size(), record);
      write_file("ZEMRPT.FIL", file);
    },
    [] {
      std::vector<std::string> labels;
      for (const std::string& record : records_of("ZEMRPT.FIL", desk::repeat_record_length)) {
        if (record[0] == 'R') labels.push_back(trimmed(record.substr(13, 27)));
      }
      return labels;
    }};

std::vector<std::string> sorted(std::vector<std::string> labels) {
  std::sort(labels.begin(), labels.end());
  return labels;
}

std::vector<std::string> vdir_labels(const Kind& kind) {
  std::vector<std::string> labels;
  for (const auto& entry : fs::directory_iterator(fs::path("vdir") / kind.collection)) {
    labels.push_back(kind.label_of_file(read_file(entry.path())));
  }
  return sorted(labels);
}

fs::path item_path(const Kind& kind) {
  return fs::path("vdir") / kind.collection / (std::string("item") + kind.extension);
}

// Each case starts from the item "A" synced from the vdir, changes the desk and the vdir as the
// row says (to "B" and "C", or deletes with ""), syncs, and finds both sides holding the labels.
TEST_F(SyncFolder, StateRulesForEachKindOfItem) {
  struct Labels {
    std::string a, b, c;  // the item, its change on the desk, its change in the vdir
  };
  const std::pair<const Kind*, Labels> kinds[] = {
      {&people, {"DOE BOSS", "DOE CHIEF", "DOW BOSS"}},
      {&appointments, {"LUNCH", "LUNCH AT NOON", "DINNER"}},
      {&tasks, {"CALL BOB", "CALL BOB AGAIN", "MAIL BOB"}},
      {&rules, {"TEAM", "TEAM MEETING", "STAND-UP"}},
  };
  struct Case {
    const char* name;
    const char* desk;  // "=" unchanged, "b" changed, "" deleted
    const char* vdir;  // "=" unchanged, "c" changed, "" deleted
    const char* both;  // the labels each side holds after the sync: letters of a, b, c
    int status;
  };
  const Case cases[] = {
      {"nothing changed", "=", "=", "a", 0},
      {"changed on the desk", "b", "=", "b", 0},
      {"changed in the vdir", "=", "c", "c", 0},
      {"changed on both sides", "b", "c", "bc", 1},
      {"deleted on the desk", "", "=", "", 0},
      {"deleted in the vdir", "=", "", "", 0},
      {"deleted on the desk, changed in the vdir", "", "c", "c", 0},
      {"changed on the desk, deleted in the vdir", "b", "", "b", 0},
      {"deleted on both sides", "", "", "", 0},
  };
  for (const auto& [kind, labels] : kinds) {
    for (const Case& row : cases) {
      SCOPED_TRACE(std::string(kind->collection) + ": " + row.name);
      for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
      fs::create_directories(fs::path("vdir") / kind->collection);
      write_file(item_path(*kind), kind->file_of(labels.a, "item"));
      ASSERT_EQ(sync().status, 0);
      const std::string desk_change = row.desk;
      const std::string vdir_change = row.vdir;
      if (desk_change != "=") kind->put_on_desk(desk_change.empty() ? "" : labels.b);
      if (vdir_change == "c") write_file(item_path(*kind), kind->file_of(labels.c, "item"));
      if (vdir_change.empty()) fs::remove(item_path(*kind));
      const testing::ConvRun run = sync();
      EXPECT_EQ(run.status, row.status) << run.err;
      EXPECT_EQ(run.err.find(": conflict: ") != std::string::npos, row.status == 1) << run.err;
      std::vector<std::string> expected;
      for (char letter : std::string(row.both)) {
        expected.push_back(letter == 'a' ? labels.a : letter == 'b' ? labels.b : labels.c);
      }
      expected = sorted(expected);
      EXPECT_EQ(sorted(kind->desk_labels()), expected);
      EXPECT_EQ(vdir_labels(*kind), expected);
      const testing::ConvRun again = sync();
      EXPECT_EQ(again.status, 0) << again.err;
      EXPECT_EQ(again.out.find(" 1 "), std::string::npos) << "not in step: " << again.out;
    }
  }
}

TEST_F(SyncFolder, DeskChangeEditsOnlyTheDesksPropertiesOfACard) {
  fs::create_directories("vdir/contacts");
  const std::string kept_front = crlf_lines(
      {"BEGIN:VCARD", "VERSION:3.0", "UID:photo-1", "N:DOE;JOHN;;;", "FN:JOHN DOE",
       "PHOTO;ENCODING=b;TYPE=JPEG:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
       " BBBBBBBBBBBBBBBB", "item1.EMAIL;TYPE=INTERNET:john@example.org",
       "item1.X-ABLabel:_$!<Home>!$_", "ADR;TYPE=WORK:;;1 Work St;Town;;12345;",
       "ADR;TYPE=HOME:;;2 Home Rd;City;;54321;", "X-SOCIAL:@john"});
  write_file("vdir/contacts/photo-1.vcf",
             kept_front + crlf_lines({"TEL;TYPE=WORK:555-1234", "END:VCARD"}));
  ASSERT_EQ(sync().status, 0);
  std::string book = read_file("ZEMADRS.FIL");
  const auto phone_at = static_cast<std::size_t>(desk::address_layout.offset(desk::work_phone));
  book.replace(phone_at, 10, "5559999   ");
  write_file("ZEMADRS.FIL", book);
  const testing::ConvRun run = sync();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("contacts: desk 0 added, 0 changed, 0 deleted; vdir 0 added, 1 changed"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(read_file("vdir/contacts/photo-1.vcf"),
            kept_front + crlf_lines({"TEL;TYPE=WORK:5559999", "END:VCARD"}));
}

TEST_F(SyncFolder, APersonOfOtherNamesInTheRecordIsAnotherPerson) {
  fs::create_directories("vdir/contacts");
  write_file("vdir/contacts/photo.vcf",
             crlf_lines({"BEGIN:VCARD", "VERSION:3.0", "UID:photo", "N:DOE;JOHN;;;",
                         "PHOTO;ENCODING=b;TYPE=JPEG:AAAA", "END:VCARD"}));
  ASSERT_EQ(sync().status, 0);
  people.put_on_desk("ROE BOSS");
  std::string book = read_file("ZEMADRS.FIL");
  book.replace(0, 10, "JANE      ");
  write_file("ZEMADRS.FIL", book);
  const testing::ConvRun run = sync();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists("vdir/contacts/photo.vcf"));
  EXPECT_EQ(vdir_labels(people), std::vector<std::string>{"ROE BOSS"});
  for (const auto& entry : fs::directory_iterator("vdir/contacts")) {
    EXPECT_EQ(read_file(entry.path()).find("PHOTO"), std::string::npos);
  }
}

TEST_F(SyncFolder, AnotherPersonsFileIsWrittenOnceWhenTheStateWasNot) {
  fs::create_directories("vdir/contacts");
  write_file("vdir/contacts/item.vcf", people.file_of("DOE BOSS", "item"));
  ASSERT_EQ(sync().status, 0);
  people.put_on_desk("ROE BOSS");
  std::string book = read_file("ZEMADRS.FIL");
  book.replace(0, 10, "JANE      ");
  write_file("ZEMADRS.FIL", book);
  {
    const console::ScopedFaultHook hook(
        console::fail_calls(console::SystemCall::rename, EIO, 0, "ZEMSYNC.DAT"));
    EXPECT_EQ(sync().status, 2);
  }
  EXPECT_EQ(sync().status, 0);
  EXPECT_EQ(vdir_labels(people), std::vector<std::string>{"ROE BOSS"});
}

TEST_F(SyncFolder, DeskChangeOfTheAddressEditsTheWorkAddressItHolds) {
  fs::create_directories("vdir/contacts");
  const auto card = [](std::string_view work_address) {
    return crlf_lines({"BEGIN:VCARD", "VERSION:3.0", "UID:two", "N:DOE;JOHN;;;", "FN:JOHN DOE",
                       "ADR;TYPE=HOME:;;2 Home Rd;City;;54321;",
                       "ADR;TYPE=WORK:" + std::string(work_address), "END:VCARD"});
  };
  // The desk holds the street cut, so only its kind tells which line it is.
  write_file("vdir/contacts/two.vcf",
             card(";;1 Work St of the Long Industrial Park Estate;Town;;12345;"));
  ASSERT_EQ(sync().status, 0);
  std::string book = read_file("ZEMADRS.FIL");
  const auto street_at = static_cast<std::size_t>(desk::address_layout.offset(desk::address_1));
  book.replace(street_at, 35, console::testing::padded("9 NEW ST", 35));
  write_file("ZEMADRS.FIL", book);
  EXPECT_EQ(sync().status, 0);
  const std::string file = read_file("vdir/contacts/two.vcf");
  EXPECT_NE(file.find("ADR;TYPE=HOME:;;2 Home Rd;City;;54321;\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("9 NEW ST"), std::string::npos) << file;
  EXPECT_EQ(file.find("1 Work St"), std::string::npos) << file;
}

TEST_F(SyncFolder, DeskChangeKeepsAnEventsAlarmAndLongSummary) {
  fs::create_directories("vdir/calendar");
  const auto event_file = [](std::string_view start, std::string_view end) {
    return crlf_lines({"BEGIN:VCALENDAR", "VERSION:2.0", "BEGIN:VEVENT", "UID:ev-1",
                       std::string("DTSTART:") + std::string(start),
                       std::string("DTEND:") + std::string(end),
                       "SUMMARY:A summary longer than the calendar holds", "ATTENDEE:mailto:a@b.c",
                       "BEGIN:VALARM", "ACTION:DISPLAY", "TRIGGER:-PT15M", "END:VALARM",
                       "END:VEVENT", "END:VCALENDAR"});
  };
  write_file("vdir/calendar/ev-1.ics", event_file("19910310T090000", "19910310T100000"));
  const testing::ConvRun first = sync();
  EXPECT_NE(first.err.find("text cut to 27 characters"), std::string::npos) << first.err;
  EXPECT_EQ(sync().err, "") << "a cut text is no change";
  std::string events = read_file("ZEMEVT91.FIL");
  events.replace(4, 4, "1130");
  write_file("ZEMEVT91.FIL", events);
  EXPECT_EQ(sync().status, 0);
  EXPECT_EQ(read_file("vdir/calendar/ev-1.ics"), event_file("19910310T113000", "19910310T123000"));
}

TEST_F(SyncFolder, ATaskTakenBackOnTheDeskLosesItsCompletion) {
  fs::create_directories("vdir/tasks");
  const auto todo = [](std::initializer_list<std::string_view> status) {
    std::string file = crlf_lines({"BEGIN:VCALENDAR", "VERSION:2.0", "BEGIN:VTODO", "UID:done",
                                   "SUMMARY:CALL BOB", "PRIORITY:1"});
    return file + crlf_lines(status) + crlf_lines({"END:VTODO", "END:VCALENDAR"});
  };
  write_file("vdir/tasks/done.ics",
             todo({"STATUS:COMPLETED", "COMPLETED:19910301T100000Z", "PERCENT-COMPLETE:100"}));
  ASSERT_EQ(sync().status, 0);
  std::string task_file = read_file("ZEM-TODO.FIL");
  ASSERT_EQ(
      task_file.substr(static_cast<std::size_t>(desk::task_layout.offset(desk::subtract_mark)), 1),
      "Y");
  task_file.replace(static_cast<std::size_t>(desk::task_layout.offset(desk::subtract_mark)), 2,
                    "  ");
  write_file("ZEM-TODO.FIL", task_file);
  EXPECT_EQ(sync().status, 0);
  EXPECT_EQ(read_file("vdir/tasks/done.ics"), todo({"STATUS:NEEDS-ACTION"}));
}

TEST_F(SyncFolder, ItemsLeftOutAreNotCountedAgainUntilTheyChange) {
  fs::create_directories("vdir/contacts");
  write_file("vdir/contacts/no-name.vcf", crlf_lines({"BEGIN:VCARD", "VERSION:3.0", "UID:no-name",
                                                      "FN:", "TEL:555", "END:VCARD"}));
  const testing::ConvRun first = sync();
  EXPECT_NE(first.out.find("0 conflicts; 1 left out"), std::string::npos) << first.out;
  EXPECT_NE(first.err.find("refused"), std::string::npos) << first.err;
  const testing::ConvRun second = sync();
  EXPECT_NE(second.out.find("0 conflicts; 0 left out"), std::string::npos) << second.out;
  EXPECT_EQ(second.err, "");
  write_file("vdir/contacts/no-name.vcf", crlf_lines({"BEGIN:VCARD", "VERSION:3.0", "UID:no-name",
                                                      "N:ROE;JANE;;;", "END:VCARD"}));
  EXPECT_NE(sync().out.find("contacts: desk 1 added"), std::string::npos);
  EXPECT_EQ(people.desk_labels(), std::vector<std::string>{"ROE "});
}

TEST_F(SyncFolder, ControlCharactersInNamesAndUidsKeepTheStateWhole) {
  fs::create_directories("vdir/tasks");
  write_file("vdir/tasks/tab\tname.ics", tasks.file_of("TABBED", "tab"));
  write_file("vdir/tasks/line.ics", tasks.file_of("BROKEN UID", "two\\nlines"));
  for (int run = 0; run < 2; ++run) {
    const testing::ConvRun result = sync();
    EXPECT_EQ(result.status, 0) << result.err;
  }
  EXPECT_EQ(tasks.desk_labels(), std::vector<std::string>{"BROKEN UID"});
}

TEST_F(SyncFolder, RulesComeWithTheirExceptionsAndKeepTheirAlarms) {
  fs::create_directories("vdir/calendar");
  const auto weekly = [](std::string_view summary) {
    return crlf_lines(
        {"BEGIN:VCALENDAR", "VERSION:2.0", "BEGIN:VEVENT", "UID:weekly", "DTSTART:19910304T090000",
         "DTEND:19910304T100000", "RRULE:FREQ=WEEKLY;BYDAY=MO", "EXDATE:19910311T090000",
         std::string("SUMMARY:") + std::string(summary), "BEGIN:VALARM", "ACTION:DISPLAY",
         "TRIGGER:-PT15M", "END:VALARM", "END:VEVENT", "END:VCALENDAR"});
  };
  write_file("vdir/calendar/weekly.ics", weekly("TEAM"));
  const testing::ConvRun first = sync();
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("repeating: desk 1 added"), std::string::npos) << first.out;
  const std::vector<std::string> records = records_of("ZEMRPT.FIL", desk::repeat_record_length);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].substr(0, 9), "X19910311");
  EXPECT_EQ(sync().out.find(" 1 "), std::string::npos) << "in step";
  rules.put_on_desk("TEAM MEETING");
  EXPECT_EQ(sync().status, 0);
  EXPECT_EQ(read_file("vdir/calendar/weekly.ics"), weekly("TEAM MEETING"));
  write_file("vdir/calendar/weekly.ics", weekly("STAND-UP"));
  const testing::ConvRun changed = sync();
  EXPECT_NE(changed.out.find("repeating: desk 0 added, 1 changed, 0 deleted"), std::string::npos)
      << changed.out;
  EXPECT_EQ(rules.desk_labels(), std::vector<std::string>{"STAND-UP"});
}

TEST_F(SyncFolder, ARuleWithOverridesIsWrittenAfreshFromTheDesk) {
  fs::create_directories("vdir/calendar");
  write_file(
      "vdir/calendar/weekly.ics",
      crlf_lines({"BEGIN:VCALENDAR", "VERSION:2.0", "BEGIN:VEVENT", "UID:weekly",
                  "DTSTART:19910304T090000", "RRULE:FREQ=WEEKLY;BYDAY=MO", "SUMMARY:TEAM",
                  "END:VEVENT", "BEGIN:VEVENT", "UID:weekly", "RECURRENCE-ID:19910311T090000",
                  "DTSTART:19910311T100000", "SUMMARY:TEAM", "END:VEVENT", "END:VCALENDAR"}));
  ASSERT_EQ(sync().status, 0);
  // The changed occurrence's text changes on the desk: in the exception and in its one-off.
  std::string repeats = read_file("ZEMRPT.FIL");
  repeats.replace(desk::repeat_record_length, desk::repeat_record_length,
                  desk::exception_record({1, {1991, 3, 11}, true, "1000", "TEAM LATER"}));
  write_file("ZEMRPT.FIL", repeats);
  write_file("ZEMEVT91.FIL", testing::event("0311", "1000", "TEAM LATER"));
  EXPECT_EQ(sync().status, 0);
  const std::string file = read_file("vdir/calendar/weekly.ics");
  EXPECT_EQ(component_count(file, "VEVENT"), 2) << file;
  const std::size_t override_at = file.find("RECURRENCE-ID");
  EXPECT_LT(file.find("SUMMARY:TEAM\r\n"), override_at) << file;
  EXPECT_GT(file.find("SUMMARY:TEAM LATER\r\n"), override_at) << file;
  const testing::ConvRun again = sync();
  EXPECT_EQ(again.out.find(" 1 "), std::string::npos) << again.out;
}

TEST_F(SyncFolder, ChangedOccurrencesOfARuleStayWithTheirRule) {
  const desk::Rule rule = desk::testing::weekly_rule({1991, 3, 4}, "0900", "TEAM", 1);
  desk::Exception moved{1, {1991, 3, 11}, true, "1000", "TEAM LATER"};
  fs::create_directory("vdir");
  write_file("ZEMRPT.FIL", desk::rule_record(rule) + desk::exception_record(moved));
  write_file("ZEMEVT91.FIL",
             testing::event("0311", "1000", "TEAM LATER") + testing::event("0312", "", "LUNCH"));
  const testing::ConvRun run = sync();
  EXPECT_EQ(run.status, 0) << run.err;
  // The rule's file holds the changed occurrence; no file of its own stands for it.
  EXPECT_EQ(vdir_labels(appointments), (std::vector<std::string>{"LUNCH", "TEAM"}));
}

TEST_F(SyncFolder, DryRunWritesNothingAnywhere) {
  fs::create_directories("vdir/calendar");
  write_file("vdir/calendar/lunch.ics", appointments.file_of("LUNCH", "lunch"));
  const testing::ConvRun run = sync({"--dry-run"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("calendar: would be added to the desk: LUNCH"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("calendar (dry run): desk 1 added"), std::string::npos) << run.out;
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    left.push_back(entry.path().generic_string());
  }
  EXPECT_EQ(sorted(left),
            (std::vector<std::string>{"./vdir", "./vdir/calendar", "./vdir/calendar/lunch.ics"}));
}

TEST_F(SyncFolder, RefusedWhileTheAddressBookRuns) {
  fs::create_directories("vdir/contacts");
  write_file("vdir/contacts/item.vcf", people.file_of("DOE BOSS", "item"));
  const testing::FilesHeldElsewhere book([] { desk::open_address_file(); });
  ASSERT_TRUE(book.opened());
  const testing::ConvRun run = sync();
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("the files are in use"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists("ZEMSYNC.DAT"));
}

TEST_F(SyncFolder, ADeskPersonsCardBeginsWithItsVersionThenItsUid) {
  fs::create_directories("vdir/contacts");
  testing::book_of({{{first_name, "JANE"}, {last_name, "ROE"}}}, {1}).put(".");
  ASSERT_EQ(sync().status, 0);
  const std::vector<std::string> labels = vdir_labels(people);
  ASSERT_EQ(labels, std::vector<std::string>{"ROE "});
  for (const auto& entry : fs::directory_iterator("vdir/contacts")) {
    const std::string uid = entry.path().stem().string();
    EXPECT_TRUE(
        read_file(entry.path())
            .starts_with("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:ROE;JANE;;;\r\n"))
        << read_file(entry.path());
  }
}

TEST_F(SyncFolder, ADamagedStateIsRefusedAndKept) {
  fs::create_directories("vdir/tasks");
  write_file("vdir/tasks/a.ics", tasks.file_of("CALL BOB", "a"));
  ASSERT_EQ(sync().status, 0);
  const std::string state = read_file("ZEMSYNC.DAT");
  const std::string cases[] = {state.substr(0, state.size() - 4),  // cut before its END
                               "ZEMSYNC 9\nEND\n", "ZEMSYNC 1\nitem\ttasks\t1\nEND\n",
                               "ZEMSYNC 1\nitem\ttasks\t1\tffff\tu\t../x.ics\t0\t1\t1\t1\nEND\n"};
  for (const std::string& damaged : cases) {
    write_file("ZEMSYNC.DAT", damaged);
    const testing::ConvRun run = sync();
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("ZEMSYNC.DAT"), std::string::npos) << run.err;
    EXPECT_EQ(read_file("ZEMSYNC.DAT"), damaged);
    EXPECT_EQ(tasks.desk_labels(), std::vector<std::string>{"CALL BOB"});
    EXPECT_FALSE(fs::exists("vdir/x.ics"));
  }
}

TEST_F(SyncFolder, UsageOfTheCommand) {
  EXPECT_EQ(zemconv({"sync"}).status, 2);
  EXPECT_EQ(sync().err, "zemconv: vdir is not a folder; nothing was synced\n");
  EXPECT_EQ(zemconv({"sync", "a", "b"}).status, 2);
  EXPECT_EQ(zemconv({"sync", "vdir", "--colour", "x"}).status, 2);
  fs::create_directories("vdir/people");
  write_file("vdir/people/item.vcf", people.file_of("DOE BOSS", "item"));
  EXPECT_EQ(sync({"--contacts", "people"}).status, 0);
  EXPECT_EQ(people.desk_labels(), std::vector<std::string>{"DOE BOSS"});
  EXPECT_TRUE(fs::is_directory("vdir/calendar"));
}

// A run cut short at each write of the desk, the vdir and the state, then a whole run: each
// item is on each side once.
TEST_F(SyncFolder, RunsCutShortLeaveNoDuplicates) {
  for (int passing = 0;; ++passing) {
    SCOPED_TRACE("writes before the failure: " + std::to_string(passing));
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    for (const Kind* kind : {&people, &appointments, &tasks}) {
      fs::create_directories(fs::path("vdir") / kind->collection);
    }
    write_file("vdir/contacts/a.vcf", people.file_of("DOE BOSS", "a"));
    write_file("vdir/calendar/a.ics", appointments.file_of("LUNCH", "a"));
    write_file("vdir/tasks/a.ics", tasks.file_of("CALL BOB", "a"));
    write_file("vdir/calendar/r.ics", rules.file_of("TEAM", "r"));
    testing::BookFiles book = testing::book_of({{{first_name, "JANE"}, {last_name, "ROE"}}}, {1});
    book.put(".");
    write_file("ZEMEVT91.FIL", testing::event("0312", "    ", "HOLIDAY"));
    write_file("ZEM-TODO.FIL", desk::testing::a_task("JR", "WRITE").bytes());
    int status = 0;
    {
      int calls = 0;
      const console::ScopedFaultHook hook([&](console::SystemCall call, std::string_view) {
        const bool counted = call == console::SystemCall::write ||
                             call == console::SystemCall::rename ||
                             call == console::SystemCall::remove;
        return counted && calls++ >= passing ? EIO : 0;
      });
      status = sync().status;
    }
    // The run ends as the process would: its files closed whatever closing them reports.
    try {
      console::close_all();
    } catch (const console::Error&) {
    }
    const testing::ConvRun whole = sync();
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(sorted(people.desk_labels()), (std::vector<std::string>{"DOE BOSS", "ROE "}));
    EXPECT_EQ(vdir_labels(people), (std::vector<std::string>{"DOE BOSS", "ROE "}));
    EXPECT_EQ(sorted(appointments.desk_labels()), (std::vector<std::string>{"HOLIDAY", "LUNCH"}));
    EXPECT_EQ(vdir_labels(appointments), (std::vector<std::string>{"HOLIDAY", "LUNCH", "TEAM"}));
    EXPECT_EQ(rules.desk_labels(), std::vector<std::string>{"TEAM"});
    EXPECT_EQ(sorted(tasks.desk_labels()), (std::vector<std::string>{"CALL BOB", "WRITE"}));
    EXPECT_EQ(vdir_labels(tasks), (std::vector<std::string>{"CALL BOB", "WRITE"}));
    if (status == 0) break;
  }
}

}  // namespace
}  // namespace conv
