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

// Values of each field as the book may hold them, plain and awkward: empty, with the characters
// that vCard escapes, a blank in front, a number as a tel URI, places that read back and one that
// does not, labelled comment lines of each kind, code page 437 glyphs.
const std::vector<std::string> sample_values[person_field_count] = {
    {"", "Ann", " Ann", "A,B;C\\", "Zoë", "\u263Aok"},
    {"", "Lee", "O'Hara", "L;1,2\\n", "Grün", " Lee"},
    {"", "Dr.", "VP, Sales"},
    {"", "ACME", "A;B Co.", "Café Ünter"},
    {"", "1 Main St", "PO Box 7; Gate", "Straße 1"},
    {"", "Springfield, IL 62704", "12345 Town", "A , ST 12345", "2nd floor", "90210  Hills",
     "Köln, NW 50667", "Town\u00A0, ST 12345", "\u2554\u2550\u2557 \u00B1"},
    {"", "555-1234", "tel:5551", "TEL:+1 555", "(555) 12"},
    {"", "555-9876", "tel:5552"},
    {"", "555-0000", "Tel:1"},
    {"", "042360", "000000", "1299xx", "022961"},
    {"", "met at the fair", "a, b; c\\d", " indented", "Grüße"},
    {"", "AB", "x;y"},
    {"", "E-MAIL: ann@example.com", "E-MAIL:  spaced@example.com", "MOBILE: 0170 1", "NOTE: more",
     "URL: https://example.com", "NICKNAME: Annie", "free text", "WORK: 555", "E-MAIL: ü@x.de",
     "E-MAIL: \u00A0nbsp@x.de"},
    {"", "E-MAIL: lee@example.com", "HOME: 555 2", "FAX: 555 3", "NOTE: and more", "other text",
     "NICKNAME: Lee"},
    {"", "E-MAIL: third@example.com", "PHONE: 9", "URL: x", "last words", "NOTE: end"},
};

TEST(VcardFields, EachPersonsCardIsThePlainestFormThatReadsBackAsThePerson) {
  std::uint32_t seed = 1;  // the same people on every run
  const auto next = [&seed](std::size_t count) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % count;
  };
  for (int round = 0; round < 4000; ++round) {
    Person person;
    for (int k = 0; k < person_field_count; ++k) {
      // Most people leave most fields as the first sample or the second.
      const std::vector<std::string>& values = sample_values[k];
      person.values[k] = values[next(3) == 0 ? next(values.size()) : next(2)];
    }
    ASSERT_EQ(people_as_vcard({person}), vcard_read_back(person))
        << ::testing::PrintToString(person.values);
  }
}

// Fixture for the tests that run the whole converter. Each writes a vCard into dir(), runs zemconv
// on it by bare file name, checks the exit status and the messages, and then compares the three
// files of the book byte for byte through expect_book.
class VcardImport : public console::testing::LayerFixture {
 protected:
  // The book in the folder holds these people at records 1, 2, ..., indexed in that order.
  void expect_book(const std::vector<testing::StoredPerson>& people) {
    // Record numbers count from 1, so for a single person the index is just {1}.
    std::vector<std::int64_t> index;
    for (std::size_t k = 1; k <= people.size(); ++k) index.push_back(static_cast<std::int64_t>(k));
    // The expected files are built from the listed fields alone. A field that the import fills but
    // the test does not list therefore shows up as a difference too, as does a comment or index
    // entry in the wrong place.
    const BookFiles expected = book_of(people, index);
    const BookFiles after = BookFiles::in(dir());
    EXPECT_BYTES(after.addresses, expected.addresses);
    EXPECT_BYTES(after.comments, expected.comments);
    EXPECT_BYTES(after.index, expected.index);
  }
};

