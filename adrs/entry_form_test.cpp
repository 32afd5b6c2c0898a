// Adding a person (F2): the frame and form, the answers with their limits and empty-answer rules,
// the duplicate refusal, abandoning, saving with the comment lines and the re-index that follows.
#include <gtest/gtest.h>

#include <cerrno>

#include "adrs/adrs_testing.h"
#include "console/fault_injection.h"
#include "console/keys.h"

namespace adrs {
namespace {

using console::testing::colour;
using console::testing::Keys;
using console::testing::Session;
using testing::comment_record;
using testing::index_entry;
using testing::PersonFixture;
using testing::put_book;
using testing::run_adrs;

// Letters used by the coloured screen pictures below: b is the frame's white on blue, k the grey
// entry boxes, w the comments area. The ^ in a picture marks the cursor and takes up no column, so
// the first-name box still counts ten spaces after it.
const console::testing::Legend form_colours{
    {'g', colour(2, 0)}, {'b', colour(15, 1)}, {'k', colour(0, 7)}, {'w', colour(15, 0)}};

// Fields not set here keep the fixture's defaults, which are stored as blanks. The tests therefore
// compare an entry of two names and empty answers directly with person(...).bytes().
PersonFixture person(std::string_view first, std::string_view last) {
  PersonFixture fixture;
  fixture.first_name = first;
  fixture.last_name = last;
  return fixture;
}

// F2 and the answers, each closed by Enter, in screen order (twelve fields, then comment lines).
Keys add(const std::vector<std::string>& answers) {
  // F2 is pressed on the main menu, so a run using these keys must be back there first. An empty
  // string becomes a bare Enter. The list may stop part-way through the form; the tests then look
  // at the screen as it stood when the keys ran out.
  Keys keys{std::string(console::key::f2)};
  for (const std::string& answer : answers) keys.push_back(answer + "\r");
  return keys;
}

// Twelve answers for a person with only the names typed, then three empty comment lines and
// Enter at the re-index prompt.
std::vector<std::string> names_only(const std::string& first, const std::string& last) {
  // resize fills up with empty strings, giving 12 + 3 + 1 = 16 answers. The names stay at indexes
  // 0 and 1, and index 12 is the first comment line, which a test can overwrite.
  std::vector<std::string> answers{first, last};
  answers.resize(12 + 3 + 1);
  return answers;
}

// The title sits on row 8 from column 48, and its 14 characters include the space on either side.
bool on_main_menu(const console::testing::RunResult& result) {
  return result.row(8).substr(48, 14) == " ADDRESS BOOK " && !result.handed_over;
}

TEST(AddPerson, FrameAndFormWithBlankCommentRows) {
  Session session;
  PersonFixture shown = person("ANN", "ADAMS");
  put_book(session, {shown}, {1});
  // This has to follow put_book, which leaves a blank comment record for the person; put the other
  // way round, the old lines would be lost and the test would prove nothing.
  session.put_file("ZEMCOMMT.FIL", comment_record("OLD LINE ONE", "OLD LINE TWO", "OLD THREE"));
  // The record card leaves ANN's comment lines in the comment buffer; adding shows blank rows.
  const auto result = run_adrs(
      session, {std::string(console::key::f1), "\r", "\r", "\r", std::string(console::key::f2)});
  // The picture covers the whole 25-row screen: *2 and *3 repeat a line, so the frame opens on row
  // 3, the twelve fields fill rows 5 to 16 and the comment lines rows 19 to 21.
  EXPECT_ROWS(result.screen, 1, R"(
{g:                                                                                }|*2
{g:    }{b:╔════════════════════════════════════════════════════════════════════╗}{g:      }|
{g:    }{b:║                                                                    ║}{g:      }|
{g:    }{b:║       FIRST NAME: [10]      }{k:^          }{b:                             ║}{g:      }|
{g:    }{b:║       LAST NAME:  [10]      }{k:          }{b:                             ║}{g:      }|
{g:    }{b:║       TITLE:      [20]      }{k:                    }{b:                   ║}{g:      }|
{g:    }{b:║       COMPANY     [20]      }{k:                    }{b:                   ║}{g:      }|
{g:    }{b:║       ADDRESS #1: [35]      }{k:                                   }{b:    ║}{g:      }|
{g:    }{b:║       ADDRESS #2: [35]      }{k:                                   }{b:    ║}{g:      }|
{g:    }{b:║       WORK PHONE: [10]      }{k:          }{b:                             ║}{g:      }|
{g:    }{b:║       HOME PHONE: [10]      }{k:          }{b:                             ║}{g:      }|
{g:    }{b:║       FAX:        [10]      }{k:          }{b:                             ║}{g:      }|
{g:    }{b:║       BIRTH DATE  [MMDDYY]  }{k:      }{b:                                 ║}{g:      }|
{g:    }{b:║       COMMENT     [30]      }{k:                              }{b:         ║}{g:      }|
{g:    }{b:║       SORT CODE   [ 5]      }{k:     }{b:                                  ║}{g:      }|
{g:    }{b:╠════════════════════════════════════════════════════════════════════╣}{g:      }|
{g:    }{b:║}{w:                             COMMENTS                               }{b:║}{g:      }|
{g:    }{b:║}{w:(1)                                                             }{g:    }{b:║}{g:      }|
{g:    }{b:║}{w:(2)                                                             }{g:    }{b:║}{g:      }|
{g:    }{b:║}{w:(3)                                                             }{g:    }{b:║}{g:      }|
{g:    }{b:╚════════════════════════════════════════════════════════════════════╝}{g:      }|
{g:                                                                                }|*3

)",
              form_colours);
}

// One typed person goes through all three files. With record 1 taken and not blank, the new person
// gets record 2 in both the address and the comment file.
TEST(AddPerson, SavesTheFieldsAndCommentsAndRebuildsTheIndex) {
  Session session;
  const PersonFixture zimmer = person("ZED", "ZIMMER");
  put_book(session, {zimmer}, {1});
  // The fixture lists its values in record order, where title is tenth and company eighth, while
  // the form asks for them third and fourth. A value saved under the wrong field would therefore
  // change the expected bytes.
  PersonFixture ann{"ANN",     "ADAMS", "1 MAIN ST", "SPRINGFIELD", "5551234",   "5559876543",
                    "5550000", "ACME",  "010203",    "MANAGER",     "LIKES TEA", "01A"};
  // Comment lines differ from the twelve fields: one that is too long is not asked again but cut,
  // so 70 characters are stored as 60.
  const std::string long_line(70, 'X');
  // Form order: first, last, title, company, address 1 and 2, phones, fax, birth date, comment,
  // sort code; then the comment lines and Enter at the re-index prompt.
  const auto result = run_adrs(
      session,
      add({"ANN", "ADAMS", "MANAGER", "ACME", "1 MAIN ST", "SPRINGFIELD", "5551234", "5559876543",
           "5550000", "010203", "LIKES TEA", "01A", "FIRST", "", long_line, ""}));
  EXPECT_BYTES(session.file("ZEMADRS.FIL"), zimmer.bytes() + ann.bytes());
  EXPECT_BYTES(session.file("ZEMCOMMT.FIL"),
               comment_record() + comment_record("FIRST", "", std::string(60, 'X')));
  // ADAMS sorts before ZIMMER, so the first index position names record 2 although that person was
  // added last.
  EXPECT_BYTES(session.file("ZEMSORT.FIL"), index_entry(2) + index_entry(1));
  EXPECT_TRUE(on_main_menu(result)) << console::testing::dump(result.screen);
}

// Every case starts with an empty session, so the person lands in record 1 and the index holds a
// single entry.
TEST(AddPerson, AnswersKeepTheirLimitsAndEmptyAnswersAreBlank) {
  struct Case {
    const char* name;
    // A case with a refused answer lists thirteen strings, because the too-long one is followed by
    // its replacement.
    std::vector<std::string> answers;  // the twelve fields
    PersonFixture stored;
  };
  // One character more than the 35 an address line holds, the smallest length that is refused.
  const std::string long_address(36, 'A');
  // The single space matters: it gives a blank first name and the person is still saved, whereas
  // an empty first name abandons the entry (AbandonedEntryWritesNothing). The full-width case
  // shows that a length equal to the field's is accepted.
  const Case cases[] = {
      {"an 11-character first name is asked again",
       {"ABCDEFGHIJK", "ANN", "ADAMS", "", "", "", "", "", "", "", "", "", ""},
       person("ANN", "ADAMS")},
      {"a 36-character first address line is asked again",
       {"ANN", "ADAMS", "", "", long_address, "MAIN ST", "", "", "", "", "", "", ""},
       [] {
         PersonFixture p = person("ANN", "ADAMS");
         p.address_1 = "MAIN ST";
         return p;
       }()},
      {"one space is a blank first name",
       {" ", "ADAMS", "", "", "", "", "", "", "", "", "", ""},
       person("", "ADAMS")},
      {"every field at its full width",
       {"ABCDEFGHIJ", "KLMNOPQRST", std::string(20, 'T'), std::string(20, 'C'),
        std::string(35, '1'), std::string(35, '2'), "1234567890", "2345678901", "3456789012",
        "123456", std::string(30, 'M'), "ABCDE"},
       {"ABCDEFGHIJ", "KLMNOPQRST", std::string(35, '1'), std::string(35, '2'), "1234567890",
        "2345678901", "3456789012", std::string(20, 'C'), "123456", std::string(20, 'T'),
        std::string(30, 'M'), "ABCDE"}},
  };
  for (const Case& c : cases) {
    Session session;
    std::vector<std::string> answers = c.answers;
    // Adding four to the present size, not setting a fixed one, keeps this right for lists of both
    // twelve and thirteen answers.
    answers.resize(answers.size() + 4);  // empty comment lines, Enter at the re-index prompt
    run_adrs(session, add(answers));
    EXPECT_BYTES(session.file("ZEMADRS.FIL"), c.stored.bytes()) << c.name;
    EXPECT_BYTES(session.file("ZEMSORT.FIL"), index_entry(1)) << c.name;
  }
}

// Eleven characters are one too many for the ten-character first name. The keys end there, so the
// screen shows the form waiting for the same answer again.
TEST(AddPerson, TooLongAnswerIsAskedAgainAtTheSamePlace) {
  Session session;
  const auto result = run_adrs(session, add({"ABCDEFGHIJK"}));
  // The screen is not cleared: the answer stays beside the cursor.
  EXPECT_ROWS(result.screen, 5, R"(
    ║       FIRST NAME: [10]      ^ABCDEFGHIJK                            ║|
)");
  EXPECT_EQ(session.file("ZEMADRS.FIL"), "");
}

TEST(AddPerson, DuplicateNameIsRefusedAndTheEntryStartsAgain) {
  Session session;
  put_book(session, {person("JOHN", "SMITH")}, {1});
  // JO is refused because the check compares the front of the stored fields: "JOHN" begins with
  // "JO" and the last names agree.
  const auto refused = run_adrs(session, add({"JO", "SMITH"}));
  EXPECT_EQ(refused.beeps, 1);
  // The boxes are empty again and the cursor is back at the first name, with the message beside
  // the last-name row.
  EXPECT_ROWS(refused.screen, 5, R"(
{g:    }{b:║       FIRST NAME: [10]      }{k:^          }{b:                             ║}|
{g:    }{b:║       LAST NAME:  [10]      }{k:          }{b:   DUPLICATE NAME IN FILE.   ║}|
)",
              form_colours);

  // After the refusal a new first name is asked for; the message stays.
  std::vector<std::string> answers = names_only("MARY", "SMITH");
  // The refused pair goes in front of a complete set of answers. No key is spent on dismissing the
  // message, so MARY is read as the next first name.
  answers.insert(answers.begin(), {"JO", "SMITH"});
  // The same session can be used again because the refused run wrote no person; JOHN is still the
  // sole record.
  const auto accepted = run_adrs(session, add(answers));
  EXPECT_BYTES(session.file("ZEMADRS.FIL"),
               person("JOHN", "SMITH").bytes() + person("MARY", "SMITH").bytes());
  EXPECT_TRUE(on_main_menu(accepted));
}

// The reverse of the refusal above: the stored "JO" padded with spaces does not begin with "JOHN",
// so both people are kept.
TEST(AddPerson, StoredShorterNameIsNoDuplicate) {
  Session session;
  put_book(session, {person("JO", "SMITH")}, {1});
  const auto result = run_adrs(session, add(names_only("JOHN", "SMITH")));
  EXPECT_EQ(result.beeps, 0);
  EXPECT_BYTES(session.file("ZEMADRS.FIL"),
               person("JO", "SMITH").bytes() + person("JOHN", "SMITH").bytes());
  EXPECT_BYTES(session.file("ZEMSORT.FIL"), index_entry(1) + index_entry(2));
}

// The stored person and the blank comment record must come through unchanged, which shows that
// neither file is touched before the entry is accepted.
TEST(AddPerson, AbandonedEntryWritesNothing) {
  const PersonFixture stored = person("ZED", "ZIMMER");
  struct Case {
    const char* name;
    Keys keys;
  };
  // The second case needs all twelve answers, since the missing last name ends the entry after the
  // sort code and not when it is typed. Ten spaces fill the first-name field exactly and abandon
  // the entry, unlike the single space accepted above.
  const Case cases[] = {
      {"empty first name", add({""})},
      {"blank last name, noticed after the sort code",
       add({"ANN", "", "", "", "", "", "", "", "", "", "", ""})},
      {"ten spaces as the first name",
       add({"          ", "ADAMS", "", "", "", "", "", "", "", "", "", ""})},
  };
  for (const Case& c : cases) {
    Session session;
    put_book(session, {stored}, {1});
    const auto result = run_adrs(session, c.keys);
    EXPECT_TRUE(on_main_menu(result)) << c.name;
    EXPECT_BYTES(session.file("ZEMADRS.FIL"), stored.bytes()) << c.name;
    EXPECT_BYTES(session.file("ZEMCOMMT.FIL"), comment_record()) << c.name;
  }
  // With the sort code still to come, the blank last name has not ended the entry yet.
  Session session;
  // Eleven answers, one fewer than the case above, leave the form waiting on row 16.
  const auto before_sort_code =
      run_adrs(session, add({"ANN", "", "", "", "", "", "", "", "", "", ""}));
  EXPECT_ROWS(before_sort_code.screen, 16, R"(
    ║       SORT CODE   [ 5]      ^                                       ║|
)");
}

TEST(AddPerson, EmptyCommentLinesAreBlankEvenAfterACardWasShown) {
  Session session;
  put_book(session, {person("ANN", "ADAMS")}, {1});
  session.put_file("ZEMCOMMT.FIL", comment_record("OLD ONE", "OLD TWO", "OLD THREE"));
  Keys keys{std::string(console::key::f1), "\r", "\r", "\r"};  // ANN on the card, then the menu
  const Keys adding = add(names_only("BOB", "BAKER"));
  // Both parts must be played in one run, because the old lines linger in the program's comment
  // buffer and a second run would start without them.
  keys.insert(keys.end(), adding.begin(), adding.end());
  run_adrs(session, keys);
  // BOB's record must be blank; if the buffer were written as the card left it, he would get ANN's
  // lines.
  EXPECT_BYTES(session.file("ZEMCOMMT.FIL"),
               comment_record("OLD ONE", "OLD TWO", "OLD THREE") + comment_record());
}

TEST(AddPerson, RecordOfADeletedPersonIsReused) {
  Session session;
  PersonFixture blank;
  // The default fixture has both names blank, which makes record 2 free, and the index skips it as
  // it would after a deletion.
  put_book(session, {person("ANN", "ADAMS"), blank, person("CY", "COLE")}, {1, 3});
  session.put_file("ZEMCOMMT.FIL",
                   comment_record("A") + comment_record("OLD B") + comment_record("C"));
  std::vector<std::string> answers = names_only("BOB", "BAKER");
  // Index 12 is the first comment line, right after the twelve fields.
  answers[12] = "NEW B";
  run_adrs(session, add(answers));
  EXPECT_BYTES(session.file("ZEMADRS.FIL"), person("ANN", "ADAMS").bytes() +
                                                person("BOB", "BAKER").bytes() +
                                                person("CY", "COLE").bytes());
  // The reused record still held OLD B, so the new lines have to replace it instead of being added
  // at the end.
  EXPECT_BYTES(session.file("ZEMCOMMT.FIL"),
               comment_record("A") + comment_record("NEW B") + comment_record("C"));
  EXPECT_BYTES(session.file("ZEMSORT.FIL"), index_entry(1) + index_entry(2) + index_entry(3));
}

TEST(AddPerson, FullBookRefusesANewPersonOnTheForm) {
  Session session;
  std::string addresses;
  // None of the 9999 records is blank, so the next one would be 10000, above max_record_number.
  for (int record = 1; record <= 9999; ++record) addresses += person("ANN", "ADAMS").bytes();
  session.put_file("ZEMADRS.FIL", addresses);
  // F2 alone brings the refusal, so it comes before a name is typed.
  const auto refused = run_adrs(session, {std::string(console::key::f2)});
  EXPECT_EQ(refused.beeps, 1);
  EXPECT_EQ(refused.row(5).substr(47, 21), "ADDRESS BOOK IS FULL.");
  EXPECT_EQ(refused.row(6).substr(47, 14), "PRESS ANY KEY.");

  const auto after_key = run_adrs(session, {std::string(console::key::f2), "X"});
  EXPECT_TRUE(on_main_menu(after_key));
  EXPECT_EQ(session.file("ZEMADRS.FIL").size(), addresses.size());
  // No comment record and no index entry appear: the refusal leads back to the menu without saving
  // or re-indexing.
  EXPECT_EQ(session.file("ZEMCOMMT.FIL"), "");
  EXPECT_EQ(session.file("ZEMSORT.FIL"), "");
}

TEST(AddPerson, DiskFullWhileSavingEndsWithTheErrorEnding) {
  Session session;
  // The hook must live until run_adrs returns. Naming the file limits the failure to the address
  // file.
  const console::ScopedFaultHook full(
      console::fail_calls(console::SystemCall::write, ENOSPC, 0, "ZEMADRS.FIL"));
  const auto result = run_adrs(session, add(names_only("ANN", "ADAMS")));
  EXPECT_NE(result.error_line.find("Disk full"), std::string::npos) << result.error_line;
  EXPECT_EQ(session.file("ZEMADRS.FIL"), "");
  // The address record is written before the comments, so its failure ends the run before a
  // comment record exists.
  EXPECT_EQ(session.file("ZEMCOMMT.FIL"), "");
}

}  // namespace
}  // namespace adrs
