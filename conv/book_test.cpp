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

#include "console/record_file.h"
#include "console/testing/session.h"
#include "conv/conv_testing.h"
#include "desk_files/address_files.h"

namespace conv {
namespace {

using testing::address_record;
using testing::book_of;
using testing::BookFiles;
using testing::read_file;
using testing::StoredPerson;
using testing::write_file;
using testing::zemconv;

// The tests run zemconv on book files put into the fixture's directory and compare its status,
// both outputs and the bytes of the files afterwards. The helper lets one test hold several books,
// each in a subdirectory.
class BookTest : public console::testing::LayerFixture {
 protected:
  // Runs zemconv in a subdirectory of the fixture's directory.
  testing::ConvRun zemconv_in(const std::string& subdir, const std::vector<std::string>& args) {
    // The old directory is put back before returning, because the rest of a test goes on working
    // in the fixture's own directory. The subdirectory has to exist before current_path can change
    // to it, hence the order of the steps.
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
       {address_1, "  two blanks first"},
       {address_2, "second line only"},
       {work_phone, " 555:::12"},
       {birth_date, "022900"},
       {sort_code, " A"},
       {comment_line_3, "last"}},
      {{first_name, "ABCDEFGHIJ"},
       {last_name, "ZIMMER"},
       {title, "12345678901234567890"},
       {work_phone, "(555)12345"},
       {birth_date, "022996"}},
      // Labelled lines where an import puts them, and where it would not (a web address before an
      // e-mail address, a line that only looks labelled, a note line after a short comment or
      // without one, a mobile number while the work phone is free, a second nickname).
      {{first_name, "LABELS"},
       {last_name, "ZZ"},
       {address_1, "1 Main St"},
       {address_2, "Springfield, IL 62704"},
       {work_phone, "5550001"},
       {home_phone, "5550002"},
       {comment, std::string(26, 'n') + " abc"},
       {comment_line_1, "E-MAIL: a@b.c"},
       {comment_line_2, "MOBILE: +33 6 12 34 56 78"},
       {comment_line_3, "NOTE: the rest of the note"}},
      {{first_name, "MOVED"},
       {last_name, "ZZ"},
       {comment, "short"},
       {comment_line_1, "URL: http://x.y"},
       {comment_line_2, "E-MAIL:no space"},
       {comment_line_3, "NOTE: after a short comment"}},
      {{first_name, "NAMED"},
       {last_name, "ZZ"},
       {comment_line_1, "MOBILE: +1 555 010 2030"},
       {comment_line_2, "NOTE:  two blanks, then ; and \\"},
       {comment_line_3, "NICKNAME: Jo, Joe"}},
      {{first_name, "NICKS"},
       {last_name, "ZZ"},
       {comment, "a, b"},
       {comment_line_1, "NICKNAME: Al"},
       {comment_line_2, "NICKNAME: Bo"}},
  };
}

TEST_F(BookTest, ExportThenImportIntoAnEmptyFolderGivesTheSameFiles) {
  const BookFiles book = book_of(odd_people(), {1, 2, 3, 4, 5, 6, 7, 8, 9});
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
    EXPECT_EQ(imported.out, "9 added, 0 refused\n");
    const BookFiles copy = BookFiles::in(dir() / format);
    EXPECT_BYTES(copy.addresses, book.addresses);
    EXPECT_BYTES(copy.comments, book.comments);
    EXPECT_BYTES(copy.index, book.index);
  }
}