// Work and home each have a typed number here, so the mobile number is not offered to either and
// goes to a comment line. The middle name, the "Dr." and the second part of ORG are dropped
// without a message, as are PRODID and REV.
TEST_F(VcardImport, ACardOfACommonAddressBookProgramFillsEachField) {
  // The fold inside the ADR tests unfolding: the CRLF and the one space after it both go, so
  // "Spring" and "field" join to "Springfield". The escaped comma in the street stays part of the
  // street and does not end up as a separator.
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
  // A skipped photo is enough for exit_refused, even though the person is stored and the count
  // line says 0 refused. The status thus reports anything left out, not only refused people.
  EXPECT_EQ(run.status, exit_refused);
  EXPECT_EQ(run.err, "zemconv: contacts.vcf: photos and other binary values skipped: 1\n");
  EXPECT_EQ(run.out, "1 added, 0 refused\n");
  // The card is UTF-8, but the book stores one byte per character, so ä is expected as 0x84. The
  // birth date turns from 1960-04-23 into month, day and two-digit year, 042360. The comment lines
  // are filled in the order e-mail, mobile number, URL, each with its label.
  expect_book({{{first_name, "M\x84rta"},
                {last_name, "Lindqvist"},
                {title, "Head of Planning"},
                {company, "Nordic Freight AB"},
                {address_1, "100 Main Street, Suite 4"},
                {address_2, "Springfield, IL 62704, USA"},
                {work_phone, "0317654321"},
                {home_phone, "031-112233"},
                {fax, "0317654300"},
                {birth_date, "042360"},
                {comment, "Call after 10, never Fridays"},
                {comment_line_1, "E-MAIL: marta@example.com"},
                {comment_line_2, "MOBILE: +46 70 123 45 67"},
                {comment_line_3, "URL: https://example.com/marta"}}});
}

// Covers what version 2.1 does differently: bare types such as TEL;CELL, quoted-printable values
// that continue after a trailing "=", and base64 data closed by an empty line. The soft break in
// the ADR falls inside the postal code, so "1" and "0115" must join without a blank to 10115.
TEST_F(VcardImport, APhonesVcard21WithQuotedPrintable) {
  write_file(
      dir() / "phone.vcf",
      "BEGIN:VCARD\r\n"
      "VERSION:2.1\r\n"
      "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:K=C3=B6hn;J=C3=B6rg;;;\r\n"
      "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=B6rg K=C3=B6hn\r\n"
      "TEL;CELL;PREF:+49 171 2345678\r\n"
      "TEL;HOME:030 1234567\r\n"
      "TEL;CELL:0172 9999\r\n"
      "EMAIL;INTERNET:joerg@example.de\r\n"
      "ADR;HOME;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:;;Hauptstra=DFe 5;Berlin;;1=\r\n"
      "0115;Deutschland\r\n"
      "NOTE;ENCODING=QUOTED-PRINTABLE:Kennt uns vom Verein, ruft meist abends an, =\r\n"
      "spricht auch Englisch und Franz=C3=B6sisch; Geburtstag im Mai\r\n"
      "X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;J;1;;;;;;;;;;;;;\r\n"
      "PHOTO;ENCODING=BASE64;JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD\r\n"
      " DAsLDBkSEw8UHRofHh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL\r\n"
      "\r\n"
      "END:VCARD\r\n");
  const testing::ConvRun run = zemconv({"import", "vcard", "phone.vcf"});
  EXPECT_EQ(run.status, exit_refused);
  // Messages about the file come first, then those about the card. "030 1234567" has 11 characters
  // and fits the 10 of its field once the blank is removed. "+49 171 2345678" still has 13 without
  // its blanks, so it is kept, as written, in a comment line. The note breaks at a word: "Kennt
  // uns vom Verein, ruft" has 26 characters and "meist" would make 32, over the 30 of the field,
  // while all three comment lines are already taken.
  EXPECT_EQ(run.err,
            "zemconv: phone.vcf: photos and other binary values skipped: 1\n"
            "zemconv: phone.vcf: X- properties of other programs ignored: 1\n"
            "phone.vcf:1: Jörg Köhn: home phone \"030 1234567\" stored as \"0301234567\"\n"
            "phone.vcf:1: Jörg Köhn: work phone \"+49 171 2345678\" does not fit its 10 "
            "characters; kept in comment line 2\n"
            "phone.vcf:1: Jörg Köhn: note cut (\"meist abends an, spricht auch Englisch und "
            "Französisch; Geburtstag im Mai\" left out)\n");
  // The work phone stays empty: the second mobile number, though its 9 characters would fit, is
  // not tried there after the first one failed. The literal with 0xE1 is split because the "e"
  // after it is a hex digit and would otherwise be read as part of the escape.
  expect_book({{{first_name, "J\x94rg"},
                {last_name, "K\x94hn"},
                {address_1,
                 "Hauptstra\xE1"
                 "e 5"},
                {address_2, "10115 Berlin, Deutschland"},
                {home_phone, "0301234567"},
                {comment, "Kennt uns vom Verein, ruft"},
                {comment_line_1, "E-MAIL: joerg@example.de"},
                {comment_line_2, "MOBILE: +49 171 2345678"},
                {comment_line_3, "MOBILE: 0172 9999"}}});
}

