// The phone's path end to end: a real CardDAV/CalDAV server (Radicale) on the loopback address,
// vdirsyncer between it and a vdir, and `zemconv sync` between the vdir and the desk, run in the
// order a user runs them. People, appointments, repeating appointments and tasks travel both ways;
// changes, deletions, a conflict and a photo the desk cannot hold are followed through.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "desk_files/address_files.h"
#include "desk_files/events.h"
#include "desk_files/task_file.h"
#include "tests/e2e/dav_server.h"
#include "tests/e2e/shell.h"
#include "tests/e2e/tmux.h"
#include "tests/e2e/vdir_syncer.h"
#include "tests/process/desk_files.h"
#include "tests/process/runner_process.h"

namespace zem::e2e {
namespace {

namespace fs = std::filesystem;

const std::string f1("\0;", 2);
const std::string del("\0S", 2);

std::string vcard(const std::string& uid, const std::string& last, const std::string& first,
                  const std::string& more = "") {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + (uid.empty() ? "" : "UID:" + uid + "\r\n") +
         "N:" + last + ";" + first + ";;;\r\nFN:" + first + " " + last + "\r\n" + more +
         "END:VCARD\r\n";
}

std::string calendar_of(const std::string& component, const std::string& uid,
                        const std::string& properties) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//test//EN\r\nBEGIN:" + component +
         "\r\nUID:" + uid + "\r\nDTSTAMP:20270101T000000Z\r\n" + properties + "END:" + component +
         "\r\nEND:VCALENDAR\r\n";
}

std::string event(const std::string& uid, const std::string& start, const std::string& summary,
                  const std::string& more = "") {
  return calendar_of("VEVENT", uid, "DTSTART:" + start + "\r\nSUMMARY:" + summary + "\r\n" + more);
}

std::string to_do(const std::string& uid, const std::string& summary,
                  const std::string& more = "") {
  return calendar_of("VTODO", uid, "DUE;VALUE=DATE:20270120\r\nSUMMARY:" + summary + "\r\n" + more);
}

// Folded lines joined again, so that a property is found whole however a writer folded it.
std::string unfolded(std::string text) {
  for (const char* fold : {"\r\n ", "\r\n\t", "\n ", "\n\t"}) {
    for (std::size_t at; (at = text.find(fold)) != std::string::npos;) {
      text.erase(at, std::string(fold).size());
    }
  }
  return text;
}

bool holds(const std::string& text, const std::string& part) {
  return unfolded(text).find(part) != std::string::npos;
}

int times_in(const std::string& text, const std::string& part) {
  int times = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++times;
  return times;
}

// The items of a collection whose data holds the text.
int items_holding(const std::map<std::string, std::string>& items, const std::string& part) {
  return static_cast<int>(std::count_if(
      items.begin(), items.end(), [&](const auto& item) { return holds(item.second, part); }));
}

std::string listed(const std::map<std::string, std::string>& items) {
  std::string list;
  for (const auto& [name, data] : items) list += "--- " + name + "\n" + data;
  return list;
}

class ServerSync : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = missing_sync_tools(); !missing.empty()) GTEST_SKIP() << missing;
    server_ = std::make_unique<DavServer>();
    ASSERT_TRUE(server_->started());
    ASSERT_TRUE(server_->make_collection(contacts, CollectionKind::address_book)) << server_->log();
    ASSERT_TRUE(server_->make_collection(calendar, CollectionKind::calendar)) << server_->log();
    ASSERT_TRUE(server_->make_collection(tasks, CollectionKind::task_list)) << server_->log();
    syncer_ = std::make_unique<VdirSyncer>(*server_, vdir_.path());
    const Output discovered = syncer_->discover();
    ASSERT_EQ(discovered.status, 0) << discovered.text;
  }

  Output zemconv(const std::string& arguments) const {
    return shell("cd " + quoted(desk_.path()) + " && " + quoted(built("zemconv")) + " " +
                 arguments + " 2>&1");
  }

  // A user's sync: the server to the vdir, the vdir and the desk both ways, the vdir to the
  // server. zemconv's run.
  Output sync_with_phone() const {
    const Output fetched = syncer_->sync();
    EXPECT_EQ(fetched.status, 0) << fetched.text;
    const Output synced = zemconv("sync " + quoted(vdir_.path()));
    const Output sent = syncer_->sync();
    EXPECT_EQ(sent.status, 0) << sent.text;
    return synced;
  }
  void expect_in_step() const {
    const Output synced = sync_with_phone();
    EXPECT_EQ(synced.status, 0) << synced.text;
  }

  // tools/sync-phone on the desk and the vdir, with the test's configuration of vdirsyncer.
  Output sync_script() const {
    return shell("VDIRSYNCER_CONFIG=" + quoted(syncer_->config()) + " " +
                 quoted(fs::path(ZEM_SOURCE_DIR) / "tools/sync-phone") + " " +
                 quoted(built("zemconv")) + " " + quoted(desk_.path()) + " " +
                 quoted(vdir_.path()) + " 2>&1");
  }

  void import_people(const std::string& cards) const {
    put_file(desk_ / "people.vcf", cards);
    const Output imported = zemconv("import vcard people.vcf");
    ASSERT_EQ(imported.status, 0) << imported.text;
  }
  std::string desk_people() const { return zemconv("export vcard").text; }
  std::string desk_calendar() const { return zemconv("export ical").text; }

  // Edits the record of a desk file that begins with `key` in place, as the programs write an
  // edited record.
  void edit_on_desk(const std::string& file, std::size_t length, const std::string& key,
                    const std::function<void(std::string&)>& edit) const {
    std::string records = file_bytes(desk_ / file);
    std::size_t at = 0;
    while (at < records.size() && records.compare(at, key.size(), key) != 0) at += length;
    ASSERT_LT(at, records.size()) << "no record of " << file << " begins with " << key;
    std::string record = records.substr(at, length);
    edit(record);
    ASSERT_EQ(record.size(), length);
    put_file(desk_ / file, records.replace(at, length, record));
  }
  void change_company_on_desk(const std::string& first, const std::string& last,
                              const std::string& company) const {
    edit_on_desk(desk::address_file_name, person_length, padded(first, 10) + padded(last, 10),
                 [&](std::string& person) {
                   person.replace(desk::address_layout.offset(desk::company),
                                  desk::address_layout.width(desk::company), padded(company, 20));
                 });
  }

  // Deletes the person with that last name (a name found first) from the record card.
  void delete_on_desk(const std::string& last) const {
    RunnerProcess adrs(desk_.path(), {"zemadrs"});
    ASSERT_TRUE(adrs.screen_with("[F10] FOR HELP"));
    adrs.type(f1 + last + "\r\r");
    ASSERT_TRUE(adrs.screen_with("[DEL=DELETE]"));
    adrs.type(del);
    ASSERT_TRUE(adrs.screen_with("CONFIRM DELETE: [Y/N] "));
    adrs.type("Y\r");
    ASSERT_TRUE(adrs.screen_with("[F10] FOR HELP"));
    adrs.close_keyboard();
    ASSERT_EQ(adrs.wait_for_end(), 0) << adrs.error_output();
  }

  std::unique_ptr<DavServer> server_;
  std::unique_ptr<VdirSyncer> syncer_;
  TempFolder desk_;
  TempFolder vdir_;
};

