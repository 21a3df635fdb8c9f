#include "common/codepage.h"

#include <gtest/gtest.h>

using namespace varno;

TEST(Codepage, HungarianLettersRoundTrip) {
  const std::string utf8 = "árvíztűrő tükörfúrógép ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP";
  const std::string cp = Utf8ToCp1250(utf8);
  EXPECT_EQ(cp.size(), 45u);  // one byte per letter
  EXPECT_EQ(static_cast<unsigned char>(cp[0]), 0xE1);  // á
  EXPECT_EQ(static_cast<unsigned char>(cp[6]), 0xFB);  // ű
  EXPECT_EQ(static_cast<unsigned char>(cp[8]), 0xF5);  // ő
  EXPECT_EQ(Cp1250ToUtf8(cp), utf8);
}

// The one decoder behind every UTF-8 text of both programs: a sequence that is
// not well-formed makes the whole text fail (the value becomes empty). Document
// values take sequences of one to three bytes only: a four-byte one fails them
// too (`doc` is false for those rows), in the viewer and the checker alike.
TEST(Codepage, Utf8DecodingRules) {
  struct Case {
    const char* what;
    std::string in;
    bool ok;
    std::string out;
    bool doc = ok;  // what a document value gives
  } cases[] = {
      {"empty", "", true, ""},
      {"ASCII", "abc", true, "abc"},
      {"two bytes, lowest", "\xC2\xA0", true, "\xA0"},
      {"two bytes, Hungarian", "\xC5\x91", true, "\xF5"},            // ő
      {"two bytes, highest", "\xDF\xBF", true, "?"},                 // U+07FF
      {"three bytes, lowest", "\xE0\xA0\x80", true, "?"},            // U+0800
      {"three bytes, euro sign", "\xE2\x82\xAC", true, "\x80"},
      {"three bytes, not in the code page", "\xE4\xB8\xAD", true, "?"},
      {"three bytes, just below surrogates", "\xED\x9F\xBF", true, "?"},  // U+D7FF
      {"three bytes, just above surrogates", "\xEE\x80\x80", true, "?"},  // U+E000
      {"three bytes, highest", "\xEF\xBF\xBF", true, "?"},           // U+FFFF
      {"four bytes, lowest", "\xF0\x90\x80\x80", true, "?", false},         // U+10000
      {"four bytes, emoji among letters", "a\xF0\x9F\x98\x80" "b", true, "a?b", false},
      {"four bytes, highest", "\xF4\x8F\xBF\xBF", true, "?", false},        // U+10FFFF
      {"overlong slash C0 AF", "H\xC0\xAF" "F", false, ""},
      {"overlong C1", "\xC1\xBF", false, ""},
      {"overlong three bytes", "\xE0\x80\xAF", false, ""},
      {"overlong three bytes, highest", "\xE0\x9F\xBF", false, ""},
      {"overlong four bytes", "\xF0\x80\x80\xAF", false, ""},
      {"overlong four bytes, highest", "\xF0\x8F\xBF\xBF", false, ""},
      {"high surrogate ED A0 80", "H\xED\xA0\x80UF", false, ""},
      {"low surrogate", "\xED\xBF\xBF", false, ""},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, ""},
      {"byte F5", "\xF5\x80\x80\x80", false, ""},
      {"byte F8", "\xF8\x88\x80\x80\x80", false, ""},
      {"byte FE", "a\xFE", false, ""},
      {"byte FF", "\xFF", false, ""},
      {"stray continuation byte", "a\x80", false, ""},
      {"Windows-1250 a-acute before a plain letter", "\xE1" "a", false, ""},
      {"truncated two bytes", "ab\xC3", false, ""},
      {"truncated three bytes", "\xE2\x82", false, ""},
      {"truncated four bytes", "\xF0\x9F\x98", false, ""},
      {"three-byte lead cut by ASCII", "\xE2\x82" "a", false, ""},
      {"four-byte lead cut by a new lead", "\xF0\x9F\xC3\xA1", false, ""},
  };
  for (const auto& c : cases) {
    std::string out = "junk";
    EXPECT_EQ(Utf8ToCp1250(c.in, out), c.ok) << c.what;
    EXPECT_EQ(out, c.out) << c.what;
    EXPECT_EQ(Utf8ToCp1250(c.in), c.out) << c.what;
    std::string value = "junk";
    EXPECT_EQ(DocumentTextToCp1250(c.in, value), c.doc) << c.what;
    EXPECT_EQ(value, c.doc ? c.out : std::string()) << c.what;
  }
}

TEST(Codepage, CaseMappingCoversAccentedLetters) {
  EXPECT_EQ(UpperCase(W("bankkártya ő ű")), W("BANKKÁRTYA Ő Ű"));
  EXPECT_EQ(LowerCase(W("ÁFA")), W("áfa"));
  EXPECT_EQ(AsciiLower(W("ÁFA")), W("Áfa"));
  EXPECT_TRUE(StartsWithNoCase(W("Bankköltség"), "BANK"));
  EXPECT_TRUE(StartsWithNoCase(W("ÁFA alap"), W("áfa")));
  EXPECT_FALSE(StartsWithNoCase("Ba", "Bank"));
}