// Version 4.0 writes numbers as tel: URIs, may quote a list of types and gives the preference as
// PREF=1. KIND and the LABEL of the address leave no trace and cause no message.
TEST_F(VcardImport, AVcard40WithTelUris) {
  write_file(dir() / "v4.vcf",
             "BEGIN:VCARD\r\n"
             "VERSION:4.0\r\n"
             "KIND:individual\r\n"
             "FN:Sven Berg\r\n"
             "N:Berg;Sven;;;\r\n"
             "TEL;VALUE=uri;TYPE=\"voice,work\";PREF=1:tel:+46-8-123-456\r\n"
             "TEL;VALUE=uri;TYPE=cell:tel:+46701234567\r\n"
             "EMAIL;TYPE=work:sven@berg.se\r\n"
             "ADR;TYPE=work;LABEL=\"Box 12, Lund\":;;Box 12;Lund;;22100;Sweden\r\n"
             "BDAY:--0412\r\n"
             "END:VCARD\r\n");
  const testing::ConvRun run = zemconv({"import", "vcard", "v4.vcf"});
  EXPECT_EQ(run.status, exit_refused);
  // Without its hyphens "+46-8-123-456" has exactly 10 characters and is stored. "+46701234567"
  // has 12 and nothing to remove; as the work phone is taken it is tried as the home phone, then
  // kept in the next comment line after the e-mail.
  EXPECT_EQ(run.err,
            "v4.vcf:1: Sven Berg: work phone \"+46-8-123-456\" stored as \"+468123456\"\n"
            "v4.vcf:1: Sven Berg: home phone \"+46701234567\" does not fit its 10 characters; "
            "kept in comment line 2\n");
  // A birth date without a year is stored as month and day only, 0412. The region is empty, so the
  // postal code stands before the town.
  expect_book({{{first_name, "Sven"},
                {last_name, "Berg"},
                {address_1, "Box 12"},
                {address_2, "22100 Lund, Sweden"},
                {work_phone, "+468123456"},
                {birth_date, "0412"},
                {comment_line_1, "E-MAIL: sven@berg.se"},
                {comment_line_2, "MOBILE: +46701234567"}}});
}

// The e-mail address and the mobile number of a phone's card come out as EMAIL and TEL for every
// reader, and back into the same comment lines for ours.
TEST_F(VcardImport, AnImportedEmailAndMobileNumberAreExportedAsTheirProperties) {
  write_file(dir() / "phone.vcf",
             "BEGIN:VCARD\r\n"
             "VERSION:3.0\r\n"
             "N:Smith;John;;;\r\n"
             "EMAIL:john@example.com\r\n"
             "TEL;TYPE=CELL:+1 555 010 2030\r\n"
             "END:VCARD\r\n");
  ASSERT_EQ(zemconv({"import", "vcard", "phone.vcf"}).status, exit_refused);
  const BookFiles book = BookFiles::in(dir());
  expect_book({{{first_name, "John"},
                {last_name, "Smith"},
                {comment_line_1, "E-MAIL: john@example.com"},
                {comment_line_2, "MOBILE: +1 555 010 2030"}}});

  const testing::ConvRun exported = zemconv({"export", "vcard"});
  EXPECT_EQ(exported.out,
            "BEGIN:VCARD\r\n"
            "VERSION:3.0\r\n"
            "N:Smith;John;;;\r\n"
            "FN:John Smith\r\n"
            "TEL;TYPE=CELL;X-ZEM-LINE=2:+1 555 010 2030\r\n"
            "EMAIL;TYPE=INTERNET;X-ZEM-LINE=1:john@example.com\r\n"
            "END:VCARD\r\n");
  std::filesystem::create_directory(dir() / "copy");
  write_file(dir() / "copy" / "book.vcf", exported.out);
  std::filesystem::current_path(dir() / "copy");
  const testing::ConvRun imported = zemconv({"import", "vcard", "book.vcf"});
  std::filesystem::current_path(dir());
  EXPECT_EQ(imported.status, exit_success) << imported.err;
  const BookFiles copy = BookFiles::in(dir() / "copy");
  EXPECT_BYTES(copy.addresses, book.addresses);
  EXPECT_BYTES(copy.comments, book.comments);
  EXPECT_BYTES(copy.index, book.index);
}

