// Every text that leaves the desk is UTF-8: each export of a folder whose names, comments, tasks
// and appointments hold the accented letters of code page 437 writes them as their UTF-8 forms.
#include <gtest/gtest.h>

#include "console/cp437.h"
#include "console/testing/session.h"
#include "conv/conv_testing.h"
#include "conv/utf8.h"
#include "desk_files/desk_testing.h"
#include "desk_files/events.h"

namespace conv {
namespace {

using Exports = console::testing::LayerFixture;

// The accented letters of code page 437 (0x80-0x9A and 0xA0-0xA5), in pieces that fit the fields.
constexpr std::string_view letters = "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜáíóúñÑ";
constexpr std::string_view first = "Çüéâäàåçêë";
constexpr std::string_view last = "èïîìÄÅÉæÆô";
constexpr std::string_view remark = "öòûùÿÖÜáíóúñÑ";
constexpr std::string_view early = "ÇüéâäàåçêëèïîìÄÅ";
constexpr std::string_view late = "ÉæÆôöòûùÿÖÜáíóúñÑ";

std::string cp437(std::string_view utf8) {
  return console::utf8_to_cp437(utf8);
}

std::string appointment(std::string_view date, std::string_view time, std::string_view text) {
  return console::testing::record_of(
      desk::event_layout,
      {{desk::event_date, date}, {desk::event_time, time}, {desk::event_text, cp437(text)}});
}

// The text with the folds of iCalendar and vCard lines joined.
std::string unfolded(std::string text) {
  for (std::size_t at; (at = text.find("\r\n ")) != std::string::npos;) text.erase(at, 3);
  return text;
}

TEST_F(Exports, EveryExportWritesTheLettersOfCodePage437AsUtf8) {
  ASSERT_EQ(std::string(first) + std::string(last) + std::string(remark), letters);
  ASSERT_EQ(std::string(early) + std::string(late), letters);
  ASSERT_EQ(cp437(letters).size(), 33u) << "each letter is one byte of the code page";
  testing::book_of({{{first_name, cp437(first)},
                     {last_name, cp437(last)},
                     {comment, cp437(remark)},
                     {birth_date, "042360"}}},
                   {1})
      .put(dir());
  put_file("ZEM-TODO.FIL", desk::testing::a_task("AB", cp437(letters), "031091").bytes());
  put_file("ZEMDON91.FIL", desk::testing::done_record("AB", cp437(letters), "02-11-1991"));
  put_file("ZEMEVT91.FIL", appointment("0305", "0930", early) + appointment("0306", "", late));

  const std::string name = std::string(first) + " " + std::string(last);
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> texts;
  } cases[] = {
      {{"export", "vcard"}, {name, std::string(remark)}},
      {{"export", "csv"}, {std::string(first), std::string(last), std::string(remark)}},
      {{"export", "csv", "--format", "abook"}, {name, std::string(remark)}},
      {{"export", "csv", "--format", "abook-all"}, {name, std::string(remark)}},
      {{"export", "csv", "--format", "google"},
       {std::string(first), std::string(last), std::string(remark)}},
      {{"export", "csv", "--format", "outlook"},
       {std::string(first), std::string(last), std::string(remark)}},
      {{"export", "tasks", "csv"}, {std::string(letters)}},
      {{"export", "done", "csv"}, {std::string(letters)}},
      {{"export", "ical"},
       {"SUMMARY:" + std::string(early), "SUMMARY:" + std::string(late),
        "SUMMARY:" + std::string(letters), "SUMMARY:Birthday: " + name}},
  };
  for (const auto& row : cases) {
    const std::string command = ::testing::PrintToString(row.args);
    const testing::ConvRun run = testing::zemconv(row.args);
    ASSERT_EQ(run.status, exit_success) << command << ": " << run.err;
    EXPECT_EQ(checked_utf8(run.out).error, "") << command;
    const std::string text = unfolded(run.out);
    for (const std::string& expected : row.texts) {
      EXPECT_NE(text.find(expected), std::string::npos) << command << " lacks " << expected;
    }
  }
}

}  // namespace
}  // namespace conv
