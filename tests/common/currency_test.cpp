// Currency values: read from a document's text, written exactly, shown with two
// decimals.
#include "common/currency.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <utility>

#include "common/textutil.h"

using namespace varno;

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

}  // namespace

TEST(Currency, AmountsRoundHalfToEvenAtTheFourthDecimal) {
  const std::pair<const char*, int64_t> good[] = {
      {"1234.5", 12345000},       {"1234,5", 12345000},     {"-1E3", -10000000},        {"1,5E3", 15000000},
      {"1.5e-2", 150},            {" 7 ", 70000},           {"+0", 0},                  {"5,", 50000},
      {",5", 5000},               {"0.00005", 0},           {"0.00015", 2},             {"0.00025", 2},
      {"0.000250001", 3},         {"-12.34565", -123456},   {"-12.34575", -123458},     {"0.00004999", 0},
      {"123456.123456", 1234561235}, {"1e-400", 0},         {"0e999999", 0},            {"00012.30", 123000},
      {"922337203685477.5807", std::numeric_limits<int64_t>::max()},
      {"-922337203685477.5808", std::numeric_limits<int64_t>::min()},
  };
  for (const auto& [in, want] : good) {
    int64_t got = -1;
    EXPECT_TRUE(TryParseAmount4(in, got)) << in;
    EXPECT_EQ(got, want) << in;
  }
  // Thousands separators, two decimal points (also "1.234,50", which reads as
  // 1,234,50), tabs, signs without digits, a bare exponent, an amount beyond the
  // range of four-decimal amounts.
  for (const char* bad : {"", " ", "1 234,50", "1.234,50", "1,2,3", "\t1", "1\t", "-", ".", "1e", "e5", "1e+",
                          "12a", "0x10", "$10", "922337203685477.5808", "1e400", "--1", "1,5E3,1"}) {
    int64_t got;
    EXPECT_FALSE(TryParseAmount4(bad, got)) << bad;
  }
}

TEST(Currency, AmountSyntaxAgreesWithTheSharedDecimalSyntax) {
  // Whatever the shared decimal syntax accepts ("." read as ","), the amount
  // reader accepts, and the other way round, within the amount range.
  for (const char* s : {"1", "-1,5", "1.5", " 2,25 ", "1e3", "1E-3", ",5", "5,", "1,,5", "1 5", "+", "e", "1e",
                        "1.2.3", "0,0001", "-,5E+2", "12345678901234"}) {
    double d;
    int64_t a;
    EXPECT_EQ(TryStrToFloat(ReplaceAll(s, ".", ","), d), TryParseAmount4(s, a)) << s;
  }
}

TEST(Currency, TextsAreExactAndReadBack) {
  const std::pair<CurrencySum, const char*> texts[] = {
      {0, "0"},
      {12345, "1.2345"},
      {-1, "-0.0001"},
      {10000, "1"},
      {1234500, "123.45"},
      {-25000, "-2.5"},
      {1000000000000000001, "100000000000000.0001"},
      {kMax, "922337203685477.5807"},
      {kMin, "-922337203685477.5808"},
      // Sums: a million of the largest amount, and beyond.
      {CurrencySum(kMax) * 1000000, "922337203685477580700"},
      {CurrencySum(kMin) * 3 - 1, "-2767011611056432.7425"},
  };
  for (const auto& [value, text] : texts) {
    EXPECT_EQ(CurrencyText(value), text);
    std::string appended = "x";
    AppendCurrencyText(appended, value);
    EXPECT_EQ(appended, std::string("x") + text);
  }
  // Every value a table holds reads back from its text as it was.
  std::mt19937_64 rng(3);
  for (int i = 0; i < 20000; ++i) {
    const int64_t v = static_cast<int64_t>(rng()) >> (i % 64);
    int64_t back = 0;
    ASSERT_TRUE(TryParseAmount4(CurrencyText(v), back)) << v;
    ASSERT_EQ(back, v);
  }
}

TEST(Currency, ShownWithTwoDecimalsInDigitGroups) {
  const std::pair<CurrencySum, const char*> shown[] = {
      {0, "0,00"},
      {55000, "5,50"},
      {10000000, "1 000,00"},
      {12345678910, "1 234 567,89"},
      {-12345000, "-1 234,50"},
      {-10, "0,00"},  // rounds to zero: no sign
      {-49, "0,00"},
      {-50, "-0,01"},  // halves away from zero
      {1250, "0,13"},
      {9999999990, "1 000 000,00"},  // rounds up into a new group
      {123456789, "12 345,68"},
      {kMax, "922 337 203 685 477,58"},
      {kMin, "-922 337 203 685 477,58"},
      {CurrencySum(kMax) * 1000000, "922 337 203 685 477 580 700,00"},
  };
  for (const auto& [value, text] : shown) EXPECT_EQ(CurrencyDisplay(value), text) << CurrencyText(value);
}