// A group's card names its members, whose cards follow; a shop's card has a company and no name;
// a phone writes the number as the name of a contact that has none.
TEST_F(VcardImport, GroupsAreLeftOutAndCompanyCardsAreNamedAfterTheCompany) {
  write_file(dir() / "mixed.vcf",
             "BEGIN:VCARD\r\n"
             "VERSION:4.0\r\n"
             "KIND:group\r\n"
             "FN:Book Club\r\n"
             "MEMBER:urn:uuid:03a0e51f-d1aa-4385-8a53-e29025acd8af\r\n"
             "END:VCARD\r\n"
             "BEGIN:VCARD\r\n"
             "VERSION:3.0\r\n"
             "N:Family\r\n"
             "FN:Family\r\n"
             "X-ADDRESSBOOKSERVER-KIND:group\r\n"
             "X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:b8767877-b4a1-4c70-9acc-505d3819e519\r\n"
             "END:VCARD\r\n"
             "BEGIN:VCARD\r\n"
             "VERSION:4.0\r\n"
             "KIND:org\r\n"
             "FN:ACME\r\n"
             "EMAIL:info@acme.example\r\n"
             "END:VCARD\r\n"
             "BEGIN:VCARD\r\n"
             "VERSION:3.0\r\n"
             "N:;;;;\r\n"
             "FN:Corner Bakery & Café\r\n"
             "ORG:Corner Bakery & Café;\r\n"
             "TEL;TYPE=WORK:555-0142\r\n"
             "X-ABShowAs:COMPANY\r\n"
             "END:VCARD\r\n"
             "BEGIN:VCARD\r\n"
             "VERSION:4.0\r\n"
             "FN:Ann Lee\r\n"
             "ORG:Acme\r\n"
             "END:VCARD\r\n"
             "BEGIN:VCARD\r\n"
             "VERSION:3.0\r\n"
             "FN:+1 555-0100\r\n"
             "TEL;TYPE=CELL:+1 555 0100\r\n"
             "END:VCARD\r\n"
             "BEGIN:VCARD\r\n"
             "VERSION:3.0\r\n"
             "N:;;;;\r\n"
             "END:VCARD\r\n");
  const testing::ConvRun run = zemconv({"import", "vcard", "mixed.vcf"});
  EXPECT_EQ(run.status, exit_refused);
  EXPECT_EQ(run.out, "3 added, 4 refused\n");
  EXPECT_EQ(run.err,
            "zemconv: mixed.vcf: X- properties of other programs ignored: 1\n"
            "mixed.vcf:1: Book Club: refused: a contact group (its members are cards of their own "
            "in the file)\n"
            "mixed.vcf:7: Family: refused: a contact group (its members are cards of their own in "
            "the file)\n"
            "mixed.vcf:20: Corner Bak: last name cut to 10 characters (\"ery & Café\" left out)\n"
            "mixed.vcf:33: (no name): refused: neither a name nor a company\n"
            "mixed.vcf:38: (no name): refused: neither a name nor a company\n");
  expect_book(
      {{{last_name, "ACME"}, {company, "ACME"}, {comment_line_1, "E-MAIL: info@acme.example"}},
       {{last_name, "Corner Bak"}, {company, "Corner Bakery & Caf\x82"}, {work_phone, "555-0142"}},
       {{first_name, "Ann"}, {last_name, "Lee"}, {company, "Acme"}}});
}

// The entry form refuses a name that a stored name begins with; the refusal says whose it is.
TEST_F(VcardImport, ADuplicateNameIsRefusedWithThePersonWhoHoldsIt) {
  put_file("ZEMADRS.FIL", testing::address_record({{first_name, "Jane"}, {last_name, "Doe"}}));
  put_file("ZEMCOMMT.FIL", "");
  put_file("ZEMSORT.FIL", desk::testing::index_entry(1));
  write_file(dir() / "short.vcf",
             "BEGIN:VCARD\r\n"
             "VERSION:3.0\r\n"
             "N:Do;Ja;;;\r\n"
             "FN:Ja Do\r\n"
             "END:VCARD\r\n");
  const testing::ConvRun run = zemconv({"import", "vcard", "short.vcf"});
  EXPECT_EQ(run.status, exit_refused);
  EXPECT_EQ(run.out, "0 added, 1 refused\n");
  EXPECT_EQ(run.err,
            "short.vcf:1: Ja Do: refused: duplicate name in file, already held by Jane Doe\n");
}

