// The real zemconv binary in a temporary folder: exports whose output cannot be written end with
// status 2 and the reason, and vCard readers of Debian, abook and python3-vobject (where they are
// installed), read our vCard and CSV exports with every field in its place.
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
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  // Standard output goes where `output` sends it (a redirection), else with standard error.
  Output zemconv(const std::string& arguments, const std::string& output = "") {
    return shell("cd '" + folder_.string() + "' && '" + built("zemconv").string() + "' " +
                 arguments + " 2>&1 " + output);
  }
  const fs::path& folder() const { return folder_; }
  // Imports our CSV and exports the book in abook's layouts as book.csv and book-all.csv.
  void export_for_abook(const std::string& people) {
    put("people.csv", people);
    ASSERT_EQ(zemconv("import csv people.csv").status, 0);
    ASSERT_EQ(zemconv("export csv --format abook", ">book.csv").status, 0);
    ASSERT_EQ(zemconv("export csv --format abook-all", ">book-all.csv").status, 0);
  }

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

using AbookFields = std::map<std::string, std::string>;

// The fields of each person of abook's own file format ("[0]", then "name=Ann Lee" lines).
std::vector<AbookFields> abook_people(const std::string& book) {
  std::vector<AbookFields> people;
  std::istringstream lines(book);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with('[') && line != "[format]") people.emplace_back();
    const std::size_t equals = line.find('=');
    if (!people.empty() && equals != std::string::npos && equals > 0) {
      people.back()[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return people;
}

// The fields of the first person.
AbookFields abook_fields(const std::string& book) {
  const std::vector<AbookFields> people = abook_people(book);
  return people.empty() ? AbookFields{} : people.front();
}

// abook's --convert in the folder, with its own files kept there.
std::string abook_convert(const std::filesystem::path& folder, const std::string& arguments) {
  const Output converted =
      shell("cd " + quoted(folder) + " && HOME=" + quoted(folder) +
            " timeout 30 abook --datafile abook.data --convert " + arguments + " 2>&1");
  EXPECT_EQ(converted.status, 0) << converted.text;
  return converted.text;
}

TEST_F(Zemconv, AbookReadsOurVcardAndCsvExportsWithEveryFieldInItsPlace) {
  if (!on_path("abook")) GTEST_SKIP() << "abook is not installed (tools/ensure-deps)";
  export_for_abook(
      "first_name,last_name,title,company,address_1,address_2,work_phone,home_phone,fax,"
      "birth_date,comment,sort_code,comment_line_1,comment_line_2,comment_line_3\n"
      "Ann,Lee,Buyer,Acme,1 Main St,\"Springfield, IL 62704\",5550001,5551234,5550002,042360,"
      "call first,US,E-MAIL: ann@example.com,MOBILE: 555 999,URL: https://acme.example\n");
  ASSERT_EQ(zemconv("export vcard", ">book.vcf").status, 0);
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
    const std::string converted =
        abook_convert(folder(), std::string("--informat ") + c.informat + " --infile " + c.file +
                                    " --outformat abook");
    EXPECT_EQ(abook_fields(converted), c.fields) << converted;
  }
}

// abook doubles no quote: it reads a quoted field to the first quote that only blanks separate
// from a comma or the line end. Our abook layouts write the notes so that abook reads them as
// stored, the csv byte for byte as abook writes it again.
TEST_F(Zemconv, AbookReadsTheQuotesOfOurAbookLayoutsAsWeWroteThem) {
  if (!on_path("abook")) GTEST_SKIP() << "abook is not installed (tools/ensure-deps)";
  export_for_abook(
      "first_name,last_name,comment,comment_line_1,comment_line_2\n"
      "Al,Lee,\"say \"\"Bob\"\" now\",E-MAIL: al@example.com,\n"
      "Bo,Ek,\"say \"\"Bob\"\", then\",first line,second line\n");
  // In name order: Bo Ek, then Al Lee.
  const std::vector<std::string> notes = {"say 'Bob', then, first line, second line",
                                          "say \"Bob\" now"};
  for (const std::string informat : {"csv", "allcsv"}) {
    SCOPED_TRACE(informat);
    const std::string file = informat == "csv" ? "book.csv" : "book-all.csv";
    abook_convert(folder(), "--informat " + informat + " --infile " + file +
                                " --outformat abook --outfile " + informat + ".book");
    std::ifstream book(folder() / (informat + ".book"));
    const std::vector<AbookFields> read =
        abook_people({std::istreambuf_iterator<char>(book), std::istreambuf_iterator<char>()});
    ASSERT_EQ(read.size(), notes.size());
    for (std::size_t k = 0; k < notes.size(); ++k) EXPECT_EQ(read[k].at("notes"), notes[k]);
  }
  const std::string again =
      abook_convert(folder(), "--informat abook --infile csv.book --outformat csv");
  std::ifstream ours(folder() / "book.csv");
  EXPECT_EQ(again, std::string(std::istreambuf_iterator<char>(ours), {}));
}