TEST_F(ServerSync, APersonAddedOnTheDeskReachesTheServerOnce) {
  import_people(vcard("", "ADAMS", "ANN", "ORG:ACME\r\nTEL;TYPE=WORK:555-0101\r\n"));
  expect_in_step();
  const auto people = server_->items(contacts);
  ASSERT_EQ(people.size(), 1u) << listed(people);
  const std::string& ann = people.begin()->second;
  EXPECT_TRUE(holds(ann, "N:ADAMS;ANN")) << ann;
  EXPECT_TRUE(holds(ann, "ORG:ACME")) << ann;
  EXPECT_TRUE(holds(ann, "555-0101")) << ann;
  EXPECT_TRUE(holds(ann, "UID:")) << ann;
  EXPECT_EQ(people.begin()->first.find(".vcf"), people.begin()->first.size() - 4);

  expect_in_step();
  EXPECT_EQ(server_->items(contacts), people) << "a sync with nothing changed changed the server";
}

TEST_F(ServerSync, AnAppointmentAndATaskAddedOnTheServerReachTheDesk) {
  ASSERT_TRUE(
      server_->put(calendar, "dentist.ics", event("dentist-1", "20270115T093000", "DENTIST")));
  ASSERT_TRUE(server_->put(tasks, "report.ics", to_do("report-1", "WRITE REPORT")));
  expect_in_step();

  const std::string year = file_bytes(desk_ / "ZEMEVT27.FIL");
  EXPECT_TRUE(holds(year, event_record("0115", "0930", "DENTIST"))) << "ZEMEVT27.FIL: " << year;
  const std::string todo = file_bytes(desk_ / "ZEM-TODO.FIL");
  EXPECT_TRUE(holds(todo, "WRITE REPORT")) << "ZEM-TODO.FIL: " << todo;
  EXPECT_TRUE(holds(todo, "012027")) << "the due date";

  expect_in_step();
  EXPECT_EQ(file_bytes(desk_ / "ZEMEVT27.FIL"), year) << "a sync with nothing changed";
  EXPECT_EQ(server_->items(calendar).size(), 1u) << listed(server_->items(calendar));
  EXPECT_EQ(server_->items(tasks).size(), 1u) << listed(server_->items(tasks));
}

