// zemconv query and zemconv find on a small desk: what matches (ASCII and Latin-1 letters of
// either case, UTF-8 in and out), the lines a mail program reads, the exit status without a match,
// and that neither creates or changes a file.
#include <gtest/gtest.h>

#include "console/record_file.h"
#include "console/testing/session.h"
#include "conv/conv_testing.h"
#include "desk_files/address_files.h"
#include "desk_files/desk_testing.h"

namespace conv {
namespace {

using desk::testing::a_task;
using testing::event;
using testing::zemconv;

class Query : public console::testing::LayerFixture {
 protected:
  // Code page 437: "\x8F" is Å, "\x99" Ö, "\x8E" Ä, "\x82" é.
  void put_book() {
    testing::book_of({{{first_name, "AL"},
                       {last_name, "LEE"},
                       {company, "ACME"},
                       {comment_line_1, "E-MAIL: al@acme.com"}},
                      {{first_name, "BO"}, {last_name, "EK"}, {company, "ACME"}},
                      {{first_name, "CY"},
                       {last_name, "ODE"},
                       {comment, "met at the fair"},
                       {comment_line_2, "E-MAIL: cy@acmetools.com"},
                       {comment_line_3, "NOTE: about Acme"}},
                      {{first_name, "\x8FSA"},
                       {last_name,
                        "\x99"
                        "BERG"},
                       {company, "\x8ERLA AB"},
                       {comment_line_1, "E-MAIL: asa@oberg.se"},
                       {comment_line_2, "E-MAIL: asa@home.se"}}},
                     {1, 2, 3, 4})
        .put(dir());
  }
  // The task file, this year's events file and one of the year before.
  void put_pad_and_calendar() {
    desk::testing::TaskFixture done = a_task("AL", "Pay Acme", "031491");
    done.subtract_mark = "Y ";
    put_file("ZEM-TODO.FIL", a_task("JS", "Call Caf\x82 Acme", "999999").bytes() +
                                 desk::testing::blank_task() + done.bytes() +
                                 a_task("BO", "Order paper", "031591").bytes());
    put_file("ZEMEVT91.FIL", event("0306", "0930", "ACME visit") + event("0306", "", "Fair"));
    put_file("ZEMEVT90.FIL", event("1224", "", "Acme party"));
  }
};

struct Search {
  const char* text;
  std::string out;
  int status = exit_success;
};

void expect_searches(const char* command, const std::vector<Search>& searches) {
  for (const Search& search : searches) {
    SCOPED_TRACE(search.text);
    const testing::ConvRun run = zemconv({command, search.text});
    EXPECT_EQ(run.out, search.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, search.status);
  }
}

TEST_F(Query, QueryGivesTheAddressesOfThePeopleWhoseNameCompanyOrAddressHoldsTheText) {
  put_book();
  const std::vector<Search> searches = {
      {"acme",
       "zemconv: 2 matches\n"
       "al@acme.com\tAL LEE\tACME\n"
       "cy@acmetools.com\tCY ODE\t\n"},
      {"Al Lee", "zemconv: 1 match\nal@acme.com\tAL LEE\tACME\n"},
      {"åsa",
       "zemconv: 2 matches\n"
       "asa@oberg.se\tÅSA ÖBERG\tÄRLA AB\n"
       "asa@home.se\tÅSA ÖBERG\tÄRLA AB\n"},
      {"ärla",
       "zemconv: 2 matches\n"
       "asa@oberg.se\tÅSA ÖBERG\tÄRLA AB\n"
       "asa@home.se\tÅSA ÖBERG\tÄRLA AB\n"},
      {"HOME.SE",
       "zemconv: 2 matches\n"
       "asa@oberg.se\tÅSA ÖBERG\tÄRLA AB\n"
       "asa@home.se\tÅSA ÖBERG\tÄRLA AB\n"},
      // Bo Ek has no e-mail address; the fair is in a comment, which query does not search.
      {"bo ek", "zemconv: no match\n", exit_refused},
      {"fair", "zemconv: no match\n", exit_refused},
      {"asa@oberg.se ", "zemconv: no match\n", exit_refused},
  };
  expect_searches("query", searches);
}

TEST_F(Query, FindListsEveryPersonTaskAndAppointmentThatHoldsTheText) {
  put_book();
  put_pad_and_calendar();
  const std::vector<Search> searches = {
      {"acme",
       "person\tAL LEE\tcompany: ACME; comment line 1: E-MAIL: al@acme.com\n"
       "person\tBO EK\tcompany: ACME\n"
       "person\tCY ODE\tcomment line 2: E-MAIL: cy@acmetools.com; comment line 3: NOTE: about "
       "Acme\n"
       "task\tJS\tCall Café Acme\n"
       "task\tAL, due 1991-03-14, completed\tPay Acme\n"
       "appointment\t1990-12-24\tAcme party\n"
       "appointment\t1991-03-06 09:30\tACME visit\n"},
      {"CAFÉ", "task\tJS\tCall Café Acme\n"},
      {"öberg", "person\tÅSA ÖBERG\tlast name: ÖBERG\n"},
      {"sa öb", "person\tÅSA ÖBERG\tname: ÅSA ÖBERG\n"},
      {"paper", "task\tBO, due 1991-03-15\tOrder paper\n"},
      {"fair", "person\tCY ODE\tcomment: met at the fair\nappointment\t1991-03-06\tFair\n"},
  };
  expect_searches("find", searches);
  const testing::ConvRun none = zemconv({"find", "nobody"});
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "zemconv: nothing holds \"nobody\"\n");
  EXPECT_EQ(none.status, exit_refused);
}

TEST_F(Query, ASearchChangesNothingAndAnEmptyFolderHoldsNoMatch) {
  for (const char* command : {"query", "find"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(zemconv({command, "x"}).status, exit_refused);
    EXPECT_TRUE(std::filesystem::is_empty(dir()));
  }
  put_book();
  put_pad_and_calendar();
  const auto files = [&] {
    std::map<std::string, std::string> bytes;
    for (const auto& entry : std::filesystem::directory_iterator(dir())) {
      bytes[entry.path().filename().string()] = testing::read_file(entry.path());
    }
    return bytes;
  };
  const std::map<std::string, std::string> before = files();
  EXPECT_EQ(zemconv({"query", "acme"}).status, exit_success);
  EXPECT_EQ(zemconv({"find", "acme"}).status, exit_success);
  EXPECT_EQ(files(), before);
}

// The searches take shared locks: another program that reads the book does not stop them.
TEST_F(Query, ASearchReadsBesideAnotherReader) {
  put_book();
  const testing::FilesHeldElsewhere reading([] {
    desk::open_address_file_to_read();
    console::open_existing_record_file("ZEMSORT.FIL", desk::index_file_number,
                                       desk::index_entry_length, true);
    console::open_existing_record_file("ZEMCOMMT.FIL", desk::comment_file_number,
                                       desk::comment_record_length, true);
  });
  ASSERT_TRUE(reading.opened());
  EXPECT_EQ(zemconv({"query", "acme"}).status, exit_success);
  EXPECT_EQ(zemconv({"find", "acme"}).status, exit_success);
}

TEST_F(Query, ASearchNeedsOneTextOfUtf8) {
  struct Wrong {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Wrong> wrong = {
      {{"query"}, "zemconv: query needs one TEXT to look for (zemconv --help tells the usage)\n"},
      {{"find", "a", "b"},
       "zemconv: find needs one TEXT to look for (zemconv --help tells the usage)\n"},
      {{"query", "\xC5sa"}, "zemconv: the text to look for is not UTF-8\n"},
      {{"find", "\xC5sa"}, "zemconv: the text to look for is not UTF-8\n"},
  };
  for (const Wrong& w : wrong) {
    SCOPED_TRACE(w.args.front());
    const testing::ConvRun run = zemconv(w.args);
    EXPECT_EQ(run.status, exit_failure);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, w.err);
  }
}

}  // namespace
}  // namespace conv
