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

TEST(Codepage, Utf8DecodingRules) {
  struct Case {
    std::string in;
    bool ok;
    std::string out;
  } cases[] = {
      {"abc", true, "abc"},
      {"\xE2\x82\xAC", true, "\x80"},     // euro sign
      {"\xE4\xB8\xAD", true, "?"},        // a character Windows-1250 lacks
      {"\xE1" "a", false, ""},           // a Windows-1250 á followed by a plain letter
      {"\x80", false, ""},               // stray continuation byte
      {"\xC3", false, ""},               // truncated sequence
      {"\xF0\x9F\x98\x80", false, ""},   // four-byte sequence
      {"", true, ""},
  };
  for (const auto& c : cases) {
    std::string out = "junk";
    EXPECT_EQ(Utf8ToCp1250(c.in, out), c.ok) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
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