// A weekly appointment goes into the file of repeating appointments as one rule, not into the
// year's file as its occurrences; an occurrence taken away on the phone becomes the rule's
// exception, and the rule deleted there leaves the desk. (An appointment stays beside it, as
// vdirsyncer refuses to empty a collection whole.)
TEST_F(ServerSync, ARepeatingAppointmentFromTheServerIsARuleOnTheDesk) {
  ASSERT_TRUE(
      server_->put(calendar, "dentist.ics", event("dentist-1", "20270115T093000", "DENTIST")));
  const std::string weekly = "RRULE:FREQ=WEEKLY;BYDAY=MO\r\n";
  ASSERT_TRUE(server_->put(calendar, "team.ics",
                           event("team-1", "20270104T140000", "TEAM MEETING", weekly)));
  const Output synced = sync_with_phone();
  EXPECT_EQ(synced.status, 0) << synced.text;

  EXPECT_FALSE(holds(file_bytes(desk_ / "ZEMEVT27.FIL"), "TEAM MEETING"))
      << "the repeating appointment is in the year's file";
  const std::string rule = "R202701041400" + padded("TEAM MEETING", 27) + "W001-M-----";
  const std::string repeats = file_bytes(desk_ / "ZEMRPT.FIL");
  EXPECT_TRUE(holds(repeats, rule)) << "the weekly rule is not in ZEMRPT.FIL (" << repeats.size()
                                    << " bytes); zemconv sync said:\n"
                                    << synced.text;
  EXPECT_TRUE(holds(desk_calendar(), "RRULE:FREQ=WEEKLY")) << desk_calendar();
  EXPECT_EQ(server_->items(calendar).size(), 2u) << listed(server_->items(calendar));

  ASSERT_TRUE(server_->put(
      calendar, "team.ics",
      event("team-1", "20270104T140000", "TEAM MEETING", weekly + "EXDATE:20270111T140000\r\n")));
  expect_in_step();
  EXPECT_TRUE(holds(file_bytes(desk_ / "ZEMRPT.FIL"), "X20270111    "))
      << "no exception for 11 January: " << file_bytes(desk_ / "ZEMRPT.FIL");

  ASSERT_TRUE(server_->remove(calendar, "team.ics"));
  expect_in_step();
  EXPECT_FALSE(holds(file_bytes(desk_ / "ZEMRPT.FIL"), "TEAM MEETING"))
      << file_bytes(desk_ / "ZEMRPT.FIL");
  EXPECT_FALSE(holds(desk_calendar(), "TEAM MEETING")) << desk_calendar();
}

