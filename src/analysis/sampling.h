#pragma once
// Audit sampling of the ledger items: the population, the planned sample size,
// and the selection of the sample.
//
// The population is the items of the item table (ledger_view.h) with a book
// value, |OSSZEG| > 0, that pass the filters, in the item table's order. Book
// values are whole ten-thousandths of a forint; their running total takes 128
// bits, so no population is too large to add up.
//
// Selection works on sampling units: the ten-thousandths of the book values
// for the monetary-unit methods, one unit of 10 000 per item for `records`.
// Item i covers [sum of the units before it, that sum + its own) and is selected
// when a point falls inside; every point is exact (no floating point), so the
// same parameters give the same sample on every machine.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/amount.h"
#include "analysis/ledger_view.h"
#include "analysis/sampling_settings.h"
#include "analysis/settings_table.h"
#include "analysis/strata.h"
#include "common/feedback.h"

namespace varno::analysis {

using BookValue = uint64_t;         // ten-thousandths; |OSSZEG| of the smallest amount fits too
using UnitSum = unsigned __int128;  // totals of book values and of sampling units

struct Population {
  std::vector<int32_t> positions;     // positions in the item table, ascending
  std::vector<BookValue> bookValues;  // per item of the population
  UnitSum bookValue = 0;              // their total
  // Items that passed the account, journal and period filters but have a zero or
  // missing amount: not in the population.
  int64_t leftOutZero = 0;

  int64_t Items() const { return static_cast<int64_t>(positions.size()); }
};

// Walks the items once (StepsOf(ItemCount()) steps through `feedback`,
// progress.h); throws Cancelled when the user asked to stop.
Population BuildPopulation(const LedgerView& view, const PopulationFilters& filters, Feedback& feedback);

// Parameters that cannot be used: which one (none for an empty population), and
// why (Windows-1250, naming it as the window does).
struct SamplingRefusal {
  std::optional<AnalysisSettingId> setting;
  std::string text;
};

struct SamplePlan {
  UnitSum materiality = 0;           // the amount, in ten-thousandths
  double materialityFraction = 0;    // of the population's book value
  double confidence = 0, expected = 0;
  Likelihood likelihood = Likelihood::Poisson;
  SelectionMethod method = SelectionMethod::Mus;
  int64_t n = 0;
  bool planned = false;  // false: n was given
};

// The population in the units the hypergeometric likelihood counts: whole
// forints of the book value (the last one begun counts) for the monetary-unit
// methods, items for `records`.
int64_t PopulationUnits(const Population& population, SelectionMethod method);

// The smallest n for which the upper bound of the misstatement rate at the
// confidence stays below the materiality fraction, trying n = 1, 2, 3, ...:
//   poisson         qgamma(confidence, 1 + k, n) with k = expected * n
//   binomial        qbeta(confidence, 1 + k, n - k) with k = ceil(expected * n)
//   hypergeometric  K / N, K the largest count of misstated units for which
//                   P(X <= k) > 1 - confidence, N = PopulationUnits, k as binomial
// Nothing, with the reason in `refusal`, when a parameter is wrong or no n up to
// the population (and kMaxSampleSize) will do. With `parameters.sampleSize` the
// size is checked, not planned.
std::optional<SamplePlan> PlanSample(const Population& population, const SamplingParameters& parameters,
                                     SamplingRefusal& refusal);

struct SelectedItem {
  int32_t row = 0;   // 0-based position in the population
  int32_t hits = 0;  // points inside the item
  bool key = false;  // book value at least the interval: selected whatever the points
};

struct Sample {
  SelectionMethod method = SelectionMethod::Mus;
  int64_t points = 0;           // n
  UnitSum units = 0;            // the population's sampling units (T)
  std::optional<UnitSum> start; // of a fixed interval, in units; with a seed, drawn from it
  std::optional<uint64_t> seed; // null when the start was given
  std::vector<SelectedItem> items;  // in population order
  int64_t keyItems = 0;

  // The interval T / n in ten-thousandths of a unit (of a forint, or of an item
  // for records), rounded half up: as shown.
  UnitSum IntervalShown() const;
};

// The sample of `plan.n` points. A fixed interval (mus, records) starts at
// `parameters.start` or at a start drawn from `parameters.seed`; cell and random
// draw their points from the seed. The draws are the outputs of std::mt19937_64
// seeded with the seed, whose sequence the C++ standard fixes: each output's top
// 53 bits u give the fraction u / 2^53 of the range drawn from. Nothing, with the
// reason in `refusal`, when the start lies outside [0, interval), a start is given
// to cell or random, or neither start nor seed is there. Throws Cancelled.
std::optional<Sample> SelectSample(const Population& population, const SamplePlan& plan,
                                   const SamplingParameters& parameters, SamplingRefusal& refusal,
                                   Feedback& feedback);

// The sampling units of an item of the population.
inline UnitSum ItemUnits(const Population& p, size_t i, SelectionMethod m) {
  return SelectsMonetaryUnits(m) ? UnitSum(p.bookValues[i]) : UnitSum(kAmountScale);
}

}  // namespace varno::analysis
