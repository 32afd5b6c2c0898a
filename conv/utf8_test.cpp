// The UTF-8 checks of exchange files, folded or not, and the code page 437 forms that every import
// gives a text: the code page's own characters, the nearest form of a typographic one, else "?".
#include "conv/utf8.h"

#include <gtest/gtest.h>

namespace conv {
namespace {

TEST(Utf8, TextsTakeTheirCodePage437FormsAndNameTheFirstCharacterLeftAsAQuestionMark) {
  const struct {
    std::string_view text, stored, replaced;
  } cases[] = {
      {"Café Æble Çüéâäàåçêëèïîì ÄÅÉæÆôöòûùÿÖÜáíóúñÑ ß ½ ░", "", ""},
      {"Konzert – Philharmonie — Saal", "Konzert - Philharmonie - Saal", ""},
      {"‘single’ “double” „low“ ‚low‘", "'single' \"double\" \"low\" ,low'", ""},
      {"Wait…", "Wait...", ""},
      {"5\u202F€ or 5\u2009€, 5\u00A0€", "5 EUR or 5 EUR, 5\u00A0EUR", ""},
      {"Soft\u00ADhyphen, O\u02BCBrien, 2\u00D73, 10\u22125", "Softhyphen, O'Brien, 2x3, 10-5", ""},
      {"ACME™ ©1991 ®", "ACMETM (C)1991 (R)", ""},
      {"Dvořák – Šárka", "Dvo?ák - ?árka", "U+0159 (ř)"},
      {"Tea 🍵", "Tea ?", "U+1F375 (🍵)"},
      {"tab\there", "tab?here", "U+0009"},
  };
  for (const auto& row : cases) {
    const std::string_view stored = row.stored.empty() ? row.text : row.stored;
    std::string replaced;
    EXPECT_EQ(with_cp437_characters(row.text, replaced), stored) << row.text;
    EXPECT_EQ(replaced, row.replaced) << row.text;
    EXPECT_EQ(first_outside_cp437(row.text).value_or(""), row.replaced) << row.text;
  }
}

TEST(Utf8, StoredBytesAndTextsGoBothWaysWithoutThePadding) {
  const struct {
    std::string_view stored, text;
  } cases[] = {
      {"Smith     ", "Smith"},
      {std::string_view("Smith\0 \0 ", 10), "Smith"},
      {std::string_view("a\0b  ", 6), "a b"},
      {"  indented ", "  indented"},
      {"\x80\x81 \xFF ", "Çü \u00A0"},
      {"\x01\x7F", "\u263A\u2302"},
      {"          ", ""},
      {"", ""},
  };
  for (const auto& row : cases) EXPECT_EQ(utf8_of_stored(row.stored), row.text) << row.text;
  std::string replaced;
  EXPECT_EQ(cp437_bytes_of("Plain ASCII, 1-2", replaced), "Plain ASCII, 1-2");
  EXPECT_EQ(cp437_bytes_of("Ça – ř", replaced),
            "\x80"
            "a - ?");
  EXPECT_EQ(replaced, "U+0159 (ř)");
}

TEST(Utf8, AFoldedFileMayFoldInsideACharacterButNothingElseMayBreakOne) {
  const struct {
    const char* name;
    std::string_view file;
    std::string error;
  } cases[] = {
      {"CRLF and space inside ü", "SUMMARY:Gr\xC3\r\n \xBC\xC3\x9F\r\n", ""},
      {"LF and tab inside €", "A:\xE2\x82\n\t\xAC\nB:\xE2\n \x82\r\n \xAC\n", ""},
      {"a fold between characters", "A:\xC3\xBC\r\n \xC3\xBC\r\n", ""},
      {"a line end without a fold", "A:x\r\nB:\xC3\r\nC:\xBC\r\n", "line 2: the text is not UTF-8"},
      {"a fold before a lead byte", "A:x\r\nB:\xC3\r\n \xC3\xBC\r\n",
       "line 2: the text is not UTF-8"},
      {"a bad byte after folds", "A:\xC3\r\n \xBC\r\n x\r\nB:\xFF\r\n",
       "line 4: the text is not UTF-8"},
  };
  for (const auto& row : cases) {
    const Utf8Text checked = checked_folded_utf8(row.file);
    EXPECT_EQ(checked.error, row.error) << row.name;
    EXPECT_EQ(checked.text, row.error.empty() ? row.file : "") << row.name;
  }
  EXPECT_EQ(checked_utf8("SUMMARY:Gr\xC3\r\n \xBC\r\n").error, "line 1: the text is not UTF-8")
      << "a file without folds, such as CSV, may not break a character over two lines";
  EXPECT_EQ(checked_folded_utf8("\xEF\xBB\xBF"
                                "A:\xC3\n \xBC")
                .text,
            "A:\xC3\n \xBC");
}

}  // namespace
}  // namespace conv
