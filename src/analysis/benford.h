#pragma once
// Benford's law on the item amounts: the first digit and the first two digits of
// the integer part of every absolute amount of at least 10, against the expected
// distribution, with the mean absolute deviation and its conformity range, the
// chi-square, and the digits that stand out most. The items behind every digit
// are listed on demand (BenfordItems).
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
Conformity ConformityOf(double mad, const ConformityLimits& limits);

struct BenfordTest {
  int first = 1;                  // the first digit value: 1, or 10 for two digits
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

struct BenfordResult {
  BenfordTest firstDigit;
  BenfordTest firstTwoDigits;
};

// The first two digits of the integer part of |amount| (10..99), or 0 when it is
// below 10.
int FirstTwoDigits(Amount amount);

// Counts the amounts item by item.
class BenfordCounter {
 public:
  void Visit(const ItemContext& item) {
    const int d = FirstTwoDigits(item.amount);
    if (d != 0) ++pairCounts_[static_cast<size_t>(d - 10)];
  }
  BenfordResult Finish() const;

 private:
  std::array<int64_t, 90> pairCounts_{};
};

// One walk over the items.
BenfordResult ComputeBenford(const LedgerView& view, Feedback& feedback);

// The positions of the items behind a digit (1..9) or a pair of first digits
// (10..99), in item order.
std::vector<int32_t> BenfordItems(const LedgerView& view, int digits);

}  // namespace varno::analysis
