#pragma once
// The digit tests of the item amounts. Benford's law: the first digit, the second
// digit and the first two digits of the integer part of every absolute amount of
// at least 10, against the expected distribution, with the mean absolute
// deviation and its conformity range, the chi-square, and the digits that stand
// out most; the items behind every digit are listed on demand (BenfordItems). Of
// the same amounts: the last two digits of the integer part against a uniform
// distribution, and the repeated values (number bunching).
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/ledger_view.h"

namespace varno::analysis {


enum class Conformity { Close, Acceptable, Marginal, Nonconformity };

// "close", "acceptable", "marginal", "nonconformity".
const char* ConformityName(Conformity c);
// Hungarian wording (Windows-1250): "szoros megfelelés", ...
std::string ConformityText(Conformity c);

// The upper limits of the mean absolute deviation of the first three ranges.
struct ConformityLimits {
  double close, acceptable, marginal;
};
constexpr ConformityLimits kFirstDigitLimits{0.006, 0.012, 0.015};
constexpr ConformityLimits kFirstTwoDigitsLimits{0.0012, 0.0018, 0.0022};
constexpr ConformityLimits kSecondDigitLimits{0.008, 0.010, 0.012};
Conformity ConformityOf(double mad, const ConformityLimits& limits);

struct BenfordTest {
  int first = 1;                  // the first digit value: 1, 0 for the second digit, 10 for two digits
  int last = 9;                   // 9, or 99
  std::vector<int64_t> counts;    // per digit value first..last
  std::vector<double> expected;   // expected proportion per digit value
  std::vector<double> z;          // z statistic per digit value (0 when n is 0)
  int64_t n = 0;                  // amounts counted
  std::optional<double> mad;      // none when n is 0
  std::optional<Conformity> conformity;
  double chiSquare = 0;
  int degreesOfFreedom = 0;
  double chiSquareCritical = 0;   // at the 5 % level
  std::vector<int> standOut;      // digit values of the largest z, largest first

  int64_t CountOf(int digit) const { return counts[static_cast<size_t>(digit - first)]; }
  double ExpectedOf(int digit) const { return expected[static_cast<size_t>(digit - first)]; }
  double ActualOf(int digit) const {
    return n == 0 ? 0.0 : static_cast<double>(CountOf(digit)) / static_cast<double>(n);
  }
};

// The last two digits of the integer part (00 to 99), each expected as often.
struct LastTwoDigitsTest {
  std::array<int64_t, 100> counts{};
  int64_t n = 0;
  double chiSquare = 0;
  static constexpr int kDegreesOfFreedom = 99;
  static constexpr double kChiSquareCritical = 123.225;  // at the 5 % level
};

struct RepeatedValue {
  Amount amount = 0;
  int64_t count = 0;
};

// Number bunching: how often the amounts repeat.
struct RepeatedValuesTest {
  int64_t n = 0;           // amounts counted
  int64_t distinct = 0;    // distinct amounts among them
  // The average frequency: the sum of the squared counts of the distinct amounts
  // over n, i.e. how many items share the amount of an item, on average. 1 when
  // no amount repeats; none when n is 0.
  std::optional<double> averageFrequency;
  // The most frequent amounts that occur more than once: most items first, then
  // by amount. Their items come from RepeatedValueItems.
  std::vector<RepeatedValue> top;
  static constexpr size_t kTopCount = 20;
};

struct BenfordResult {
  BenfordTest firstDigit;
  BenfordTest firstTwoDigits;
  BenfordTest secondDigit;
  LastTwoDigitsTest lastTwoDigits;
  RepeatedValuesTest repeatedValues;
};

// The first two digits of the integer part of |amount| (10..99), or 0 when it is
// below 10.
int FirstTwoDigits(Amount amount);
// The last two digits of the integer part of |amount| (0..99).
inline int LastTwoDigits(Amount amount) {
  const Amount units = amount / kAmountScale;  // towards zero: the integer part
  return static_cast<int>((units < 0 ? -units : units) % 100);
}

// Counts the digits item by item (the repeated values are RepeatedValuesCounter's).
class BenfordCounter {
 public:
  void Visit(const ItemContext& item) {
    const int d = FirstTwoDigits(item.amount);
    if (d == 0) return;
    ++pairCounts_[static_cast<size_t>(d - 10)];
    ++lastTwo_[static_cast<size_t>(LastTwoDigits(item.amount))];
  }
  BenfordResult Finish() const;

 private:
  std::array<int64_t, 90> pairCounts_{};
  std::array<int64_t, 100> lastTwo_{};
};

// The repeated values: the amounts are kept item by item, then sorted and counted.
class RepeatedValuesCounter {
 public:
  // `items`: how many items the walk has, to keep room for their amounts at once.
  explicit RepeatedValuesCounter(int32_t items = 0) { amounts_.reserve(static_cast<size_t>(std::max(0, items))); }
  void Visit(const ItemContext& item) {
    // An item's amount is a cell's value: 64 bits hold it.
    if (FirstTwoDigits(item.amount) != 0) amounts_.push_back(static_cast<int64_t>(item.amount));
  }
  RepeatedValuesTest Finish();

 private:
  std::vector<int64_t> amounts_;
};

// The digit counts, and the repeated values, in one walk over the items each.
BenfordResult ComputeBenford(const LedgerView& view, Feedback& feedback);
RepeatedValuesTest FindRepeatedValues(const LedgerView& view, Feedback& feedback);

// The positions of the items of each of the repeated values (test.top), in item order.
std::vector<std::vector<int32_t>> RepeatedValueItems(const LedgerView& view, const RepeatedValuesTest& test);

// The positions of the items behind a digit (1..9) or a pair of first digits
// (10..99), in item order.
std::vector<int32_t> BenfordItems(const LedgerView& view, int digits);

}  // namespace varno::analysis
