/*
 * Builds the population of ledger items, settles the sample size and picks the items, in that
 * order: each step takes the result of the one before. Planning searches for the smallest size
 * whose error bound stays under the materiality, or checks a size that was given. Selection lays
 * points along the running total of the sampling units and walks the items once to see where they
 * fall. The size search works in floating point, but the selection is integer arithmetic
 * throughout, so a seed or start reproduces its sample exactly. Wrong parameters come back as a
 * refusal with its text, while a cancel leaves through `feedback`.
 */
#include "analysis/sampling.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>
#include <unordered_map>

#include "analysis/progress.h"
#include "analysis/sampling_stats.h"
#include "common/codepage.h"
#include "common/textutil.h"

namespace varno::analysis {
namespace {

// Whether an account number matches one of the filter's entries.
bool AccountMatches(std::string_view number, const std::vector<std::string>& patterns) {
  // A trailing star makes the entry a prefix: "38*" matches "38" and "381" but not "3", and "*"
  // alone matches every number. Other entries must be equal in full.
  for (const std::string& p : patterns) {
    if (!p.empty() && p.back() == '*') {
      if (number.substr(0, p.size() - 1) == std::string_view(p).substr(0, p.size() - 1)) return true;
    } else if (number == p) {
      return true;
    }
  }
  return false;
}

// The account filter of a walk: each account code is matched once.
class AccountFilter {
 public:
  // The view and the patterns are kept by reference, so both must outlive the filter. The entries
  // of `known_` follow the order of Accounts(), because Matches looks them up by AccountIndex.
  AccountFilter(const LedgerView& view, const std::vector<std::string>& patterns)
      : view_(view), patterns_(patterns) {
    for (const AccountInfo& a : view.Accounts()) known_.push_back(AccountMatches(a.number, patterns) ? 1 : 0);
  }
  bool Active() const { return !patterns_.empty(); }
  // Either side of the item in `row` names a matching account.
  bool Passes(int row) {
    const MemTable& t = view_.Items();
    for (int field : {view_.F().tartozik, view_.F().kovetel}) {
      // A missing side is skipped before its code is read, so whatever the cell yields cannot
      // match by chance.
      if (view_.SideMissing(row, field)) continue;
      if (Matches(t.GetInteger(row, field))) return true;
    }
    return false;
  }

 private:
  bool Matches(int32_t kod) {
    const int i = view_.AccountIndex(kod);
    if (i >= 0) return known_[static_cast<size_t>(i)] != 0;
    // Not in the accounts table: its number is the code in decimal.
    const auto it = unknown_.find(kod);
    if (it != unknown_.end()) return it->second;
    return unknown_[kod] = AccountMatches(view_.AccountNumber(kod), patterns_);
  }