TEST_F(ServerSync, AChangeAndADeletionOnTheServerReachTheDesk) {
  ASSERT_TRUE(server_->put(contacts, "ann.vcf", vcard("ann-1", "ADAMS", "ANN", "ORG:ACME\r\n")));
  ASSERT_TRUE(server_->put(contacts, "bob.vcf", vcard("bob-1", "BROWN", "BOB")));
  ASSERT_TRUE(
      server_->put(calendar, "dentist.ics", event("dentist-1", "20270115T093000", "DENTIST")));
  ASSERT_TRUE(server_->put(calendar, "lunch.ics", event("lunch-1", "20270116T120000", "LUNCH")));
  ASSERT_TRUE(server_->put(tasks, "report.ics", to_do("report-1", "WRITE REPORT")));
  ASSERT_TRUE(server_->put(tasks, "call.ics", to_do("call-1", "CALL BACK")));
  expect_in_step();
  ASSERT_TRUE(holds(desk_people(), "N:BROWN;BOB")) << desk_people();
  ASSERT_TRUE(holds(desk_calendar(), "SUMMARY:LUNCH")) << desk_calendar();

  ASSERT_TRUE(server_->put(contacts, "ann.vcf", vcard("ann-1", "ADAMS", "ANN", "ORG:GLOBEX\r\n")));
  ASSERT_TRUE(server_->remove(contacts, "bob.vcf"));
  ASSERT_TRUE(server_->put(calendar, "dentist.ics",
                           event("dentist-1", "20270115T110000", "DENTIST MOVED")));
  ASSERT_TRUE(server_->remove(calendar, "lunch.ics"));
  ASSERT_TRUE(
      server_->put(tasks, "report.ics", to_do("report-1", "WRITE REPORT", "STATUS:COMPLETED\r\n")));
  ASSERT_TRUE(server_->remove(tasks, "call.ics"));
  expect_in_step();

  const std::string people = desk_people();
  EXPECT_TRUE(holds(people, "ORG:GLOBEX")) << people;
  EXPECT_FALSE(holds(people, "ACME")) << people;
  EXPECT_FALSE(holds(people, "BROWN")) << people;
  const std::string year = file_bytes(desk_ / "ZEMEVT27.FIL");
  EXPECT_TRUE(holds(year, event_record("0115", "1100", "DENTIST MOVED"))) << year;
  EXPECT_FALSE(holds(year, event_record("0115", "0930", "DENTIST"))) << year;
  EXPECT_FALSE(holds(year, "LUNCH")) << year;
  const std::string todo = file_bytes(desk_ / desk::task_file_name);
  EXPECT_FALSE(holds(todo, "CALL BACK")) << todo;
  const std::size_t report = todo.find("WRITE REPORT");
  ASSERT_NE(report, std::string::npos) << todo;
  const std::size_t record = report / task_length * task_length;
  EXPECT_EQ(todo[record + desk::task_layout.offset(desk::subtract_mark)], 'Y')
      << "not marked as completed: " << todo.substr(record, task_length);
}

