// CSV files as other programs write them, imported into an empty folder: each layout's columns
// find their fields, files without a header row take their columns from --format or --columns,
// and what has no place is named; then each layout written by export csv --format is read back.
#include <gtest/gtest.h>

#include <map>

#include "console/testing/session.h"
#include "conv/book.h"
#include "conv/conv_testing.h"
#include "conv/formats.h"

namespace conv {
namespace {

using testing::write_file;
using testing::zemconv;

using Fields = std::map<PersonField, std::string>;

// The fixture supplies the folder through dir(), which is also the current directory, so the
// commands can name files without a path. The tests write in.csv there, run the command in this
// process and compare the whole book with what they expect.
class CsvLayouts : public console::testing::LayerFixture {
 protected:
  // The people of the book in index order, each as its fields that are not empty.
  static std::vector<Fields> book() {
    std::vector<Fields> people;
    for (const Person& person : read_book()) {
      Fields fields;
      for (int k = 0; k < person_field_count; ++k) {
        // Empty values are left out, so comparing two maps also checks the fields a case does not
        // list: a value that lands in a wrong field makes the maps differ.
        if (!person.values[k].empty()) fields[static_cast<PersonField>(k)] = person.values[k];
      }
      people.push_back(fields);
    }
    return people;
  }
  // Lets one test run many cases in one folder. Removing a file that does not exist is no error,
  // so it may be called before the first import as well.
  void clear_book() {
    for (const char* name : {"ZEMADRS.FIL", "ZEMSORT.FIL", "ZEMCOMMT.FIL"}) {
      std::filesystem::remove(dir() / name);
    }
  }
};

// The defaults describe an import that went in as it stood: nothing on standard error and status
// 0. A case with any note must give both the full text and exit_refused, even though its people
// are added.
struct LayoutCase {
  const char* name;
  std::vector<std::string> options;  // between "import csv" and the file
  std::string text;
  std::vector<Fields> people;
  std::string err = "";
  int status = exit_success;
};

TEST_F(CsvLayouts, EachLayoutFindsItsFields) {
  const std::vector<LayoutCase> cases = {
      {"abook's csv, no header row",
       {"--format", "abook"},
       "\"Jean Fontaine\",\"jp@example.fr,jean@example.com\",\"+33 6 12 34 56 78\","
       "\"Met at the fair\",\"JP\"\n",
       {{{first_name, "Jean"},
         {last_name, "Fontaine"},
         {comment, "Met at the fair"},
         {comment_line_1, "E-MAIL: jp@example.fr"},
         {comment_line_2, "E-MAIL: jean@example.com"},
         {comment_line_3, "HOME: +33 6 12 34 56 78"}}},
       "in.csv:1: Jean Fontaine: home phone \"+33 6 12 34 56 78\" does not fit its 10 characters; "
       "kept in comment line 3\n"
       "in.csv:1: Jean Fontaine: NICKNAME \"JP\"; no comment line is free, left out\n",
       exit_refused},
      {"abook's allcsv, its header a comment line",
       {},
       "#\"NAME\",\"EMAIL\",\"ADDRESS\",\"ADDRESS2\",\"CITY\",\"STATE\",\"ZIP\",\"COUNTRY\","
       "\"PHONE\",\"WORKPHONE\",\"FAX\",\"MOBILEPHONE\",\"NICK\",\"URL\",\"NOTES\","
       "\"ANNIVERSARY\",\"GROUPS\"\n"
       "\"Ann Lee\",\"ann@example.com\",\"1 Main St\",\"Suite 4\",\"Springfield\",\"IL\","
       "\"62704\",\"\",\"555-1234\",\"5550001\",\"5550002\",\"\",\"\",\"\",\"call first\","
       "\"1960-04-23\",\"\"\n",
       {{{first_name, "Ann"},
         {last_name, "Lee"},
         {address_1, "1 Main St, Suite 4"},
         {address_2, "Springfield, IL 62704"},
         {work_phone, "5550001"},
         {home_phone, "555-1234"},
         {fax, "5550002"},
         {birth_date, "042360"},
         {comment, "call first"},
         {comment_line_1, "E-MAIL: ann@example.com"}}}},
      {"Google Contacts",
       {},
       "Name,Given Name,Family Name,Nickname,Birthday,Notes,Group Membership,E-mail 1 - Type,"
       "E-mail 1 - Value,Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,Phone 2 - Value,"
       "Address 1 - Type,Address 1 - Street,Address 1 - City,Address 1 - Postal Code,"
       "Address 1 - Country,Organization 1 - Name,Organization 1 - Title,Website 1 - Value\n"
       "Bo Ek,Bo,Ek,,1971-02-03,,* myContacts,* Home,bo@example.se ::: bo@work.se,Mobile,"
       "070-1234567,Work Fax,08-765432,Work,Storgatan 1,Stockholm,111 22,Sweden,Ek AB,CEO,"
       "https://ek.se\n",
       {{{first_name, "Bo"},
         {last_name, "Ek"},
         {title, "CEO"},
         {company, "Ek AB"},
         {address_1, "Storgatan 1"},
         {address_2, "111 22 Stockholm, Sweden"},
         {work_phone, "0701234567"},
         {fax, "08-765432"},
         {birth_date, "020371"},
         {comment_line_1, "E-MAIL: bo@example.se"},
         {comment_line_2, "E-MAIL: bo@work.se"},
         {comment_line_3, "URL: https://ek.se"}}},
       "zemconv: in.csv: columns without a place left out: \"Group Membership\"\n"
       "in.csv:2: Bo Ek: work phone \"070-1234567\" stored as \"0701234567\"\n",
       exit_refused},
      {"Outlook",
       {},
       "First Name,Middle Name,Last Name,Title,Company,Job Title,Business Street,"
       "Business City,Business State,Business Postal Code,Business Phone,Home Phone,"
       "Business Fax,Mobile Phone,E-mail Address,Birthday,Notes\n"
       "Carl,J.,Diaz,,Acme,Buyer,9 Elm Rd,Dayton,OH,45402,937-555-0100,,,937-555-0199,"
       "carl@acme.com,7/4/1968,\"Prefers mail,\r\nnot calls\"\r\n",
       {{{first_name, "Carl"},
         {last_name, "Diaz"},
         {title, "Buyer"},
         {company, "Acme"},
         {address_1, "9 Elm Rd"},
         {address_2, "Dayton, OH 45402"},
         {work_phone, "9375550100"},
         {home_phone, "9375550199"},
         {birth_date, "070468"},
         {comment, "Prefers mail, not calls"},
         {comment_line_1, "E-MAIL: carl@acme.com"}}},
       "zemconv: in.csv: columns without a place left out: \"Middle Name\"\n"
       "in.csv:2: Carl Diaz: work phone \"937-555-0100\" stored as \"9375550100\"\n"
       "in.csv:2: Carl Diaz: home phone \"937-555-0199\" stored as \"9375550199\"\n",
       exit_refused},
      {"no header row, the columns named",
       {"--columns", "last_name,first_name,email,skip"},
       "Moe;Al;al@moe.org;x\nPoe;Ed;;\n",
       {{{first_name, "Al"}, {last_name, "Moe"}, {comment_line_1, "E-MAIL: al@moe.org"}},
        {{first_name, "Ed"}, {last_name, "Poe"}}},
       "zemconv: in.csv: columns without a place left out: \"skip\"\n",
       exit_refused},
      {"tabs, a byte order mark and our own column names",
       {},
       "\xEF\xBB\xBF"
       "First Name\tLast Name\tSort Code\nJo\tSmith\tUK\n",
       {{{first_name, "Jo"}, {last_name, "Smith"}, {sort_code, "UK"}}}},
      {"a group number too large for any group",
       {},
       "Given Name,Family Name,E-mail 99999999999 - Value\nBo,Ek,bo@example.se\n",
       {{{first_name, "Bo"}, {last_name, "Ek"}}},
       "zemconv: in.csv: columns without a place left out: \"E-mail 99999999999 - Value\"\n",
       exit_refused},
      {"abook's csv as abook writes a quote: as it stands, never doubled",
       {"--format", "abook"},
       "\"Bo Ek\",\"\",\"\",\"say \"Bob\" now\",\"\"\n"
       "\"Cy \"Sy\" Ode\",\"\",\"\",\"\"quoted\"\",\"\"\n",
       {{{first_name, "Bo"}, {last_name, "Ek"}, {comment, "say \"Bob\" now"}},
        {{first_name, "Cy \"Sy\""}, {last_name, "Ode"}, {comment, "\"quoted\""}}}},
      {"a line break inside a quoted field separates the lines of its value",
       {},
       "Given Name,Family Name,Organization 1 - Name,Address 1 - Street,Address 1 - City\r\n"
       "Cy,Ode,\"Ode\r\nand Sons\",\"12 Main Street\r\nBuilding B\",Springfield\r\n"
       "Di,Roe,,\"3 Elm Road \r\n\r\n Flat 2\",\r\n",
       {{{first_name, "Cy"},
         {last_name, "Ode"},
         {company, "Ode, and Sons"},
         {address_1, "12 Main Street, Building B"},
         {address_2, "Springfield"}},
        {{first_name, "Di"},
         {last_name, "Roe"},
         {address_1, "3 Elm Road"},
         {address_2, "Flat 2"}}}},
      {"Outlook's anniversary is not the birth date, and 0/0/00 is no date",
       {},
       "First Name,Last Name,Anniversary,Birthday,E-mail Address,E-mail 2 Address,"
       "E-mail 3 Address\r\n"
       "Dee,Fox,6/12/1990,4/23/1960,,,\r\n"
       "Eve,Gray,0/0/00,0/0/00,,,\r\n"
       "Fay,Hill,5/1/1985,0/0/00,f@a.org,f@b.org,f@c.org\r\n",
       {{{first_name, "Dee"},
         {last_name, "Fox"},
         {birth_date, "042360"},
         {comment_line_1, "ANNIVERSARY: 6/12/1990"}},
        {{first_name, "Eve"}, {last_name, "Gray"}},
        {{first_name, "Fay"},
         {last_name, "Hill"},
         {comment_line_1, "E-MAIL: f@a.org"},
         {comment_line_2, "E-MAIL: f@b.org"},
         {comment_line_3, "E-MAIL: f@c.org"}}},
       "in.csv:4: Fay Hill: ANNIVERSARY \"5/1/1985\"; no comment line is free, left out\n",
       exit_refused},
      {"Windows-1252 when asked for",
       {"--encoding", "cp1252"},
       "first_name;last_name;company\nJos\xE9;M\xFCller;Caf\xE9 \x80\n",
       {{{first_name, "José"}, {last_name, "Müller"}, {company, "Café EUR"}}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    clear_book();
    write_file(dir() / "in.csv", c.text);
    std::vector<std::string> args = {"import", "csv"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("in.csv");
    const testing::ConvRun run = zemconv(args);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(book(), c.people);
  }
}

// A person with every field and labelled lines, written in each layout and read back: the fields
// the layout has columns for come back in their places.
TEST_F(CsvLayouts, EachLayoutReadsBackWhatItWrote) {
  // Every field holds a value, so a column lost on the way shows as a missing entry. The commas in
  // the company and in the second address line make the writer quote them. The mobile number has
  // 12 digits, too many for a phone field of 10 characters even without its spaces, so it is
  // expected back in its comment line.
  const Fields everything = {{first_name, "Ann"},
                             {last_name, "Lee"},
                             {title, "Buyer"},
                             {company, "Acme, Inc"},
                             {address_1, "1 Main St"},
                             {address_2, "Springfield, IL 62704"},
                             {work_phone, "5550001"},
                             {home_phone, "5551234"},
                             {fax, "5550002"},
                             {birth_date, "042360"},
                             {comment, "call first"},
                             {sort_code, "US"},
                             {comment_line_1, "E-MAIL: ann@example.com"},
                             {comment_line_2, "MOBILE: 555 999 000 111"},
                             {comment_line_3, "URL: https://acme.example"}};
  // Builds an expectation by naming only what a layout cannot carry. A field added to `everything`
  // is then expected back from each layout that does not exclude it.
  auto without = [&](std::initializer_list<PersonField> fields) {
    Fields some = everything;
    for (PersonField field : fields) some.erase(field);
    return some;
  };
  struct RoundTrip {
    const char* layout;
    Fields back;
  };
  // abook's csv has a name, e-mail, a phone (home), notes and a nickname; abook's allcsv no title
  // or company; Google and Outlook no sort code.
  const std::vector<RoundTrip> cases = {
      {"zem", everything},
      {"abook",
       {{first_name, "Ann"},
        {last_name, "Lee"},
        {home_phone, "5551234"},
        {comment, "call first"},
        {comment_line_1, "E-MAIL: ann@example.com"}}},
      {"abook-all", without({title, company, sort_code})},
      {"google", without({sort_code})},
      {"outlook", without({sort_code})},
  };
  // Each round stores the person directly in the data files, exports, empties the folder's book
  // and imports the exported text, so the comparison covers the writer and the reader together.
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.layout);
    clear_book();
    testing::StoredPerson stored;
    // A stored person holds code page 437 bytes. The values can be copied as they are because they
    // are all ASCII, which has the same bytes in UTF-8; an accented letter here would need
    // converting first.
    for (const auto& [field, value] : everything) stored[field] = value;
    // The person is stored at record 1 and the index lists record 1. The entry is needed because
    // the book is read in the order of its index.
    testing::book_of({stored}, {1}).put(dir());
    const testing::ConvRun exported = zemconv({"export", "csv", "--format", c.layout});
    // Stops the test at a failed export, since importing its output would only add misleading
    // failures.
    ASSERT_EQ(exported.status, exit_success) << exported.err;
    // The import must start from an empty book: with Ann Lee still in it, the same name would be
    // refused as already there.
    clear_book();
    write_file(dir() / "in.csv", exported.out);
    std::vector<std::string> args = {"import", "csv"};
    // This layout has no header row to be recognised by, so the import has to be told. The other
    // layouts must be found from their header alone.
    if (std::string(c.layout) == "abook") args.insert(args.end(), {"--format", "abook"});
    args.push_back("in.csv");
    const testing::ConvRun imported = zemconv(args);
    // No message at all is allowed: what a layout cannot carry is already gone from the exported
    // file, so the import has nothing to cut, move or leave out. The exported text is shown when
    // the check fails.
    EXPECT_EQ(imported.err, "") << exported.out;
    EXPECT_EQ(book(), std::vector<Fields>{c.back}) << exported.out;
  }
}

// abook's csv and allcsv as abook writes them (every field quoted, a quote inside as it stands, LF
// at the end) come back byte for byte from an import and an export; a line break, which abook's
// lines cannot hold, and a quote before a comma, where abook would end the field, are written so
// that abook reads the same.
TEST_F(CsvLayouts, AbooksLayoutsComeBackByteForByte) {
  struct Case {
    const char* layout;
    std::string file;
  };
  const Case cases[] = {
      {"abook",
       "\"Bo Ek\",\"bo@ek.se,bo@work.se\",\"555 1234\",\"say \"Bob\" now\",\"BE\"\n"
       "\"Cy \"Sy\" Ode\",\"\",\"\",\"\"quoted\"\",\"\"\n"},
      {"abook-all",
       "#\"NAME\",\"EMAIL\",\"ADDRESS\",\"ADDRESS2\",\"CITY\",\"STATE\",\"ZIP\",\"COUNTRY\","
       "\"PHONE\",\"WORKPHONE\",\"FAX\",\"MOBILEPHONE\",\"NICK\",\"URL\",\"NOTES\","
       "\"ANNIVERSARY\",\"GROUPS\"\n"
       "\"Bo Ek\",\"bo@ek.se\",\"1 \"Old\" Mill\",\"\",\"Springfield\",\"IL\",\"62704\",\"\","
       "\"555 1234\",\"\",\"\",\"\",\"BE\",\"\",\"say \"Bob\" now\",\"1960-04-23\",\"\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    clear_book();
    write_file(dir() / "in.csv", c.file);
    const testing::ConvRun imported = zemconv({"import", "csv", "--format", c.layout, "in.csv"});
    EXPECT_EQ(imported.err, "");
    const testing::ConvRun exported = zemconv({"export", "csv", "--format", c.layout});
    EXPECT_EQ(exported.out, c.file);
  }
  struct Written {
    testing::StoredPerson person;
    std::string line;
  };
  const std::vector<Written> written = {
      {{{first_name, "AL"}, {last_name, "LEE"}, {comment, "say \"Bob\", then"}},
       "\"AL LEE\",\"\",\"\",\"say 'Bob', then\",\"\"\n"},
      {{{first_name, "AL"}, {last_name, "LEE"}, {comment, "first"}, {comment_line_1, "second"}},
       "\"AL LEE\",\"\",\"\",\"first, second\",\"\"\n"},
  };
  for (const Written& w : written) {
    SCOPED_TRACE(w.line);
    clear_book();
    testing::book_of({w.person}, {1}).put(dir());
    EXPECT_EQ(zemconv({"export", "csv", "--format", "abook"}).out, w.line);
  }
}

}  // namespace
}  // namespace conv