  const LedgerView& view_;
  const std::vector<std::string>& patterns_;
  std::vector<uint8_t> known_;  // per entry of view.Accounts()
  std::unordered_map<int32_t, bool> unknown_;
};

bool Contains(const std::vector<int32_t>& codes, int32_t code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The negation is done in unsigned arithmetic, because the smallest amount has no positive
// counterpart in the signed type: -2^63 becomes 2^63 without overflow.
BookValue MagnitudeOf(Amount a) { return a < 0 ? BookValue(0) - static_cast<BookValue>(a) : BookValue(a); }

std::string CountText(int64_t n) { return GroupThousands(std::to_string(n)); }

std::optional<SamplePlan> Refuse(SamplingRefusal& refusal, std::optional<AnalysisSettingId> setting,
                                 const std::string& text) {
  refusal = {setting, text};
  return std::nullopt;
}

// ceil(x) for 0 <= x, forgiving the rounding of a product of decimals (0.05 * 60):
// a value within 10^-9 above a whole number counts as that number. At most `max`.
int64_t CeilOfProduct(double x, int64_t max = INT64_MAX / 2) {
  const double c = std::ceil(x - 1e-9);
  // The cap is tested before the cast, since converting a double beyond the integer's range is
  // undefined.
  return c >= static_cast<double>(max) ? max : static_cast<int64_t>(c);
}

// Where the walk over n starts: just below `lower`, a size no smaller one can
// beat; past the limit when even that is beyond it.
int64_t FirstSize(double lower, int64_t limit) {
  // The negated comparison also catches an infinite or NaN start. The returned limit + 1 makes the
  // caller's loop end without a single try, which reads as no size found.
  if (!(lower < static_cast<double>(limit))) return limit + 1;
  // One step back absorbs rounding in the logarithms. With a fraction of 0.05, 95% confidence and
  // no expected error, the Poisson start is 59.9, so the walk begins at 58 and stops at 60.
  return std::max<int64_t>(1, static_cast<int64_t>(lower) - 1);
}

// The smallest n in [1, limit] whose bound stays below the fraction; 0 when none.
int64_t SmallestSampleSize(Likelihood likelihood, double fraction, double confidence, double expected,
                           int64_t units, int64_t limit) {
  const double alpha = 1 - confidence;
  switch (likelihood) {
    case Likelihood::Poisson: {
      // The bound only grows with k, and for k = 0 it is -ln(alpha) / n: no n
      // up to that can do.
      for (int64_t n = FirstSize(-std::log(alpha) / fraction, limit); n <= limit; ++n)
        if (PoissonRateBelow(confidence, expected * static_cast<double>(n), static_cast<double>(n), fraction))
          return n;
      return 0;
    }
    case Likelihood::Binomial: {
      // Likewise 1 - alpha^(1/n) for k = 0.
      const int64_t first = fraction < 1 ? FirstSize(std::log(alpha) / std::log1p(-fraction), limit) : 1;
      for (int64_t n = first; n <= limit; ++n) {
        const int64_t k = CeilOfProduct(expected * static_cast<double>(n));
        if (BinomialRateBelow(confidence, static_cast<double>(k), static_cast<double>(n), fraction)) return n;
      }
      return 0;
    }
    case Likelihood::Hypergeometric: {
      // K / N < fraction exactly when K < K*, the smallest count at or above
      // fraction * N; as P(X <= k) falls with K, that holds when K* itself fails:
      // P(X <= k | K*) <= alpha.
      const int64_t kStar =
          std::clamp<int64_t>(CeilOfProduct(fraction * static_cast<double>(units), units), 1, units);
      // Next is given k but no n, so the loop has to start at 1 and call it once for every size;
      // skipping ahead as the other two cases do would break the count. With a fraction of 0.05 of
      // 1 000 units K* is 50, as 49 is the last count below the materiality.
      HypergeometricWalk walk(kStar, units);
      for (int64_t n = 1; n <= limit; ++n) {
        const int64_t k = CeilOfProduct(expected * static_cast<double>(n));
        if (walk.Next(k) <= alpha) return n;
      }
      return 0;
    }
  }
  return 0;
}

// The top 53 bits of the next output as the fraction u / 2^53 of `range`:
// floor(u * range / 2^53), exact for any range below 2^128.
UnitSum Draw(std::mt19937_64& generator, UnitSum range) {
  const UnitSum u = generator() >> 11;
  // Splitting the range at bit 53 keeps both products within 128 bits: u * high stays below 2^128
  // and u * low below 2^106. Since u * high needs no division, only the low part is rounded down.
  const UnitSum high = range >> 53, low = range & ((UnitSum(1) << 53) - 1);
  return u * high + ((u * low) >> 53);
}

// Whether a book value lies in the band (Amount holds every BookValue, the
// smallest amount's 2^63 ten-thousandths too).
bool InBand(const BookValueBand& band, BookValue b) { return band.Contains(static_cast<Amount>(b)); }

std::string UnitsText(const Population& p, SelectionMethod m) {
  return SelectsMonetaryUnits(m) ? CurrencyDisplay(static_cast<CurrencySum>(p.bookValue)) + " Ft"
                                 : CountText(p.Items()) + W(" tétel");
}

}  // namespace

Population BuildPopulation(const LedgerView& view, const PopulationFilters& filters, Feedback& feedback) {
  Population p;
  const int32_t n = view.ItemCount();
  p.positions.reserve(static_cast<size_t>(n));
  p.bookValues.reserve(static_cast<size_t>(n));
  AccountFilter accounts(view, filters.accounts);
  DocumentCursor documents(view);
  const bool byDocument = filters.NeedsDocuments();
  // A minimum of zero or less filters nothing. A maximum of zero or less becomes 0 and lets no
  // item through, because every book value reaching the test is at least 1.
  const BookValue minValue = filters.minValue && *filters.minValue > 0 ? BookValue(*filters.minValue) : 0;
  const bool hasMax = filters.maxValue.has_value();
  const BookValue maxValue = hasMax && *filters.maxValue > 0 ? BookValue(*filters.maxValue) : 0;
  ItemSteps steps(feedback);
  // Asked once before the loop, so that a cancel is noticed even when there are no items to walk.
  feedback.CheckCancel();
  for (int32_t position = 0; position < n; ++position) {
    steps.Tick();
    const int row = view.RowAt(position);
    if (accounts.Active() && !accounts.Passes(row)) continue;
    if (byDocument) {
      // An item without a document is dropped only when a document filter is set. Likewise a
      // document that has no journal or period fails a filter on it.
      const DocumentInfo* d = documents.AtRow(row);
      if (d == nullptr) continue;
      if (!filters.journals.empty() && !(d->hasJournal && Contains(filters.journals, d->journal))) continue;
      if (!filters.periods.empty() && !(d->hasPeriod && Contains(filters.periods, d->period))) continue;
    }
    const Amount amount = view.ItemAmount(row);
    // This test stands after the account and document filters but before the value limits, so
    // `leftOutZero` counts zero items whatever limits or band are set.
    if (amount == 0) {
      ++p.leftOutZero;
      continue;
    }
    const BookValue b = MagnitudeOf(amount);
    if (b < minValue || (hasMax && b > maxValue)) continue;
    if (filters.band && !InBand(*filters.band, b)) continue;
    // The two vectors grow together and share their index, and the total grows by the same value;
    // SelectSample relies on all three agreeing.
    p.positions.push_back(position);
    p.bookValues.push_back(b);
    p.bookValue += b;
  }
  steps.Finish();
  return p;
}

int64_t PopulationUnits(const Population& population, SelectionMethod method) {
  if (!SelectsMonetaryUnits(method)) return population.Items();
  // Rounds up: 10 001 ten-thousandths give (10 001 + 9 999) / 10 000 = 2 forints.
  const UnitSum forints = (population.bookValue + kAmountScale - 1) / kAmountScale;
  return forints > UnitSum(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(forints);
}

std::optional<SamplePlan> PlanSample(const Population& population, const SamplingParameters& parameters,
                                     SamplingRefusal& refusal) {
  using S = AnalysisSettingId;
  // Has to come first: a population with items has a total of at least 1, which the division by
  // the total below depends on.
  if (population.Items() == 0)
    return Refuse(refusal, std::nullopt,
                  W("A sokaság üres: egyetlen nullától különböző összegű tétel sem felel meg a szűrőknek."));
  SamplePlan plan;
  plan.method = parameters.method;
  plan.likelihood = parameters.likelihood;
  const UnitSum total = population.bookValue;
  const std::string totalText = CurrencyDisplay(static_cast<CurrencySum>(total));

  // The two flags are equal when both values are given and also when neither is, so one test
  // refuses both cases.
  if (parameters.materiality.has_value() == parameters.materialityFraction.has_value())
    return Refuse(refusal, S::Materiality,
                  W("A lényegességet egyszer kell megadni: összegként vagy a könyv szerinti érték arányaként."));
  if (parameters.materiality) {
    const Amount m = *parameters.materiality;
    if (m <= 0)
      return Refuse(refusal, S::Materiality,
                    W("A lényegesség pozitív összeg legyen (megadva: ") + CurrencyDisplay(m) + ").");
    if (UnitSum(m) > total)
      return Refuse(refusal, S::Materiality,
                    W("A lényegesség (") + CurrencyDisplay(m) +
                        W(") nem lehet nagyobb a sokaság könyv szerinti értékénél (") + totalText + ").");
    plan.materiality = UnitSum(m);
    plan.materialityFraction = static_cast<double>(static_cast<long double>(m) / static_cast<long double>(total));
  } else {
    const double f = *parameters.materialityFraction;
    // Written as a negation so that NaN, which fails every comparison, is refused too. The
    // confidence and the expected rate are tested the same way.
    if (!(f > 0 && f <= 1))
      return Refuse(refusal, S::MaterialityFraction,
                    W("A lényegesség aránya 0-nál nagyobb és legfeljebb 1 legyen (megadva: ") + FractionDisplay(f) +
                        ").");
    plan.materialityFraction = f;
    plan.materiality = static_cast<UnitSum>(static_cast<long double>(total) * f + 0.5L);
    // A tiny share of a small total can round to nothing: 0.001 of 100 gives 0.6 before
    // truncation, hence 0. The amount is then held at one ten-thousandth.
    if (plan.materiality == 0) plan.materiality = 1;
  }
  const S fractionSetting = parameters.materiality ? S::Materiality : S::MaterialityFraction;
  const double f = plan.materialityFraction;

  const double c = parameters.confidence;
  if (!(c > 0 && c < 1))
    return Refuse(refusal, S::Confidence,
                  W("A megbízhatósági szint 0 és 1 közé essen, a határok nélkül (megadva: ") + FractionDisplay(c) + ").");
  plan.confidence = c;
  const double e = parameters.expected;
  if (!(e >= 0) || !std::isfinite(e))
    return Refuse(refusal, S::Expected,
                  W("A várható hibaarány nem lehet negatív (megadva: ") + FractionDisplay(e) + ").");
  // Past this test the expected rate is below the fraction and so below 1, which keeps k =
  // ceil(expected * n) from exceeding n in the size search.
  if (e >= f)
    return Refuse(refusal, S::Expected,
                  W("A várható hibaarány (") + FractionDisplay(e) + W(") kisebb legyen a lényegesség arányánál (") +
                      FractionDisplay(f) + ").");
  plan.expected = e;

  const int64_t units = PopulationUnits(population, parameters.method);
  if (parameters.sampleSize) {
    const int64_t n = *parameters.sampleSize;
    if (n < 1)
      return Refuse(refusal, S::SampleSize, W("A mintaelemszám legalább 1 legyen (megadva: ") + CountText(n) + ").");
    // For monetary-unit methods the ceiling is the number of begun forints, not of items, so a
    // sample may have more points than the population has items.
    if (n > units)
      return Refuse(refusal, S::SampleSize,
                    W("A mintaelemszám (") + CountText(n) + W(") nem lehet nagyobb a sokaságnál (") +
                        UnitsText(population, parameters.method) + ").");
    if (n > kMaxSampleSize)
      return Refuse(refusal, S::SampleSize,
                    W("A mintaelemszám legfeljebb ") + CountText(kMaxSampleSize) + W(" lehet (megadva: ") +
                        CountText(n) + ").");
    plan.n = n;
    return plan;
  }
  // The search stops at the population or at the fixed maximum, whichever is smaller; the refusal
  // below compares `limit` with `units` again to name the one that applied.
  const int64_t limit = std::min(units, kMaxSampleSize);
  plan.n = SmallestSampleSize(parameters.likelihood, f, c, e, units, limit);
  plan.planned = true;
  if (plan.n == 0) {
    // Named by the materiality as it was given, with the expected rate.
    const std::string given =
        parameters.materiality ? CurrencyDisplay(*parameters.materiality) : FractionDisplay(f);
    const std::string limitText = limit < units
                                      ? CountText(kMaxSampleSize) + W(" pontnál")
                                      : W("a sokaságnál (") + UnitsText(population, parameters.method) + ")";
    return Refuse(refusal, fractionSetting,
                  W("A tervezett mintaelemszám nagyobb lenne ") + limitText + " a " +
                      LowerCase(CaptionOf(fractionSetting)) + " (" + given + W(") és a várható hibaarány (") +
                      FractionDisplay(e) + W(") mellett."));
  }
  return plan;
}

UnitSum Sample::IntervalShown() const {
  const UnitSum n = static_cast<UnitSum>(points);
  // Adding half the divisor before dividing rounds half up: 10 units and 4 points give (20 + 4) /
  // 8 = 3 for an interval of 2.5. With no points this would divide by zero, so SelectSample calls
  // it only after its check of n.
  return (2 * units + n) / (2 * n);
}

std::optional<Sample> SelectSample(const Population& population, const SamplePlan& plan,
                                   const SamplingParameters& parameters, SamplingRefusal& refusal,
                                   Feedback& feedback) {
  using S = AnalysisSettingId;
  auto refuse = [&](S setting, const std::string& text) {
    refusal = {setting, text};
    return std::optional<Sample>();
  };
  Sample s;
  s.method = plan.method;
  s.points = plan.n;
  const size_t count = population.positions.size();
  // Summed with the same ItemUnits as the walk below, so the last item ends exactly at T * n and
  // every point falls inside some item.
  for (size_t i = 0; i < count; ++i) s.units += ItemUnits(population, i, s.method);
  const UnitSum T = s.units, n = static_cast<UnitSum>(plan.n);
  if (n == 0 || T == 0) return refuse(S::SampleSize, W("A mintaelemszám legalább 1 legyen."));

  if (parameters.start && !HasStart(s.method))
    return refuse(S::Start, W("Kezdőpont csak a mus és a records módszerhez adható meg."));
  if (!parameters.start && !parameters.seed)
    return refuse(S::Seed, W("A kiválasztáshoz kezdőpont vagy véletlenszám-mag kell."));
  // The fallback seed of 0 is never drawn from: without a seed there must be a start, and only the
  // fixed-interval methods accept one, which then make no draw. When both are given the start wins
  // and the seed is not recorded.
  std::mt19937_64 generator(parameters.seed.value_or(0));
  if (!parameters.start) s.seed = parameters.seed;

  // The points, ascending, in units times n: point k of a fixed interval is
  // start + k * T / n, so k * T + start * n is exact.
  std::vector<UnitSum> points;
  points.reserve(static_cast<size_t>(plan.n));
  switch (s.method) {
    case SelectionMethod::Mus:
    case SelectionMethod::Records: {
      UnitSum start = 0;
      if (parameters.start) {
        const Amount given = *parameters.start;
        // Comparing start * n with T avoids rounding the interval. For T = 10 and n = 4 a start of
        // 2 passes, as 8 < 10, while 3 is refused, as 12 is not.
        if (given < 0 || UnitSum(given) * n >= T)
          return refuse(S::Start, W("A kezdőpont 0 és a mintavételi intervallum (") +
                                      CurrencyDisplay(static_cast<CurrencySum>(s.IntervalShown())) +
                                      W(") közé essen, az intervallumot nem elérve (megadva: ") +
                                      CurrencyDisplay(given) + ").");
        start = UnitSum(given);
      } else {
        start = Draw(generator, T) / n;  // floor(u * T / n)
      }
      s.start = start;
      // With T = 10, n = 4 and start 2 the points are 8, 18, 28 and 38, standing for 2, 4.5, 7 and
      // 9.5 units. As start * n < T, the last one stays below n * T.
      for (UnitSum k = 0; k < n; ++k) points.push_back(k * T + start * n);
      break;
    }
    case SelectionMethod::Cell:
      // One draw per stretch of length T, so the points come out ascending without a sort. The
      // number and order of draws decide which sample a seed gives.
      for (UnitSum k = 0; k < n; ++k) points.push_back(k * T + Draw(generator, T));
      break;
    case SelectionMethod::Random:
      for (UnitSum k = 0; k < n; ++k) points.push_back(Draw(generator, T) * n);
      // The walk below only moves forward through the points and would miss hits in an unsorted
      // list. Equal points are kept and count as separate hits.
      std::sort(points.begin(), points.end());
      break;
  }

  // Item i covers [C * n, (C + units) * n), C the units before it.
  ItemSteps steps(feedback);
  feedback.CheckCancel();
  UnitSum before = 0;
  size_t next = 0;
  for (size_t i = 0; i < count; ++i) {
    steps.Tick();
    const UnitSum u = ItemUnits(population, i, s.method);
    const UnitSum end = (before + u) * n;
    int32_t hits = 0;
    // A point equal to `end` belongs to the next item. Continuing the example, items of 1, 2 and 7
    // units end at 4, 12 and 40 and get 0, 1 and 3 hits.
    while (next < points.size() && points[next] < end) {
      ++hits;
      ++next;
    }
    // The same as u >= T / n without the division: in the example 7 * 4 = 28 reaches 10 and is
    // key, 2 * 4 = 8 is not. Cell and random points can miss a key item, which is then kept with 0
    // hits.
    const bool key = u * n >= T;
    if (hits > 0 || key) {
      s.items.push_back({static_cast<int32_t>(i), hits, key});
      if (key) ++s.keyItems;
    }
    before += u;
  }
  steps.Finish();
  return s;
}

}  // namespace varno::analysis
