// vCards as other address-book programs write them: each field taken to its place, the ADR parts
// made into two lines, phones by type, birth dates in their several forms.
#include <gtest/gtest.h>

#include "console/testing/session.h"
#include "conv/conv_testing.h"
#include "conv/formats.h"

namespace conv {
namespace {

using testing::book_of;
using testing::BookFiles;
using testing::write_file;
using testing::zemconv;

using VcardImport = console::testing::LayerFixture;

TEST_F(VcardImport, ACardOfACommonAddressBookProgramFillsEachField) {
  write_file(
      dir() / "contacts.vcf",
      "BEGIN:VCARD\r\n"
      "VERSION:3.0\r\n"
      "PRODID:-//Example Corp.//Contacts 2.4//EN\r\n"
      "N:Lindqvist;Märta;Elisabet;Dr.;\r\n"
      "FN:Dr. Märta Elisabet Lindqvist\r\n"
      "ORG:Nordic Freight AB;Logistics\r\n"
      "TITLE:Head of Planning\r\n"
      "EMAIL;TYPE=INTERNET,WORK:marta@example.com\r\n"
      "TEL;TYPE=CELL,VOICE:+46 70 123 45 67\r\n"
      "TEL;TYPE=WORK,VOICE:0317654321\r\n"
      "TEL;TYPE=HOME,VOICE:031-112233\r\n"
      "TEL;TYPE=WORK,FAX:0317654300\r\n"
      "ADR;TYPE=WORK:;;100 Main Street\\, Suite 4;Spring\r\n"
      " field;IL;62704;USA\r\n"
      "item1.URL:https://example.com/marta\r\n"
      "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQN\r\n"
      " DAsLDBkSEw8UHRofHh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/2wBDAQkJ\r\n"
      "BDAY:1960-04-23\r\n"
      "NOTE:Call after 10\\, never Fridays\r\n"
      "REV:2024-01-01T00:00:00Z\r\n"
      "END:VCARD\r\n");
  const testing::ConvRun run = zemconv({"import", "vcard", "contacts.vcf"});
  EXPECT_EQ(run.status, exit_success);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "1 added, 0 refused\n");
  const BookFiles expected = book_of({{{first_name, "M\x84rta"},
                                       {last_name, "Lindqvist"},
                                       {title, "Head of Planning"},
                                       {company, "Nordic Freight AB"},
                                       {address_1, "100 Main Street, Suite 4"},
                                       {address_2, "Springfield, IL 62704, USA"},
                                       {work_phone, "0317654321"},
                                       {home_phone, "031-112233"},
                                       {fax, "0317654300"},
                                       {birth_date, "042360"},
                                       {comment, "Call after 10, never Fridays"}}},
                                     {1});
  const BookFiles after = BookFiles::in(dir());
  EXPECT_BYTES(after.addresses, expected.addresses);
  EXPECT_BYTES(after.comments, expected.comments);
  EXPECT_BYTES(after.index, expected.index);
}

struct CardCase {
  const char* name;
  std::string properties;                       // between BEGIN:VCARD, N:X;Y and END:VCARD
  std::map<PersonField, std::string> expected;  // besides the names X and Y
  std::string problem = "";
};

TEST(VcardFields, EachPropertyFindsItsField) {
  const std::vector<CardCase> cases = {
      {"street of two lines, no place",
       "ADR:;;Line one\\nLine two;;;;\r\n",
       {{address_1, "Line one"}, {address_2, "Line two"}}},
      {"only the second street line", "ADR:;;\\nLine two;;;;\r\n", {{address_2, "Line two"}}},
      {"three street lines, no place",
       "ADR:;;a\\nb\\nc;;;;\r\n",
       {{address_1, "a"}, {address_2, "b, c"}}},
      {"box, extended and street with a place",
       "ADR:PO Box 7;Suite 4;1 Main St;Springfield;IL;62704;\r\n",
       {{address_1, "1 Main St, Suite 4, PO Box 7"}, {address_2, "Springfield, IL 62704"}}},
      {"country alone",
       "ADR:;;1 Rue Haute;;;;France\r\n",
       {{address_1, "1 Rue Haute"}, {address_2, "France"}}},
      {"the work address before the first",
       "ADR;TYPE=HOME:;;Home St;;;;\r\nADR;TYPE=work:;;Work St;;;;\r\n",
       {{address_1, "Work St"}}},
      {"other phones fill work, then home",
       "TEL;type=cell:111\r\nTEL:222\r\nTEL:333\r\n",
       {{work_phone, "111"}, {home_phone, "222"}}},
      {"other phones only where no typed number",
       "TEL;CELL:111\r\nTEL;WORK;VOICE:222\r\n",
       {{work_phone, "222"}, {home_phone, "111"}}},
      {"a fax of any kind", "TEL;TYPE=HOME;TYPE=FAX:999\r\n", {{fax, "999"}}},
      {"grouped property", "item1.TEL;TYPE=\"work,voice\":555\r\n", {{work_phone, "555"}}},
      {"escapes",
       "NOTE:a\\,b\\;c\\\\d\r\nORG:Acme\\, Inc;Sales\r\n",
       {{comment, "a,b;c\\d"}, {company, "Acme, Inc"}}},
      {"first of a repeated property", "TITLE:First\r\nTITLE:Second\r\n", {{title, "First"}}},
      {"trailing blanks dropped", "TITLE:Boss   \r\n", {{title, "Boss"}}},
      {"birthday without dashes", "BDAY:19600423\r\n", {{birth_date, "042360"}}},
      {"birthday with a time", "BDAY:1960-04-23T08:00:00Z\r\n", {{birth_date, "042360"}}},
      {"birthday without a year", "BDAY:--04-23\r\n", {{birth_date, "0423"}}},
      {"the birth date as typed wins",
       "BDAY:1960-04-23\r\nX-ZEM-BIRTH-DATE:13XX99\r\n",
       {{birth_date, "13XX99"}}},
      {"a birthday that is no date",
       "BDAY:April 23\r\n",
       {},
       "birth date \"April 23\" is not a date"},
      {"suite properties",
       "X-ZEM-SORT-CODE:AB\r\nX-ZEM-COMMENT-3:three\r\n",
       {{sort_code, "AB"}, {comment_line_3, "three"}}},
  };
  for (const CardCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Parsed parsed = people_from_vcard("BEGIN:VCARD\nN:X;Y\n" + c.properties + "END:VCARD\n");
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.people.size(), 1u);
    const Person& person = parsed.people[0];
    std::map<PersonField, std::string> expected = c.expected;
    expected[last_name] = "X";
    expected[first_name] = "Y";
    for (int field = 0; field < person_field_count; ++field) {
      EXPECT_EQ(person.values[field], expected[static_cast<PersonField>(field)])
          << person_fields[field].column;
    }
    EXPECT_EQ(person.problems,
              c.problem.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.problem});
  }
}

}  // namespace
}  // namespace conv