// One row of the table below: the properties of a card and the exact person and notes they must
// give.
struct CardCase {
  const char* name;
  std::string properties;                       // between BEGIN:VCARD, N:X;Y and END:VCARD
  std::map<PersonField, std::string> expected;  // besides the names X and Y
  // Compared even when left at the default, so a row without notes states that nothing was cut,
  // changed or left out.
  std::vector<std::string> notes = {};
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
      {"a place without a region",
       "ADR:;;12 rue de la Paix;Paris;;75002;France\r\n",
       {{address_1, "12 rue de la Paix"}, {address_2, "75002 Paris, France"}}},
      {"country alone",
       "ADR:;;1 Rue Haute;;;;France\r\n",
       {{address_1, "1 Rue Haute"}, {address_2, "France"}}},
      {"the work address before the first",
       "ADR;TYPE=HOME:;;Home St;;;;\r\nADR;TYPE=work:;;Work St;;;;\r\n",
       {{address_1, "Work St"}}},
      {"other phones fill work, then home, then a comment line",
       "TEL;type=cell:111\r\nTEL:222\r\nTEL:333\r\n",
       {{work_phone, "111"}, {home_phone, "222"}, {comment_line_1, "PHONE: 333"}}},
      {"other phones only where no typed number",
       "TEL;CELL:111\r\nTEL;WORK;VOICE:222\r\n",
       {{work_phone, "222"}, {home_phone, "111"}}},
      {"the preferred number first",
       "TEL;TYPE=HOME:111\r\nTEL;TYPE=HOME,PREF:222\r\n",
       {{home_phone, "222"}, {comment_line_1, "HOME: 111"}}},
      {"a fax of any kind", "TEL;TYPE=HOME;TYPE=FAX:999\r\n", {{fax, "999"}}},
      {"grouped property", "item1.TEL;TYPE=\"work,voice\":555\r\n", {{work_phone, "555"}}},
      {"a tel URI with parameters",
       "TEL;VALUE=uri;TYPE=home:tel:555-123-4567;ext=12\r\n",
       {{home_phone, "5551234567"}},
       {"home phone \"555-123-4567\" stored as \"5551234567\""}},
      {"a number with dots",
       "TEL;TYPE=home:555.123.4567\r\n",
       {{home_phone, "5551234567"}},
       {"home phone \"555.123.4567\" stored as \"5551234567\""}},
      {"a number too long for its field",
       "TEL;VALUE=uri;TYPE=work:tel:+46-8-123-4567\r\n",
       {{comment_line_1, "WORK: +46-8-123-4567"}},
       {"work phone \"+46-8-123-4567\" does not fit its 10 characters; kept in comment line 1"}},
      {"what has no field, in its order",
       "URL:http://x.se\r\nNICKNAME:Bo\r\nEMAIL;PREF:b@x.se\r\nEMAIL;TYPE=PREF:a@x.se\r\n",
       {{comment_line_1, "E-MAIL: a@x.se"},
        {comment_line_2, "E-MAIL: b@x.se"},
        {comment_line_3, "URL: http://x.se"}},
       {"NICKNAME \"Bo\"; no comment line is free, left out"}},
      {"a long note goes on in the comment lines",
       "NOTE:" + std::string(25, 'a') + " " + std::string(50, 'b') + " " + std::string(10, 'c') +
           "\r\nX-ZEM-COMMENT-2:kept\r\n",
       {{comment, std::string(25, 'a')},
        {comment_line_1, "NOTE: " + std::string(50, 'b')},
        {comment_line_2, "kept"},
        {comment_line_3, "NOTE: " + std::string(10, 'c')}}},
      {"a note longer than all lines",
       "NOTE:" + std::string(30, 'a') + std::string(200, 'b') + "\r\n",
       {{comment, std::string(30, 'a')},
        {comment_line_1, "NOTE: " + std::string(54, 'b')},
        {comment_line_2, "NOTE: " + std::string(54, 'b')},
        {comment_line_3, "NOTE: " + std::string(54, 'b')}},
       {"note cut (\"" + std::string(38, 'b') + "\" left out)"}},
      {"values cut to their fields",
       "TITLE:" + std::string(22, 't') + "\r\nORG:Ä" + std::string(20, 'o') + "\r\n",
       {{title, std::string(20, 't')}, {company, "Ä" + std::string(19, 'o')}},
       {"title cut to 20 characters (\"tt\" left out)",
        "company cut to 20 characters (\"o\" left out)"}},
      {"a value cut in its code page 437 form",
       "TITLE:" + std::string(18, 't') + "\xE2\x80\xA6\r\n",
       {{title, std::string(18, 't') + ".."}},
       {"title cut to 20 characters (\".\" left out)"}},
      {"quoted-printable without a character set",
       "ORG;ENCODING=QUOTED-PRINTABLE:K=F6hn =\r\n& S=F6hne\r\n",
       {{company, "Köhn & Söhne"}}},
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
       {"birth date \"April 23\" is not a date; left out"}},
      {"a 2.1 base64 value on lines of its own",
       "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ\r\nSkZJRgAB\r\nAQAAAQAB\r\n\r\nTITLE:Boss\r\n",
       {{title, "Boss"}}},
      {"line breaks of a note",
       "NOTE:one\\ntwo\\Nthree\ttab\r\n",
       {{comment, "one two three tab"}}},
      {"suite properties",
       "X-ZEM-SORT-CODE:AB\r\nX-ZEM-COMMENT-3:three\r\n",
       {{sort_code, "AB"}, {comment_line_3, "three"}}},
      {"values that name their comment lines",
       "TEL;TYPE=CELL;X-ZEM-LINE=3:+1 555 010 2030\r\nEMAIL;X-ZEM-LINE=2:a@b.c\r\n"
       "URL;X-ZEM-LINE=1:http://x.se\r\nTEL;TYPE=VOICE;X-ZEM-LINE=1:111\r\n",
       {{comment_line_1, "URL: http://x.se"},
        {comment_line_2, "E-MAIL: a@b.c"},
        {comment_line_3, "MOBILE: +1 555 010 2030"},
        {work_phone, "111"}}},
      {"a note that names the lines it goes on in",
       "NOTE;X-ZEM-LINE=3,1;X-ZEM-LENGTHS=5,3,2:short one  x\r\n",
       {{comment, "short"}, {comment_line_1, "NOTE:  x"}, {comment_line_3, "NOTE: one"}}},
      {"note lengths that do not add up",
       "NOTE;X-ZEM-LINE=2;X-ZEM-LENGTHS=5,9:short note\r\n",
       {{comment, "short note"}}},
      {"a line named twice by a note",
       "NOTE;X-ZEM-LINE=2,2;X-ZEM-LENGTHS=1,1,1:a b c\r\n",
       {{comment, "a b c"}}},
      {"a line folded inside a character", "NOTE:Gr\xC3\r\n \xBCn\r\n", {{comment, "Gr\xC3\xBCn"}}},
      {"a named line already taken, a line that is none",
       "X-ZEM-COMMENT-1:kept\r\nEMAIL;X-ZEM-LINE=1:a@b.c\r\nURL;X-ZEM-LINE=4:http://x\r\n",
       {{comment_line_1, "kept"},
        {comment_line_2, "E-MAIL: a@b.c"},
        {comment_line_3, "URL: http://x"}}},
  };
  for (const CardCase& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::PlacedFile file = testing::placed_from([&](const ContactSink& sink) {
      return read_vcards("BEGIN:VCARD\nN:X;Y\n" + c.properties + "END:VCARD\n", sink);
    });
    ASSERT_EQ(file.result.error, "");
    ASSERT_EQ(file.people.size(), 1u);
    const Person& person = file.people[0].person;
    std::map<PersonField, std::string> expected = c.expected;
    expected[last_name] = "X";
    expected[first_name] = "Y";
    for (int field = 0; field < person_field_count; ++field) {
      EXPECT_EQ(person.values[field], expected[static_cast<PersonField>(field)])
          << person_fields[field].column;
    }
    EXPECT_EQ(file.people[0].notes, c.notes);
  }
}

// Properties that no person can keep are counted over the whole file instead of being noted for
// each card.
TEST(VcardFields, WhatNoPersonKeepsIsToldOnceForTheFile) {
  // Each card has two foreign X- properties and one binary KEY, so two cards give 4 and 2. KEY
  // counts as a binary value, not as a property without a place, and UID is passed over silently.
  const std::string card =
      "BEGIN:VCARD\nN:X;Y\nX-ABUID:1\nX-PHONETIC:x\nCATEGORIES:a,b\nROLE:Boss\nUID:7\n"
      "KEY;ENCODING=b:AAAA\nEND:VCARD\n";
  const testing::PlacedFile file =
      testing::placed_from([&](const ContactSink& sink) { return read_vcards(card + card, sink); });
  EXPECT_EQ(file.result.error, "");
  // Comparing the whole vector also fixes the order of the notes and that there are no others.
  EXPECT_EQ(
      file.result.notes,
      (std::vector<std::string>{"photos and other binary values skipped: 2",
                                "X- properties of other programs ignored: 4",
                                "properties without a place left out: CATEGORIES (2), ROLE (2)"}));
}

}  // namespace
}  // namespace conv