TEST_F(ServerSync, AChangeAndADeletionOnTheDeskReachTheServer) {
  import_people(vcard("", "ADAMS", "ANN", "ORG:ACME\r\n") + vcard("", "BROWN", "BOB"));
  put_file(desk_ / "desk.ics",
           "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//test//EN\r\n"
           "BEGIN:VEVENT\r\nUID:d1\r\nDTSTART:20270115T093000\r\nSUMMARY:DENTIST\r\nEND:VEVENT\r\n"
           "BEGIN:VEVENT\r\nUID:l1\r\nDTSTART:20270116T120000\r\nSUMMARY:LUNCH\r\nEND:VEVENT\r\n"
           "END:VCALENDAR\r\n");
  ASSERT_EQ(zemconv("import ical desk.ics").status, 0);
  put_file(desk_ / desk::task_file_name, task_record("JS", "WRITE REPORT", "012027", false));
  expect_in_step();
  ASSERT_EQ(server_->items(contacts).size(), 2u) << listed(server_->items(contacts));
  ASSERT_EQ(server_->items(calendar).size(), 2u) << listed(server_->items(calendar));
  ASSERT_EQ(items_holding(server_->items(tasks), "STATUS:NEEDS-ACTION"), 1)
      << listed(server_->items(tasks));

  change_company_on_desk("ANN", "ADAMS", "GLOBEX");
  delete_on_desk("BROWN");
  edit_on_desk("ZEMEVT27.FIL", desk::event_layout.length(), "01150930",
               [](std::string& record) { record = event_record("0115", "1100", "DENTIST MOVED"); });
  edit_on_desk("ZEMEVT27.FIL", desk::event_layout.length(), "01161200",
               [](std::string& record) { record.assign(record.size(), ' '); });
  edit_on_desk(desk::task_file_name, task_length, padded("JS", 10), [](std::string& task) {
    task[desk::task_layout.offset(desk::subtract_mark)] = 'Y';
  });
  expect_in_step();

  const auto people = server_->items(contacts);
  ASSERT_EQ(people.size(), 1u) << listed(people);
  EXPECT_TRUE(holds(people.begin()->second, "ORG:GLOBEX")) << listed(people);
  EXPECT_EQ(items_holding(people, "BROWN"), 0) << listed(people);
  const auto appointments = server_->items(calendar);
  EXPECT_EQ(appointments.size(), 1u) << listed(appointments);
  EXPECT_EQ(items_holding(appointments, "SUMMARY:DENTIST MOVED"), 1) << listed(appointments);
  EXPECT_EQ(items_holding(appointments, "DTSTART:20270115T110000"), 1) << listed(appointments);
  EXPECT_EQ(items_holding(appointments, "LUNCH"), 0) << listed(appointments);
  EXPECT_EQ(items_holding(server_->items(tasks), "STATUS:COMPLETED"), 1)
      << listed(server_->items(tasks));
}

TEST_F(ServerSync, APersonChangedOnBothSidesIsAConflictThatKeepsBothVersions) {
  ASSERT_TRUE(server_->put(contacts, "ann.vcf", vcard("ann-1", "ADAMS", "ANN", "ORG:ACME\r\n")));
  expect_in_step();

  change_company_on_desk("ANN", "ADAMS", "GLOBEX");
  ASSERT_TRUE(server_->put(contacts, "ann.vcf", vcard("ann-1", "ADAMS", "ANN", "ORG:INITECH\r\n")));
  const Output synced = sync_with_phone();
  EXPECT_EQ(synced.status, 1) << synced.text;
  EXPECT_TRUE(holds(synced.text, "ADAMS") || holds(synced.text, "ann-1"))
      << "the conflict is not named: " << synced.text;

  EXPECT_TRUE(holds(desk_people(), "ORG:GLOBEX")) << "the desk's version: " << desk_people();
  const auto people = server_->items(contacts);
  EXPECT_EQ(items_holding(people, "ORG:GLOBEX"), 1) << listed(people);
  EXPECT_EQ(items_holding(people, "ORG:INITECH"), 1) << "the server's version: " << listed(people);
  EXPECT_EQ(people.size(), 2u) << listed(people);

  const Output next = sync_with_phone();
  EXPECT_EQ(next.status, 0) << "the conflict came again: " << next.text;
  EXPECT_EQ(server_->items(contacts), people) << "the next sync changed the server";
  EXPECT_EQ(times_in(desk_people(), "N:ADAMS;ANN"), 1) << desk_people();
}

