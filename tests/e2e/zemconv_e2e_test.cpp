// The real zemconv binary in a temporary folder: exports whose output cannot be written end with
// status 2 and the reason, and abook (a Debian address book, where it is installed) reads our
// vCard and CSV exports with every field in its place.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/e2e/shell.h"
#include "tests/e2e/tmux.h"

namespace zem::e2e {
namespace {

namespace fs = std::filesystem;

// Runs the built zemconv through the shell in a temporary folder that is made anew for each test
// and removed afterwards. Tests place input files with put(), call zemconv() and check its exit
// status and text. The export tests first import a small CSV file, because the exports read what
// that import left in the folder. The last test goes one step further and lets abook convert the
// exported files, then compares the fields it prints.
class Zemconv : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zem-conv-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  void put(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // a command reads the file.
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  // Standard output goes where `output` sends it (a redirection), else with standard error.
  Output zemconv(const std::string& arguments, const std::string& output = "") {
    // The order of redirections matters: standard error first joins the captured output, then
    // `output` moves standard output alone. With ">/dev/full" the error message therefore still
    // reaches the test.
    return shell("cd '" + folder_.string() + "' && '" + built("zemconv").string() + "' " +
                 arguments + " 2>&1 " + output);
  }
  const fs::path& folder() const { return folder_; }

 private:
  fs::path folder_;
};

TEST_F(Zemconv, AnExportThatCannotBeWrittenEndsWithStatusTwo) {
  put("people.csv", "first_name,last_name\nJO,SMITH\nANN,LEE\n");
  ASSERT_EQ(zemconv("import csv people.csv").status, 0);
  put("ZEM-TODO.FIL", std::string(128, 'x'));
  for (const std::string exported :
       {"export vcard", "export csv", "export tasks csv", "export ical"}) {
    // Names the export in the message of a failed check.
    SCOPED_TRACE(exported);
    // Writes to /dev/full fail with "No space left on device", as on a full disk.
    const Output full = zemconv(exported, ">/dev/full");
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.text, "zemconv: cannot write standard output: No space left on device\n");
    // ">&-" starts the program with standard output closed, so writing fails for another reason
    // and the message must change with it.
    const Output closed = zemconv(exported, ">&-");
    EXPECT_EQ(closed.status, 2);
    EXPECT_EQ(closed.text, "zemconv: cannot write standard output: Bad file descriptor\n");
    // The counterpart: the same export succeeds when its output can be written, so the status 2
    // above comes from the output and not from the data.
    EXPECT_EQ(zemconv(exported, ">/dev/null").status, 0);
  }
}

TEST_F(Zemconv, AFileWithoutEndUnderAMemoryLimitEndsWithAClearMessage) {
  // /dev/zero never ends, so the import has to stop by itself. ulimit -v counts in KiB, about 195
  // MiB here: room for the 64 MB of the message, but not for reading on without bound. The limit
  // holds only in this shell and its children.
  const Output run = shell("cd " + quoted(folder()) + " && ulimit -v 200000 && " +
                           quoted(built("zemconv")) + " import vcard /dev/zero 2>&1");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.text,
            "zemconv: cannot read /dev/zero: it is larger than 64 MB, more than any address book "
            "holds\n");
}

// The fields of the first person of abook's own file format ("name=Ann Lee" lines).
std::map<std::string, std::string> abook_fields(const std::string& book) {
  std::map<std::string, std::string> fields;
  std::istringstream lines(book);
  // Lines before "[0]" are passed over. The flag then stays set, so the book should hold one
  // person: the fields of another would replace those of the first.
  bool in_person = false;
  for (std::string line; std::getline(lines, line);) {
    if (line == "[0]") in_person = true;
    // Splits at the first equals sign, so a value may contain more of them; a line that starts
    // with one has no name and is skipped.
    const std::size_t equals = line.find('=');
    if (in_person && equals != std::string::npos && equals > 0) {
      fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return fields;
}

TEST_F(Zemconv, AbookReadsOurVcardAndCsvExportsWithEveryFieldInItsPlace) {
  if (!on_path("abook")) GTEST_SKIP() << "abook is not installed (tools/ensure-deps)";
  // One person whose values differ from field to field, so that a swap shows. The quoted address
  // has a comma inside, and must come out as city, state and zip. The birth date 042360 is
  // expected as 1960-04-23, and the three comment lines as e-mail, mobile and url.
  put("people.csv",
      "first_name,last_name,title,company,address_1,address_2,work_phone,home_phone,fax,"
      "birth_date,comment,sort_code,comment_line_1,comment_line_2,comment_line_3\n"
      "Ann,Lee,Buyer,Acme,1 Main St,\"Springfield, IL 62704\",5550001,5551234,5550002,042360,"
      "call first,US,E-MAIL: ann@example.com,MOBILE: 555 999,URL: https://acme.example\n");
  ASSERT_EQ(zemconv("import csv people.csv").status, 0);
  ASSERT_EQ(zemconv("export vcard", ">book.vcf").status, 0);
  ASSERT_EQ(zemconv("export csv --format abook", ">book.csv").status, 0);
  ASSERT_EQ(zemconv("export csv --format abook-all", ">book-all.csv").status, 0);
  const std::map<std::string, std::string> all = {{"name", "Ann Lee"},
                                                  {"email", "ann@example.com"},
                                                  {"address", "1 Main St"},
                                                  {"city", "Springfield"},
                                                  {"state", "IL"},
                                                  {"zip", "62704"},
                                                  {"phone", "5551234"},
                                                  {"workphone", "5550001"},
                                                  {"fax", "5550002"},
                                                  {"mobile", "555 999"},
                                                  {"url", "https://acme.example"},
                                                  {"notes", "call first"},
                                                  {"anniversary", "1960-04-23"}};
  struct Case {
    const char* informat;
    const char* file;
    std::map<std::string, std::string> fields;
  };
  // abook's csv holds a name, the e-mail addresses, one phone, notes and a nickname.
  const Case cases[] = {
      {"vcard", "book.vcf", all},
      {"allcsv", "book-all.csv", all},
      {"csv",
       "book.csv",
       {{"name", "Ann Lee"},
        {"email", "ann@example.com"},
        {"phone", "5551234"},
        {"notes", "call first"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.informat);
    // HOME points to the test folder to keep the user's own abook files out of it, and timeout
    // ends an abook that hangs, which then fails the status check.
    const Output converted = shell("cd " + quoted(folder()) + " && HOME=" + quoted(folder()) +
                                   " timeout 30 abook --datafile abook.data --convert --informat " +
                                   c.informat + " --infile " + c.file + " --outformat abook 2>&1");
    ASSERT_EQ(converted.status, 0) << converted.text;
    // Compares whole maps, so an unexpected extra field fails as well as a missing or misplaced
    // one.
    EXPECT_EQ(abook_fields(converted.text), c.fields) << converted.text;
  }
}

}  // namespace
}  // namespace zem::e2e