// Two people whose names hold every accented letter of code page 437. The first came from a phone
// (its e-mail address and a mobile number too long for the work phone are in comment lines, its
// note goes on in one), the second has every phone field.
constexpr const char* accented_people =
    "first_name,last_name,title,company,address_1,address_2,work_phone,home_phone,fax,"
    "birth_date,comment,sort_code,comment_line_1,comment_line_2,comment_line_3\n"
    "Çüéâäàåçêë,èïîìÄÅÉôöò,Maître d'hôtel,Café Noël & Söhne,12 rue de la Paix,75002 Paris,,,,"
    "042360,\"call mornings, never Fridays\",EU,E-MAIL: john@example.com,"
    "MOBILE: +1 555 010 2030,NOTE: and bring the key to the shed\n"
    "ûùÿÖÜ,áíóúñÑ,Buyer,Ñandú Ltd,1 Main St,\"Springfield, IL 62704\",5550001,5551234,5550002,"
    "123199,Met at the fair,US,E-MAIL: ann@example.com,MOBILE: 0171 2345678,"
    "URL: https://acme.example\n";

// Prints each property of each card but VERSION and the X- ones as vobject parsed it, one
// "NAME;TYPE=value" line each, the parts of N, ADR and ORG joined by ";".
constexpr const char* vobject_dump = R"(import sys
import vobject

for card in vobject.readComponents(open(sys.argv[1], encoding="utf-8", newline="").read()):
    print("CARD")
    for child in card.getChildren():
        if child.name == "VERSION" or child.name.startswith("X-"):
            continue
        value = child.value
        if child.name == "N":
            value = ";".join([value.family, value.given])
        elif child.name == "ADR":
            value = ";".join([value.box, value.extended, value.street, value.city, value.region,
                              value.code, value.country])
        elif child.name == "ORG":
            value = ";".join(value)
        print(child.name + "".join(";" + t for t in child.params.get("TYPE", [])) + "=" + value)
)";

TEST_F(Zemconv, VobjectFindsEachValueOfOurVcardExportInItsPlace) {
  if (shell("/usr/bin/python3 -c 'import vobject' 2>/dev/null").status != 0) {
    GTEST_SKIP() << "python3-vobject is not installed (tools/ensure-deps)";
  }
  put("people.csv", accented_people);
  ASSERT_EQ(zemconv("import csv people.csv").status, 0);
  ASSERT_EQ(zemconv("export vcard", ">book.vcf").status, 0);
  put("dump.py", vobject_dump);
  const Output parsed = shell("cd " + quoted(folder()) +
                              " && PYTHONIOENCODING=utf-8 /usr/bin/python3 dump.py book.vcf 2>&1");
  ASSERT_EQ(parsed.status, 0) << parsed.text;
  EXPECT_EQ(parsed.text,
            "CARD\n"
            "N=èïîìÄÅÉôöò;Çüéâäàåçêë\n"
            "FN=Çüéâäàåçêë èïîìÄÅÉôöò\n"
            "ORG=Café Noël & Söhne\n"
            "TITLE=Maître d'hôtel\n"
            "ADR=;;12 rue de la Paix;Paris;;75002;\n"
            "TEL;CELL=+1 555 010 2030\n"
            "EMAIL;INTERNET=john@example.com\n"
            "BDAY=1960-04-23\n"
            "NOTE=call mornings, never Fridays and bring the key to the shed\n"
            "CARD\n"
            "N=áíóúñÑ;ûùÿÖÜ\n"
            "FN=ûùÿÖÜ áíóúñÑ\n"
            "ORG=Ñandú Ltd\n"
            "TITLE=Buyer\n"
            "ADR=;;1 Main St;Springfield;IL;62704;\n"
            "TEL;WORK=5550001\n"
            "TEL;HOME=5551234\n"
            "TEL;FAX=5550002\n"
            "TEL;CELL=0171 2345678\n"
            "EMAIL;INTERNET=ann@example.com\n"
            "BDAY=1999-12-31\n"
            "NOTE=Met at the fair\n"
            "URL=https://acme.example\n");
}

TEST_F(Zemconv, AbookFindsEachValueOfOurVcardExportInItsPlace) {
  if (!on_path("abook")) GTEST_SKIP() << "abook is not installed (tools/ensure-deps)";
  put("people.csv", accented_people);
  ASSERT_EQ(zemconv("import csv people.csv").status, 0);
  ASSERT_EQ(zemconv("export vcard", ">book.vcf").status, 0);
  const std::string converted =
      abook_convert(folder(), "--informat vcard --infile book.vcf --outformat abook");
  // abook keeps no company or title. It reads neither folded lines nor backslash escapes, so the
  // first person's note, longer than a line and with a comma, is not asked of it.
  std::map<std::string, std::string> first = abook_people(converted).at(0);
  first.erase("notes");
  EXPECT_EQ(first, (std::map<std::string, std::string>{{"name", "Çüéâäàåçêë èïîìÄÅÉôöò"},
                                                       {"email", "john@example.com"},
                                                       {"address", "12 rue de la Paix"},
                                                       {"city", "Paris"},
                                                       {"zip", "75002"},
                                                       {"mobile", "+1 555 010 2030"},
                                                       {"anniversary", "1960-04-23"}}))
      << converted;
  EXPECT_EQ(abook_people(converted).at(1),
            (std::map<std::string, std::string>{{"name", "ûùÿÖÜ áíóúñÑ"},
                                                {"email", "ann@example.com"},
                                                {"address", "1 Main St"},
                                                {"city", "Springfield"},
                                                {"state", "IL"},
                                                {"zip", "62704"},
                                                {"phone", "5551234"},
                                                {"workphone", "5550001"},
                                                {"fax", "5550002"},
                                                {"mobile", "0171 2345678"},
                                                {"url", "https://acme.example"},
                                                {"notes", "Met at the fair"},
                                                {"anniversary", "1999-12-31"}}))
      << converted;
}

}  // namespace
}  // namespace zem::e2e
