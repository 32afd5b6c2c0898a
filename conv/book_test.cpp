// The address book through zemconv: export then import gives the same files, imports refuse what
// the entry form refuses and report it, and a file that cannot be read or a book in use changes
// nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>

#include "adrs/files.h"
#include "console/record_file.h"
#include "console/testing/session.h"
#include "conv/conv_testing.h"

namespace conv {
namespace {

using testing::address_record;
using testing::book_of;
using testing::BookFiles;
using testing::read_file;
using testing::StoredPerson;
using testing::write_file;
using testing::zemconv;

class BookTest : public console::testing::LayerFixture {
 protected:
  // Runs zemconv in a subdirectory of the fixture's directory.
  testing::ConvRun zemconv_in(const std::string& subdir, const std::vector<std::string>& args) {
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::create_directories(dir() / subdir);
    std::filesystem::current_path(dir() / subdir);
    testing::ConvRun run = zemconv(args);
    std::filesystem::current_path(old);
    return run;
  }
};

// A book as adding these people in name order makes it: records in index order, no free record.
// Code page 437 text (é is 0x82, É 0x90), commas, quotes, semicolons, backslashes, leading blanks,
// full-width fields and birth dates that are and are not calendar dates.
std::vector<StoredPerson> odd_people() {
  return {
      {{last_name, "ACME"},
       {company, "Smith, \"Jones\" & Co"},
       {address_1, "P.O. Box 12; Dock 4\\B"},
       {work_phone, "5551234567"},
       {sort_code, "SUP"},
       {comment_line_2, "only the second line"}},
      {{first_name, "Andr\x82"},
       {last_name, "BRETON"},
       {title, "Directeur g\x82n\x82ral"},
       {address_1, "12 rue de la Paix"},
       {address_2, "75002 Paris"},
       {birth_date, "042360"},
       {comment, "Caf\x82 au lait, no sugar"},
       {sort_code, "EU"},
       {comment_line_1, "Met at the fair, booth \"12\""},
       {comment_line_3, "arrow \x10 box \xC9\xCD\xBB \x90t\x82 \xFF"}},
      {{first_name, "JO"},
       {last_name, "SMITH"},
       {address_1, "Flat 4, \"The Old Mill\"; Mill Lane,"},
       {address_2, "  Upper Slaughter GL54 2XX, England"},
       {home_phone, "555-1234"},
       {fax, "555-9999"},
       {birth_date, "13XX99"},
       {comment, "123456789012345678901234567890"},
       {sort_code, "ABCDE"},
       {comment_line_1, std::string(60, 'x')},
       {comment_line_2, "a, b; c \\ d"}},
      {{first_name, "JOHN"},
       {last_name, "SMITH"},
       {address_2, "second line only"},
       {birth_date, "022900"},
       {sort_code, " A"},
       {comment_line_3, "last"}},
      {{first_name, "ABCDEFGHIJ"},
       {last_name, "ZIMMER"},
       {title, "12345678901234567890"},
       {work_phone, "(555)12345"},
       {birth_date, "022996"}},
  };
}

TEST_F(BookTest, ExportThenImportIntoAnEmptyFolderGivesTheSameFiles) {
  const BookFiles book = book_of(odd_people(), {1, 2, 3, 4, 5});
  book.put(dir());
  for (const std::string format : {"vcard", "csv"}) {
    SCOPED_TRACE(format);
    const testing::ConvRun exported = zemconv({"export", format});
    ASSERT_EQ(exported.status, exit_success) << exported.err;
    const std::filesystem::path file = dir() / format / "book.txt";
    std::filesystem::create_directories(dir() / format);
    write_file(file, exported.out);

    const testing::ConvRun imported = zemconv_in(format, {"import", format, "book.txt"});
    EXPECT_EQ(imported.status, exit_success);
    EXPECT_EQ(imported.err, "");
    EXPECT_EQ(imported.out, "5 added, 0 refused\n");
    const BookFiles copy = BookFiles::in(dir() / format);
    EXPECT_BYTES(copy.addresses, book.addresses);
    EXPECT_BYTES(copy.comments, book.comments);
    EXPECT_BYTES(copy.index, book.index);
  }
}

// Record 1 SMITH, record 2 a person with a blank last name (not indexed), record 3 BRETON.
BookFiles small_book() {
  return book_of({{{first_name, "JO"},
                   {last_name, "SMITH"},
                   {title, "Owner"},
                   {company, "Smith; Sons, Ltd"},
                   {address_1, "1 High Street"},
                   {address_2, "Little Hampton BN17 5XX"},
                   {work_phone, "5551234567"},
                   {home_phone, "555-1234"},
                   {fax, "555-9999"},
                   {birth_date, "13XX99"},
                   {comment, "call before 10"},
                   {sort_code, "UK"},
                   {comment_line_2, "second comment line"}},
                  {{first_name, "NOBODY"}},
                  {{first_name, "Andr\x82"},
                   {last_name, "BRETON"},
                   {address_1, "12 rue de la Paix, escalier B, 3\x8Ame"},
                   {address_2, "75002 Paris"},
                   {birth_date, "042360"}}},
                 {3, 1});
}

TEST_F(BookTest, ExportsFollowTheIndexAndLeaveOutWhomItDoesNotList) {
  small_book().put(dir());
  const testing::ConvRun vcard = zemconv({"export", "vcard"});
  EXPECT_EQ(vcard.status, exit_success);
  EXPECT_EQ(vcard.out,
            "BEGIN:VCARD\r\n"
            "VERSION:3.0\r\n"
            "N:BRETON;André;;;\r\n"
            "FN:André BRETON\r\n"
            "ADR:;;12 rue de la Paix\\, escalier B\\, 3ème\\n75002 Paris;;;;\r\n"
            "BDAY:1960-04-23\r\n"
            "END:VCARD\r\n"
            "BEGIN:VCARD\r\n"
            "VERSION:3.0\r\n"
            "N:SMITH;JO;;;\r\n"
            "FN:JO SMITH\r\n"
            "ORG:Smith\\; Sons\\, Ltd\r\n"
            "TITLE:Owner\r\n"
            "ADR:;;1 High Street\\nLittle Hampton BN17 5XX;;;;\r\n"
            "TEL;TYPE=WORK:5551234567\r\n"
            "TEL;TYPE=HOME:555-1234\r\n"
            "TEL;TYPE=FAX:555-9999\r\n"
            "X-ZEM-BIRTH-DATE:13XX99\r\n"
            "NOTE:call before 10\r\n"
            "X-ZEM-SORT-CODE:UK\r\n"
            "X-ZEM-COMMENT-2:second comment line\r\n"
            "END:VCARD\r\n");

  const testing::ConvRun csv = zemconv({"export", "csv"});
  EXPECT_EQ(csv.status, exit_success);
  EXPECT_EQ(csv.out,
            "first_name,last_name,title,company,address_1,address_2,work_phone,home_phone,fax,"
            "birth_date,comment,sort_code,comment_line_1,comment_line_2,comment_line_3\r\n"
            "André,BRETON,,,\"12 rue de la Paix, escalier B, 3ème\",75002 Paris,,,,042360,,,,,\r\n"
            "JO,SMITH,Owner,\"Smith; Sons, Ltd\",1 High Street,Little Hampton BN17 5XX,5551234567,"
            "555-1234,555-9999,13XX99,call before 10,UK,,second comment line,\r\n");
}

TEST_F(BookTest, LongLinesAreFoldedWithoutSplittingACharacter) {
  // "ADR:;;", 35 letters, the escaped line break and 31 letters are 74 bytes; the é that follows
  // would be cut in two at 75.
  const std::string a = std::string(35, 'a'), b = std::string(31, 'b');
  book_of({{{last_name, "LONG"}, {address_1, a}, {address_2, b + "\x82" + "cc"}}}, {1}).put(dir());
  const std::string out = zemconv({"export", "vcard"}).out;
  EXPECT_NE(out.find("\r\nADR:;;" + a + "\\n" + b + "\r\n écc;;;;\r\n"), std::string::npos) << out;
}

TEST_F(BookTest, ImportRefusesWhatTheEntryFormRefusesAndTakesTheRest) {
  // Record 2 is free; its old comment record is overwritten by the person who takes it. A blank
  // first name is compared as the one space the form takes for it, so SMITH alone is no duplicate
  // of JOHN SMITH.
  const BookFiles book =
      book_of({{{first_name, "JOHN"}, {last_name, "SMITH"}, {comment_line_1, "john's"}},
               {{comment_line_1, "old line"}},
               {{first_name, "ANN"}, {last_name, "ZIMMER"}, {comment_line_3, "ann's"}}},
              {1, 3});
  book.put(dir());
  const std::string long_line = std::string(60, 'c') + "0123456789";
  write_file(dir() / "in.csv",
             "Last_Name, first_name ,company,comment_line_1\r\n"
             "SMITH,JO,,\r\n"
             "BAKER,ALAN,Bakery,\r\n"
             "LONGNAME123,ROBERTOBERTO,,\r\n"
             ",NOLAST,,\r\n"
             "EURO,CARL,Caf€,\r\n"
             "DODD,CARL,," +
                 long_line +
                 "\r\n"
                 "SMITHSON,JOHN,,\r\n"
                 "BAKER,AL,,\r\n"
                 "\"LINE\nBREAK\",ED,,\r\n"
                 "YOUNG,ED,,\r\n"
                 "SMITH,,,\r\n"
                 "YOUNG,E,,\r\n");

  const testing::ConvRun run = zemconv({"import", "csv", "in.csv"});
  EXPECT_EQ(run.status, exit_refused);
  EXPECT_EQ(run.out, "5 added, 7 refused\n");
  EXPECT_EQ(run.err,
            "in.csv:2: JO SMITH: refused: duplicate name in file\n"
            "in.csv:4: ROBERTOBERTO LONGNAME123: refused: first name has 12 characters, the field "
            "holds 10; last name has 11 characters, the field holds 10\n"
            "in.csv:5: NOLAST: refused: no last name\n"
            "in.csv:6: CARL EURO: refused: company: character U+20AC (€) is not in code page 437\n"
            "in.csv:7: CARL DODD: comment line 1 cut to 60 characters\n"
            "in.csv:9: AL BAKER: refused: duplicate name in file\n"
            "in.csv:10: ED LINE BREAK: refused: last name: character U+000A is not in code page "
            "437\n"
            "in.csv:14: E YOUNG: refused: duplicate name in file\n");

  const BookFiles expected =
      book_of({{{first_name, "JOHN"}, {last_name, "SMITH"}, {comment_line_1, "john's"}},
               {{first_name, "ALAN"}, {last_name, "BAKER"}, {company, "Bakery"}},
               {{first_name, "ANN"}, {last_name, "ZIMMER"}, {comment_line_3, "ann's"}},
               {{first_name, "CARL"}, {last_name, "DODD"}, {comment_line_1, std::string(60, 'c')}},
               {{first_name, "JOHN"}, {last_name, "SMITHSON"}},
               {{first_name, "ED"}, {last_name, "YOUNG"}},
               {{last_name, "SMITH"}}},
              {2, 4, 7, 1, 5, 6, 3});
  const BookFiles after = BookFiles::in(dir());
  EXPECT_BYTES(after.addresses, expected.addresses);
  EXPECT_BYTES(after.comments, expected.comments);
  EXPECT_BYTES(after.index, expected.index);
}

TEST_F(BookTest, ABookOf9999PeopleTakesNobodyBeyondItsFreeRecord) {
  std::string addresses;
  for (int record = 1; record <= 9999; ++record) {
    addresses +=
        record == 5000
            ? adrs::testing::blank_person()
            : address_record({{first_name, "P"}, {last_name, "N" + std::to_string(record)}});
  }
  put_file("ZEMADRS.FIL", addresses);
  put_file("ZEMCOMMT.FIL", "");
  put_file("ZEMSORT.FIL", "");
  write_file(dir() / "in.csv", "first_name,last_name\nNEW,ONE\nNEW,TWO\n");

  const testing::ConvRun run = zemconv({"import", "csv", "in.csv"});
  EXPECT_EQ(run.status, exit_refused);
  EXPECT_EQ(run.out, "1 added, 1 refused\n");
  EXPECT_EQ(run.err, "in.csv:3: NEW TWO: refused: the address book is full (9,999 people)\n");
  const std::string after = file("ZEMADRS.FIL");
  ASSERT_EQ(after.size(), addresses.size());
  EXPECT_BYTES(after.substr(4999 * adrs::address_record_length, adrs::address_record_length),
               address_record({{first_name, "NEW"}, {last_name, "ONE"}}));
  EXPECT_EQ(file("ZEMSORT.FIL").size(), 9999u * adrs::index_entry_length);
}

struct MalformedCase {
  const char* name;
  const char* format;
  std::string text;
  const char* error;
};

TEST_F(BookTest, AFileThatCannotBeReadChangesNothing) {
  const BookFiles book = small_book();
  book.put(dir());
  const std::vector<MalformedCase> cases = {
      {"empty csv", "csv", "", "line 1: no header row"},
      {"unknown column", "csv", "name,phone\r\nJO,1\r\n", "line 1: unknown column \"name\""},
      {"column twice", "csv", "last_name,LAST_NAME\r\nA,B\r\n",
       "line 1: column \"last_name\" appears twice"},
      {"no last name column", "csv", "first_name\r\nJO\r\n",
       "line 1: the header has no last_name column"},
      {"short record after a good one", "csv", "first_name,last_name\r\nJO,X\r\nAL\r\n",
       "line 3: 1 fields where the header has 2"},
      {"quote never closed", "csv", "first_name,last_name\r\nJO,\"X\r\n\r\n",
       "line 2: a quoted field is not closed"},
      {"quote inside a field", "csv", "first_name,last_name\r\nJO,X\"Y\r\n",
       "line 2: a quote inside a field that does not start with one"},
      {"text after a closing quote", "csv", "first_name,last_name\r\n\"J\r\nO\"x,Y\r\n",
       "line 3: text after the closing quote of a field"},
      {"latin-1 text", "csv", "first_name,last_name\r\nJOS\xC9,X\r\n",
       "line 2: the text is not UTF-8"},
      {"no card", "vcard", "\r\n", "line 1: no vCard in the file"},
      {"text before the card", "vcard", "hello\r\nBEGIN:VCARD\r\nN:X;Y\r\nEND:VCARD\r\n",
       "line 1: a property without a colon"},
      {"property outside a card", "vcard", "N:X;Y\r\n", "line 1: BEGIN:VCARD expected"},
      {"card not ended", "vcard", "BEGIN:VCARD\r\nN:A;B\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:X;Y\r\n",
       "line 4: the card has no END:VCARD"},
      {"card inside a card", "vcard", "BEGIN:VCARD\r\nBEGIN:VCARD\r\n",
       "line 2: BEGIN:VCARD inside the card of line 1"},
      {"folded first line", "vcard", " N:X\r\n", "line 1: a folded line continues nothing"},
      {"overlong utf-8", "vcard", "BEGIN:VCARD\r\nN:\xC0\xAF;Y\r\nEND:VCARD\r\n",
       "line 2: the text is not UTF-8"},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir() / "bad.txt", c.text);
    const testing::ConvRun run = zemconv({"import", c.format, "bad.txt"});
    EXPECT_EQ(run.status, exit_failure);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("zemconv: bad.txt: ") + c.error + "; nothing was imported\n");
    const BookFiles after = BookFiles::in(dir());
    EXPECT_EQ(after.addresses, book.addresses);
    EXPECT_EQ(after.comments, book.comments);
    EXPECT_EQ(after.index, book.index);
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"ZEMADRS.FIL", "ZEMCOMMT.FIL", "ZEMSORT.FIL", "bad.txt"}));
}