// Record 1 SMITH, record 2 a person with a blank last name (not indexed), record 3 BRETON.
BookFiles small_book() {
  // The index {3, 1} puts BRETON before SMITH although SMITH has the lower record number, and
  // leaves record 2 out. An export that walked the records instead of the index would give another
  // order and one person more.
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

// The same three records are checked in both formats, with the whole output compared, so a change
// to the order of properties or columns shows up here.
TEST_F(BookTest, ExportsFollowTheIndexAndLeaveOutWhomItDoesNotList) {
  small_book().put(dir());
  const testing::ConvRun vcard = zemconv({"export", "vcard"});
  EXPECT_EQ(vcard.status, exit_success);
  // The two people take different ways through the export. The birth date 042360 is a calendar
  // date and becomes BDAY, while 13XX99 is none and is kept as typed in X-ZEM-BIRTH-DATE. The line
  // "75002 Paris" is split into town and postal code, while "Little Hampton BN17 5XX" stays whole
  // in the second part of ADR. Commas and semicolons inside a value carry a backslash, since bare
  // semicolons separate the parts.
  EXPECT_EQ(vcard.out,
            "BEGIN:VCARD\r\n"
            "VERSION:3.0\r\n"
            "N:BRETON;André;;;\r\n"
            "FN:André BRETON\r\n"
            "ADR:;;12 rue de la Paix\\, escalier B\\, 3ème;Paris;;75002;\r\n"
            "BDAY:1960-04-23\r\n"
            "END:VCARD\r\n"
            "BEGIN:VCARD\r\n"
            "VERSION:3.0\r\n"
            "N:SMITH;JO;;;\r\n"
            "FN:JO SMITH\r\n"
            "ORG:Smith\\; Sons\\, Ltd\r\n"
            "TITLE:Owner\r\n"
            "ADR:;Little Hampton BN17 5XX;1 High Street;;;;\r\n"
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
  // Our own CSV holds the values as stored, so the birth date stays 042360 here. The fields with a
  // comma are put in quotes, and the code page 437 letters come out as UTF-8.
  EXPECT_EQ(csv.out,
            "first_name,last_name,title,company,address_1,address_2,work_phone,home_phone,fax,"
            "birth_date,comment,sort_code,comment_line_1,comment_line_2,comment_line_3\r\n"
            "André,BRETON,,,\"12 rue de la Paix, escalier B, 3ème\",75002 Paris,,,,042360,,,,,\r\n"
            "JO,SMITH,Owner,\"Smith; Sons, Ltd\",1 High Street,Little Hampton BN17 5XX,5551234567,"
            "555-1234,555-9999,13XX99,call before 10,UK,,second comment line,\r\n");
}

// Each labelled line is its property; where an import would not read the card back into the same
// lines, the properties name their lines.
TEST_F(BookTest, LabelledLinesGoBackIntoTheirPropertiesAndNameTheirLinesWhereNeeded) {
  const std::vector<StoredPerson> people = odd_people();
  book_of({people[5], people[6], people[7], people[8]}, {1, 2, 3, 4}).put(dir());
  EXPECT_EQ(zemconv({"export", "vcard"}).out,
            "BEGIN:VCARD\r\n"
            "VERSION:3.0\r\n"
            "N:ZZ;LABELS;;;\r\n"
            "FN:LABELS ZZ\r\n"
            "ADR:;;1 Main St;Springfield;IL;62704;\r\n"
            "TEL;TYPE=WORK:5550001\r\n"
            "TEL;TYPE=HOME:5550002\r\n"
            "TEL;TYPE=CELL:+33 6 12 34 56 78\r\n"
            "EMAIL;TYPE=INTERNET:a@b.c\r\n"
            "NOTE:nnnnnnnnnnnnnnnnnnnnnnnnnn abc the rest of the note\r\n"
            "END:VCARD\r\n"
            "BEGIN:VCARD\r\n"
            "VERSION:3.0\r\n"
            "N:ZZ;MOVED;;;\r\n"
            "FN:MOVED ZZ\r\n"
            "NOTE;X-ZEM-LINE=3;X-ZEM-LENGTHS=5,21:short after a short comment\r\n"
            "URL;X-ZEM-LINE=1:http://x.y\r\n"
            "X-ZEM-COMMENT-2:E-MAIL:no space\r\n"
            "END:VCARD\r\n"
            "BEGIN:VCARD\r\n"
            "VERSION:3.0\r\n"
            "N:ZZ;NAMED;;;\r\n"
            "FN:NAMED ZZ\r\n"
            "TEL;TYPE=CELL;X-ZEM-LINE=1:+1 555 010 2030\r\n"
            "NOTE;X-ZEM-LINE=2;X-ZEM-LENGTHS=0,25: two blanks\\, then \\; and \\\\\r\n"
            "NICKNAME;X-ZEM-LINE=3:Jo\\, Joe\r\n"
            "END:VCARD\r\n"
            "BEGIN:VCARD\r\n"
            "VERSION:3.0\r\n"
            "N:ZZ;NICKS;;;\r\n"
            "FN:NICKS ZZ\r\n"
            "NOTE:a\\, b\r\n"
            "NICKNAME;X-ZEM-LINE=1:Al\r\n"
            "NICKNAME;X-ZEM-LINE=2:Bo\r\n"
            "END:VCARD\r\n");
}

TEST_F(BookTest, LongLinesAreFoldedWithoutSplittingACharacter) {
  // "X-ZEM-COMMENT-1:" and 58 letters are 74 bytes; the é that follows would be cut in two at 75.
  const std::string a = std::string(58, 'a');
  // "\x82" and "b" are separate literals because b is a hexadecimal digit: written together, the
  // escape would take it in as well.
  book_of({{{last_name, "LONG"}, {comment_line_1, a + "\x82" + "b"}}}, {1}).put(dir());
  const std::string out = zemconv({"export", "vcard"}).out;
  // In UTF-8 the é takes bytes 75 and 76, so the fold comes before it, after 74 bytes. The
  // continuation starts with the one blank that marks it as folded.
  EXPECT_NE(out.find("\r\nX-ZEM-COMMENT-1:" + a + "\r\n éb\r\n"), std::string::npos) << out;
}

TEST_F(BookTest, ImportCutsWhatDoesNotFitAndRefusesOnlyWhatTheBookCannotHold) {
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
             "EURO,CARL,Cafř,\r\n"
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
  EXPECT_EQ(run.out, "7 added, 5 refused\n");
  EXPECT_EQ(run.err,
            "in.csv:2: JO SMITH: refused: duplicate name in file, already held by JOHN SMITH\n"
            "in.csv:4: ROBERTOBER LONGNAME12: first name cut to 10 characters (\"TO\" left out)\n"
            "in.csv:4: ROBERTOBER LONGNAME12: last name cut to 10 characters (\"3\" left out)\n"
            "in.csv:5: NOLAST: refused: no last name\n"
            "in.csv:6: CARL EURO: company: U+0159 (ř) replaced by \"?\"\n"
            "in.csv:7: CARL DODD: comment line 1 cut to 60 characters (\"0123456789\" left out)\n"
            "in.csv:9: AL BAKER: refused: duplicate name in file, already held by ALAN BAKER\n"
            "in.csv:10: ED LINE BREAK: refused: last name: character U+000A is not in code page "
            "437\n"
            "in.csv:14: E YOUNG: refused: duplicate name in file, already held by ED YOUNG\n");

  const BookFiles expected =
      book_of({{{first_name, "JOHN"}, {last_name, "SMITH"}, {comment_line_1, "john's"}},
               {{first_name, "ALAN"}, {last_name, "BAKER"}, {company, "Bakery"}},
               {{first_name, "ANN"}, {last_name, "ZIMMER"}, {comment_line_3, "ann's"}},
               {{first_name, "ROBERTOBER"}, {last_name, "LONGNAME12"}},
               {{first_name, "CARL"}, {last_name, "EURO"}, {company, "Caf?"}},
               {{first_name, "CARL"}, {last_name, "DODD"}, {comment_line_1, std::string(60, 'c')}},
               {{first_name, "JOHN"}, {last_name, "SMITHSON"}},
               {{first_name, "ED"}, {last_name, "YOUNG"}},
               {{last_name, "SMITH"}}},
              {2, 6, 5, 4, 9, 1, 7, 8, 3});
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
            ? desk::testing::blank_person()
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
  EXPECT_BYTES(after.substr(4999 * desk::address_record_length, desk::address_record_length),
               address_record({{first_name, "NEW"}, {last_name, "ONE"}}));
  EXPECT_EQ(file("ZEMSORT.FIL").size(), 9999u * desk::index_entry_length);
}

// The error holds only the middle of the message; the test adds the program and file name in front
// and "nothing was imported" behind.
struct MalformedCase {
  const char* name;
  const char* format;
  std::string text;
  const char* error;
};

// Some cases hold a good person before the bad part, such as JO X before a row with one field.
// They show that nobody is written until the whole file has been read.
TEST_F(BookTest, AFileThatCannotBeReadChangesNothing) {
  const BookFiles book = small_book();
  book.put(dir());
  const std::vector<MalformedCase> cases = {
      {"empty csv", "csv", "", "line 1: no header row"},
      {"no known column", "csv", "colour,size\r\nred,1\r\n",
       "line 1: the first row names no column this program knows; name them with --columns "
       "(first_name,last_name,email,...) or give the layout with --format zem, abook, abook-all, "
       "google or outlook"},
      {"no name column", "csv", "company,fax\r\nACME,1\r\n",
       "line 1: no column gives a name; name them with --columns (first_name,last_name,email,...) "
       "or give the layout with --format zem, abook, abook-all, google or outlook"},
      {"short record after a good one", "csv", "first_name,last_name\r\nJO,X\r\nAL\r\n",
       "line 3: 1 fields where the header has 2"},
      {"quote never closed", "csv", "first_name,last_name\r\nJO,\"X\r\n\r\n",
       "line 2: a quoted field is not closed"},
      {"quote inside a field", "csv", "first_name,last_name\r\nJO,X\"Y\r\n",
       "line 2: a quote inside a field that does not start with one"},
      {"text after a closing quote", "csv", "first_name,last_name\r\n\"J\r\nO\"x,Y\r\n",
       "line 3: text after the closing quote of a field"},
      {"latin-1 text", "csv", "first_name,last_name\r\nJOS\xC9,X\r\n",
       "line 2: the text is not UTF-8 (give --encoding cp1252 for Windows-1252 text)"},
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
       "line 2: the text is not UTF-8 (give --encoding cp1252 for Windows-1252 text)"},
  };
  // All cases run against the same book, which is not put back in between. That works because each
  // of them must leave it as it was; if one changed it, the cases after it would fail too.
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
  // Comparing the three files would not show a journal or a temporary file left behind, so the
  // names in the folder are compared as well.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir())) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives the names in no particular order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"ZEMADRS.FIL", "ZEMCOMMT.FIL", "ZEMSORT.FIL", "bad.txt"}));
}

// There is no book in the folder at the start, and the only person has no last name. The result is
// a refusal and not a failure, since the file itself could be read, and no empty book may be left
// behind.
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
    desk::open_address_file();
    desk::open_index_file();
    desk::open_comment_file();
  });
  ASSERT_TRUE(running.opened());
  for (const std::vector<std::string>& args : {std::vector<std::string>{"import", "csv", "in.csv"},
                                               {"export", "vcard"},
                                               {"query", "x"},
                                               {"find", "x"}}) {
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

// An addition in the address book was cut short before the import: the import re-indexes even
// when it takes nobody, since the index it leaves must hold every person.
TEST_F(BookTest, AnImportRepairsAChangeOfTheAddressBookCutShortBeforeIt) {
  book_of({{{first_name, "JO"}, {last_name, "SMITH"}}, {{first_name, "AL"}, {last_name, "BAKER"}}},
          {1})
      .put(dir());
  write_file(dir() / "ZEMADRS.JNL", "ADD 2\nEND\n");
  write_file(dir() / "in.csv", "first_name,last_name\r\nJO,SMITH\r\n");
  const testing::ConvRun run = zemconv({"import", "csv", "in.csv"});
  EXPECT_EQ(run.out, "0 added, 1 refused\n");
  EXPECT_BYTES(BookFiles::in(dir()).index,
               desk::testing::index_entry(2) + desk::testing::index_entry(1));
  EXPECT_FALSE(std::filesystem::exists(dir() / "ZEMADRS.JNL"));
}

}  // namespace
}  // namespace conv