TEST_F(ServerSync, APhotoOnTheServerSurvivesAChangeOfThePersonOnTheDesk) {
  const std::string photo =
      "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP////////////////////////////"
      "//////////////////////////////////////////////////////////////wAALCAABAAEBAREA/"
      "8QAFAABAAAAAAA"
      "AAAAAAAAAAAAACf/EABQQAQAAAAAAAAAAAAAAAAAAAAD/2gAIAQEAAD8AKp//2Q==";
  const std::string kept = "X-PHONE-COLOUR:GREEN\r\nEMAIL;TYPE=HOME:ann@example.org\r\n";
  ASSERT_TRUE(server_->put(contacts, "ann.vcf",
                           vcard("ann-1", "ADAMS", "ANN", "ORG:ACME\r\n" + photo + "\r\n" + kept)));
  expect_in_step();
  change_company_on_desk("ANN", "ADAMS", "GLOBEX");
  expect_in_step();

  const auto people = server_->items(contacts);
  ASSERT_EQ(people.size(), 1u) << listed(people);
  const std::string& ann = people.begin()->second;
  EXPECT_TRUE(holds(ann, "ORG:GLOBEX")) << ann;
  EXPECT_TRUE(holds(ann, photo)) << "the photo is lost or changed: " << ann;
  EXPECT_TRUE(holds(ann, "X-PHONE-COLOUR:GREEN")) << ann;
  EXPECT_TRUE(holds(ann, "UID:ann-1")) << ann;
}

// What the desk cuts or refuses (a text too long for its field, a name with a character code page
// 437 lacks) comes back to the server as the phone wrote it, run after run.
TEST_F(ServerSync, WhatTheDeskCutsOrRefusesStaysOnTheServerAsThePhoneWroteIt) {
  ASSERT_TRUE(server_->put(contacts, "lech.vcf",
                           vcard("lech-1", "WA\u0141\u0118SA", "LECH", "ORG:SOLIDARITY\r\n")));
  ASSERT_TRUE(server_->put(
      contacts, "ann.vcf",
      vcard("ann-1", "ADAMS", "ANN", "ORG:INTERNATIONAL BUSINESS MACHINES CORPORATION\r\n")));
  ASSERT_TRUE(server_->put(
      calendar, "long.ics",
      event("long-1", "20270115T093000", "QUARTERLY PLANNING MEETING WITH THE WHOLE DEPARTMENT")));
  const auto people = server_->items(contacts);
  const auto appointments = server_->items(calendar);
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const Output synced = sync_with_phone();
    EXPECT_EQ(synced.status, 0) << synced.text;
    EXPECT_EQ(server_->items(contacts), people);
    EXPECT_EQ(server_->items(calendar), appointments);
  }
  EXPECT_TRUE(holds(desk_people(), "N:ADAMS;ANN")) << desk_people();
  EXPECT_TRUE(holds(file_bytes(desk_ / "ZEMEVT27.FIL"), "QUARTERLY PLANNING"));
}

TEST_F(ServerSync, TheSyncScriptFetchesSyncsAndSendsInThatOrder) {
  ASSERT_TRUE(server_->put(contacts, "bob.vcf", vcard("bob-1", "BROWN", "BOB")));
  import_people(vcard("", "ADAMS", "ANN"));
  const Output synced = sync_script();
  EXPECT_EQ(synced.status, 0) << synced.text;
  EXPECT_TRUE(holds(desk_people(), "N:BROWN;BOB")) << "not fetched before the desk's sync";
  const auto people = server_->items(contacts);
  EXPECT_EQ(items_holding(people, "N:ADAMS;ANN"), 1) << "not sent after it: " << listed(people);
}

TEST_F(ServerSync, TheSyncScriptSendsAfterAConflictAndEndsWithItsStatus) {
  ASSERT_TRUE(server_->put(contacts, "ann.vcf", vcard("ann-1", "ADAMS", "ANN", "ORG:ACME\r\n")));
  ASSERT_EQ(sync_script().status, 0);
  change_company_on_desk("ANN", "ADAMS", "GLOBEX");
  ASSERT_TRUE(server_->put(contacts, "ann.vcf", vcard("ann-1", "ADAMS", "ANN", "ORG:INITECH\r\n")));
  const Output synced = sync_script();
  EXPECT_EQ(synced.status, 1) << synced.text;
  const auto people = server_->items(contacts);
  EXPECT_EQ(items_holding(people, "ORG:GLOBEX"), 1)
      << "the desk's version not sent: " << listed(people);
  EXPECT_EQ(items_holding(people, "ORG:INITECH"), 1) << listed(people);
}

}  // namespace
}  // namespace zem::e2e
