/*
 * Checks the plain text, number, date, version, percent-escape and CSV helpers against literal
 * inputs and exact results. Each test calls its helpers directly and shares no state with the
 * others. Conversions that report success through a return value are checked for both the flag and
 * the value written, the throwing ones by exception type. Table-driven cases print the failing
 * input, so a broken row can be told from its neighbours.
 */
#include "common/textutil.h"

#include <gtest/gtest.h>

#include "common/errors.h"

using namespace varno;

TEST(TextUtil, IsoDateTimeToDisplay) {
  EXPECT_EQ(IsoDateTimeToDisplay("2017-10-13T08:30:00"), "2017.10.13 08:30:00");
  EXPECT_EQ(IsoDateTimeToDisplay("2017-10-13"), "2017.10.13");
  EXPECT_EQ(IsoDateTimeToDisplay("abc"), "abc");
  // The replacement goes character by character, not by date layout: '-' becomes '.', 'T' becomes
  // a space, and 't' stays.
  EXPECT_EQ(IsoDateTimeToDisplay("t-T"), "t. ");  // case-sensitive
}

TEST(TextUtil, NthCharPosBothPrograms) {
  // Positions count from 1: the second ':' of "08:30:00" has index 5, so the result is 6. Without
  // a third one the default answer is length + 1, here 9, while Checker answers 0.
  EXPECT_EQ(NthCharPos(':', "08:30:00", 2), 6);
  EXPECT_EQ(NthCharPos(':', "08:30:00", 3), 9);
  EXPECT_EQ(NthCharPos(':', "08:30:00", 3, NotFound::Checker), 0);
  EXPECT_EQ(NthCharPos(':', "08:30:00", 0), 9);
  // Empty text gives 0 even by default, not length + 1.
  EXPECT_EQ(NthCharPos(':', "", 1), 0);
  EXPECT_EQ(NthCharPosFromEnd('.', "adat.2017.xml", 1), 10);
  EXPECT_EQ(NthCharPosFromEnd('.', "adat.2017.xml", 2), 5);
  // Counting from the end has a different default for a missing character: -1, but again 0 for
  // empty text.
  EXPECT_EQ(NthCharPosFromEnd('.', "adat", 1), -1);
  EXPECT_EQ(NthCharPosFromEnd('.', "adat", 1, NotFound::Checker), 0);
  EXPECT_EQ(NthCharPosFromEnd('.', "", 1), 0);
}