TEST_F(BookTest, NothingIsCreatedWhenNobodyCanBeTaken) {
  write_file(dir() / "in.csv", "first_name,last_name\r\nJO,\r\n");
  const testing::ConvRun run = zemconv({"import", "csv", "in.csv"});
  EXPECT_EQ(run.status, exit_refused);
  EXPECT_FALSE(std::filesystem::exists(dir() / "ZEMADRS.FIL"));
  EXPECT_FALSE(std::filesystem::exists(dir() / "ZEMSORT.FIL"));
}

TEST_F(BookTest, TheBookInUseByAnotherProgramIsReportedAndLeftAlone) {
  const BookFiles book = small_book();
  book.put(dir());
  write_file(dir() / "in.csv", "first_name,last_name\r\nNEW,PERSON\r\n");
  const testing::FilesHeldElsewhere running([] {
    adrs::open_address_file();
    adrs::open_index_file();
    adrs::open_comment_file();
  });
  ASSERT_TRUE(running.opened());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"import", "csv", "in.csv"}, {"export", "vcard"}}) {
    const testing::ConvRun run = zemconv(args);
    EXPECT_EQ(run.status, exit_failure);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "zemconv: Permission denied: the files are in use; leave the address book, the "
              "scratch pad or the calendar that runs in this folder and try again\n");
  }
  const BookFiles after = BookFiles::in(dir());
  EXPECT_EQ(after.addresses, book.addresses);
  EXPECT_EQ(after.comments, book.comments);
  EXPECT_EQ(after.index, book.index);
}

}  // namespace
}  // namespace conv
