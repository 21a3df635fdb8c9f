/*
 * Tests the item amounts for unusual digit patterns. BenfordCounter counts pairs of first digits
 * and pairs of last digits during a walk; its Finish folds the first pairs into the single-digit
 * counts and lets Evaluate score each set against Benford's law. RepeatedValuesCounter keeps the
 * amounts themselves and finds equal runs after sorting. Both counters leave out amounts below 10
 * units through FirstTwoDigits, so they work on the same items. BenfordItems and
 * RepeatedValueItems walk the view again to find the items behind a result.
 */
#include "analysis/benford.h"

#include <algorithm>
#include <cmath>

#include "analysis/progress.h"
#include "common/codepage.h"

namespace varno::analysis {

const char* ConformityName(Conformity c) {
  switch (c) {
    case Conformity::Close: return "close";
    case Conformity::Acceptable: return "acceptable";
    case Conformity::Marginal: return "marginal";
    case Conformity::Nonconformity: return "nonconformity";
  }
  return "";
}

std::string ConformityText(Conformity c) {
  switch (c) {
    case Conformity::Close: return W("szoros megfelelés");
    case Conformity::Acceptable: return W("elfogadható megfelelés");
    case Conformity::Marginal: return W("határeset");
    case Conformity::Nonconformity: return W("nem megfelelő");
  }
  return {};
}

// A limit belongs to the better range: with kFirstDigitLimits a deviation of 0.006 is still Close,
// and 0.0121 is Marginal.
Conformity ConformityOf(double mad, const ConformityLimits& limits) {
  if (mad <= limits.close) return Conformity::Close;
  if (mad <= limits.acceptable) return Conformity::Acceptable;
  if (mad <= limits.marginal) return Conformity::Marginal;
  return Conformity::Nonconformity;
}

// Drops the sign and the fraction, then digits from the right: -1234.56 goes through 1234 and 123
// to 12, while 9.99 becomes 9 and gives 0.
int FirstTwoDigits(Amount amount) {
  Amount units = AbsAmount(amount) / kAmountScale;
  if (units < 10) return 0;
  while (units >= 100) units /= 10;
  return static_cast<int>(units);
}

namespace {

// The expected proportions of Benford's law: of the first digit (or the first
// two) `d`, and of the second digit `d`.
double LeadingProbability(int d) { return std::log10(1.0 + 1.0 / static_cast<double>(d)); }
// Adds up the nine pairs that end in d: for 0 these are 10, 20, ... 90, about 0.120 together.
double SecondDigitProbability(int d) {
  double p = 0;
  for (int first = 1; first <= 9; ++first) p += LeadingProbability(10 * first + d);
  return p;
}

// Expects t.counts filled beforehand with one entry per digit value from first to last; everything
// else in t is derived from it here.
void Evaluate(BenfordTest& t, int first, int last, double (*probability)(int), const ConformityLimits& limits,
              double critical, size_t standOutCount) {
  t.first = first;
  t.last = last;
  const size_t bins = static_cast<size_t>(last - first + 1);
  t.expected.resize(bins);
  t.z.assign(bins, 0.0);
  t.degreesOfFreedom = static_cast<int>(bins) - 1;
  t.chiSquareCritical = critical;
  t.n = 0;
  for (int64_t c : t.counts) t.n += c;
  for (size_t i = 0; i < bins; ++i) t.expected[i] = probability(first + static_cast<int>(i));
  // Without amounts the expected proportions are still filled in, but mad and conformity stay
  // unset and nothing below divides by zero.
  if (t.n == 0) return;
  const double n = static_cast<double>(t.n);
  double deviation = 0, chi = 0;
  for (size_t i = 0; i < bins; ++i) {
    const double actual = static_cast<double>(t.counts[i]) / n;
    const double e = t.expected[i];
    const double diff = std::fabs(actual - e);
    deviation += diff;
    const double expectedCount = e * n;
    chi += (static_cast<double>(t.counts[i]) - expectedCount) * (static_cast<double>(t.counts[i]) - expectedCount) /
           expectedCount;
    // The z statistic with the continuity correction, which is left out when it
    // is larger than the difference itself.
    const double correction = 1.0 / (2.0 * n);
    // For digit 1 seen 40 times in 100 amounts, diff is 0.4 - 0.301 = 0.099 and the correction
    // 0.005, which leaves 0.094; over a standard error of 0.046 that makes z about 2.05.
    const double numerator = diff > correction ? diff - correction : diff;
    t.z[i] = numerator / std::sqrt(e * (1.0 - e) / n);
  }
  t.mad = deviation / static_cast<double>(bins);
  t.conformity = ConformityOf(*t.mad, limits);
  t.chiSquare = chi;
  std::vector<int> order(bins);
  for (size_t i = 0; i < bins; ++i) order[i] = static_cast<int>(i);
  // The stable sort keeps equal z values in digit order, so the list of digits that stand out is
  // the same on every run.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return t.z[static_cast<size_t>(a)] > t.z[static_cast<size_t>(b)]; });
  for (size_t k = 0; k < std::min(standOutCount, bins); ++k) t.standOut.push_back(first + order[k]);
}

}  // namespace

std::vector<int32_t> BenfordItems(const LedgerView& view, int digits) {
  std::vector<int32_t> positions;
  const bool one = digits >= 1 && digits <= 9;
  // A value that is neither a digit 1..9 nor a pair 10..99 gives an empty list, not an error.
  if (!one && (digits < 10 || digits > 99)) return positions;
  const int32_t n = view.ItemCount();
  for (int32_t p = 0; p < n; ++p) {
    const int d = FirstTwoDigits(view.ItemAmount(view.RowAt(p)));
    if (d != 0 && (one ? d / 10 : d) == digits) positions.push_back(p);
  }
  return positions;
}

BenfordResult ComputeBenford(const LedgerView& view, Feedback& feedback) {
  BenfordCounter counter;
  ForEachItem(view, feedback, [&](const ItemContext& c) { counter.Visit(c); });
  return counter.Finish();
}

BenfordResult BenfordCounter::Finish() const {
  BenfordResult r;
  r.firstDigit.counts.assign(9, 0);
  r.secondDigit.counts.assign(10, 0);
  r.firstTwoDigits.counts.assign(pairCounts_.begin(), pairCounts_.end());
  // Index k stands for the pair k + 10. Pair 37 is k = 27: 27 / 10 = 2 is the slot of first digit
  // 3, as that array starts at 1, and 27 % 10 = 7 is the slot of second digit 7.
  for (size_t k = 0; k < 90; ++k) {
    r.firstDigit.counts[k / 10] += pairCounts_[k];
    r.secondDigit.counts[k % 10] += pairCounts_[k];
  }
  // Chi-square at the 5 % level: 8, 89 and 9 degrees of freedom.
  Evaluate(r.firstDigit, 1, 9, LeadingProbability, kFirstDigitLimits, 15.507, 3);
  Evaluate(r.firstTwoDigits, 10, 99, LeadingProbability, kFirstTwoDigitsLimits, 112.022, 5);
  Evaluate(r.secondDigit, 0, 9, SecondDigitProbability, kSecondDigitLimits, 16.919, 3);

  LastTwoDigitsTest& last = r.lastTwoDigits;
  last.counts = lastTwo_;
  for (int64_t c : last.counts) last.n += c;
  if (last.n > 0) {
    const double expected = static_cast<double>(last.n) / 100.0;
    for (int64_t c : last.counts) last.chiSquare += (static_cast<double>(c) - expected) * (static_cast<double>(c) - expected) / expected;
  }
  return r;
}

// Moves the kept amounts out of the counter, so it is meant to be called once, after the walk.
RepeatedValuesTest RepeatedValuesCounter::Finish() {
  RepeatedValuesTest out;
  // Sorted in place: no second array beside the amounts of every item.
  std::vector<int64_t> amounts = std::move(amounts_);
  // The amounts keep their sign, so 500 and -500 end up in different runs and do not count as a
  // repeat.
  std::sort(amounts.begin(), amounts.end());
  out.n = static_cast<int64_t>(amounts.size());
  if (amounts.empty()) return out;
  // Runs of equal amounts: their count, and the ones that repeat.
  double squares = 0;
  std::vector<RepeatedValue> repeated;
  for (size_t i = 0; i < amounts.size();) {
    size_t j = i + 1;
    while (j < amounts.size() && amounts[j] == amounts[i]) ++j;
    const auto f = static_cast<double>(j - i);
    // Amounts 50, 50, 50 and 70 give 9 + 1 = 10, and 10 / 4 items makes an average frequency of
    // 2.5.
    squares += f * f;
    ++out.distinct;
    if (j - i >= 2) repeated.push_back(RepeatedValue{amounts[i], static_cast<int64_t>(j - i)});
    i = j;
  }
  out.averageFrequency = squares / static_cast<double>(out.n);
  const size_t keep = std::min(repeated.size(), RepeatedValuesTest::kTopCount);
  // Only the entries that are kept get sorted. Ties in count are settled by amount, so the cut at
  // kTopCount does not depend on chance.
  std::partial_sort(repeated.begin(), repeated.begin() + static_cast<std::ptrdiff_t>(keep), repeated.end(),
                    [](const RepeatedValue& a, const RepeatedValue& b) {
                      return a.count != b.count ? a.count > b.count : a.amount < b.amount;
                    });
  repeated.resize(keep);
  out.top = std::move(repeated);
  return out;
}

RepeatedValuesTest FindRepeatedValues(const LedgerView& view, Feedback& feedback) {
  RepeatedValuesCounter counter(view.ItemCount());
  ForEachItem(view, feedback, [&](const ItemContext& c) { counter.Visit(c); });
  return counter.Finish();
}

std::vector<std::vector<int32_t>> RepeatedValueItems(const LedgerView& view, const RepeatedValuesTest& test) {
  std::vector<std::pair<Amount, size_t>> wanted;  // amount, index in test.top; by amount
  for (size_t k = 0; k < test.top.size(); ++k) wanted.emplace_back(test.top[k].amount, k);
  std::sort(wanted.begin(), wanted.end());
  std::vector<std::vector<int32_t>> positions(test.top.size());
  const int32_t n = view.ItemCount();
  for (int32_t p = 0; p < n && !wanted.empty(); ++p) {
    const Amount a = view.ItemAmount(view.RowAt(p));
    // Index 0 is the smallest second member a pair can have, so the search lands on the entry of
    // this amount whatever its index in test.top is.
    const auto it = std::lower_bound(wanted.begin(), wanted.end(), std::pair<Amount, size_t>(a, 0));
    if (it != wanted.end() && it->first == a) positions[it->second].push_back(p);
  }
  return positions;
}

}  // namespace varno::analysis