TEST(TextUtil, GroupThousands) {
  // Only digits before the comma are grouped, from the right. Twelve digits are still grouped,
  // thirteen come back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"999", "999"}, {"1234", "1 234"}, {"1234567", "1 234 567"},
      {"123456789012", "123 456 789 012"}, {"1234567890123", "1234567890123"},
      {"12345,678", "12 345,678"}, {",5", ",5"}, {"1000", "1 000"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(GroupThousands(in), out) << in;
}

TEST(TextUtil, Versions) {
  std::array<int, 5> p{};
  SplitVersion("1.0.1", p);
  EXPECT_EQ(p, (std::array<int, 5>{1, 0, 1, 0, 0}));
  // The array still holds 1, 0, 1 from the previous call, so this passes only if SplitVersion also
  // writes the parts that the text lacks.
  SplitVersion("", p);
  EXPECT_EQ(p, (std::array<int, 5>{0, 0, 0, 0, 0}));
  SplitVersion("2.", p);
  EXPECT_EQ(p, (std::array<int, 5>{2, 0, 0, 0, 0}));
  // The result names the newer side: 1 for the first argument, 2 for the second, 0 for equal.
  // Missing parts count as zero and a comma separates like a dot.
  EXPECT_EQ(CompareVersions("1.0.1.1", "2.0.0.0"), 2);
  EXPECT_EQ(CompareVersions("1,0,1,0", "1.0.1.0"), 0);
  EXPECT_EQ(CompareVersions("2", "1.9.9.9"), 1);
  EXPECT_EQ(CompareVersions("1.2.3.4.5.6", "1.2.3.4.5"), 0);  // a sixth part is ignored
  EXPECT_THROW(CompareVersions("1..0", "2.0.0.0"), ConvertError);
  EXPECT_THROW(CompareVersions("v1.0", "2.0.0.0"), ConvertError);
}

TEST(TextUtil, IntegerSyntax) {
  const std::pair<const char*, int> good[] = {
      {"0", 0}, {"-12", -12}, {"+7", 7}, {"  42", 42}, {"$1F", 31}, {"x10", 16},
      {"X10", 16}, {"0x1a", 26}, {"0xFF", 255}, {"-0x10", -16}, {"-$80000000", -2147483647 - 1},
      {"0012", 12}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
  };
  for (const auto& [in, v] : good) {
    // A value that no row expects, so a conversion that reports success without writing is caught,
    // even for "0".
    int32_t out = -99;
    EXPECT_TRUE(TryStrToInt(in, out)) << in;
    EXPECT_EQ(out, v) << in;
  }
  // "0X" is not one of the hexadecimal introducers: only "$", "x", "X" and "0x".
  for (const char* bad : {"", " ", "12 ", "1.5", "abc", "2147483648", "-2147483649", "$", "0x", "1e3",
                          "\t1", "0X1A", "$-1", "- 1", "0x-1"}) {
    int32_t out;
    EXPECT_FALSE(TryStrToInt(bad, out)) << bad;
  }
  EXPECT_THROW(StrToInt("abc"), ConvertError);
}

TEST(TextUtil, DecimalSyntax) {
  // The decimal sign is the comma, and spaces on both sides are accepted, unlike the trailing
  // space in the integer syntax.
  const std::pair<const char*, double> good[] = {
      {"1234,5", 1234.5}, {" -1,25 ", -1.25}, {"1,5E3", 1500}, {"2e-2", 0.02}, {"7", 7}, {"5,", 5}, {",5", 0.5},
  };
  for (const auto& [in, v] : good) {
    double out = 0;
    EXPECT_TRUE(TryStrToFloat(in, out)) << in;
    EXPECT_DOUBLE_EQ(out, v) << in;
  }
  for (const char* bad : {"", "1 234", "1,2,3", "1.5", "abc", "1e", ",", "-", "1e400"}) {
    double out;
    EXPECT_FALSE(TryStrToFloat(bad, out)) << bad;
  }
  // Ties go to the even neighbour, so 27.5 rises to 28 while 26.5 falls to 26.
  EXPECT_EQ(RoundHalfEven(27.5), 28);
  EXPECT_EQ(RoundHalfEven(26.5), 26);
  EXPECT_EQ(RoundHalfEven(-0.5), 0);
}

TEST(TextUtil, DateSerials) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1900, 3, 1), 61);  // spreadsheet serial agrees from here on
  EXPECT_EQ(EncodeDate(2010, 12, 31), 40543);
  double s;
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, s));
  EXPECT_TRUE(TryEncodeDate(2024, 2, 29, s));
  int y, m, d;
  // The fraction .75 is the time of day and must not push the date to the next day.
  DecodeDate(40543.75, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20101231);
  int hh, mm, ss;
  double f;
  ASSERT_TRUE(TryEncodeTime(10, 20, 30, 0, f));
  DecodeTime(40543 + f, hh, mm, ss);
  EXPECT_EQ(hh * 10000 + mm * 100 + ss, 102030);
}

TEST(TextUtil, HexDigitValues) {
  // The rejected characters include the direct neighbours of the digit and letter ranges, where a
  // wrong bound would show, and a byte that is negative where char is signed.
  const struct {
    char c;
    int expected;
  } cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
               {'g', -1}, {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {' ', -1}, {'\0', -1}, {'\xE1', -1}};
  for (const auto& c : cases) EXPECT_EQ(HexDigitValue(c.c), c.expected) << static_cast<int>(c.c);
}

TEST(TextUtil, PercentDecode) {
  // An incomplete or invalid escape is copied as it stands. In "%%41" the first '%' is not
  // followed by two hex digits, so it stays and "%41" still becomes 'A'.
  const struct {
    std::string text, expected;
  } cases[] = {{"a%20b", "a b"},       {"%C3%A9%c3%a9", "\xC3\xA9\xC3\xA9"},
               {"100%", "100%"},       {"%4", "%4"},
               {"%4g%41", "%4gA"},     {"%%41", "%A"},
               {"%00", std::string(1, '\0')}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(PercentDecode(c.text), c.expected) << c.text;
}

TEST(TextUtil, CsvFieldsQuotedOnlyWhenNeeded) {
  const struct {
    const char* text;
    char separator;
    const char* expected;
  } cases[] = {
      {"plain", ';', "plain"},           {"a,b", ';', "a,b"},         {"a,b", ',', "\"a,b\""},
      {"a;b", ';', "\"a;b\""},           {"say \"x\"", ',', "\"say \"\"x\"\"\""},
      {"two\nlines", ';', "\"two\nlines\""}, {"cr\r", ',', "\"cr\r\""}, {"", ';', ""},
  };
  for (const auto& c : cases) {
    // The text already present must survive, which shows that the field is appended.
    std::string out = "<";
    AppendCsvField(out, c.text, c.separator);
    EXPECT_EQ(out, std::string("<") + c.expected) << c.text;
  }
}
