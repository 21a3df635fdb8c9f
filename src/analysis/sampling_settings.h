#pragma once
// The settings of audit sampling: what the user asks for (the parameters of the
// plan and the selection, the filters of the population), their kinds of values
// and their defaults. Their rows (option, caption, limits, choices, how they are
// read and written) are rows of the analysis settings (settings_table.h); the
// values live in AnalysisSettings::sampling.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/amount.h"
#include "analysis/strata.h"

namespace varno::analysis {

// The likelihood the sample size is planned with (and a records sample evaluated).
enum class Likelihood : uint8_t { Poisson, Binomial, Hypergeometric };

// How the sample is selected. `Mus`, `Cell` and `Random` select monetary units
// (points on the running total of the book values), `Records` items.
enum class SelectionMethod : uint8_t {
  Mus,      // fixed interval
  Records,  // fixed interval over the items
  Cell,     // one random point in every interval
  Random,   // n points anywhere, at random
};

// "poisson", "binomial", "hypergeometric"; "mus", "records", "cell", "random":
// the names of their settings' choices.
const char* KeyOf(Likelihood l);
const char* KeyOf(SelectionMethod m);
std::optional<Likelihood> LikelihoodFromKey(std::string_view key);
std::optional<SelectionMethod> MethodFromKey(std::string_view key);
inline bool SelectsMonetaryUnits(SelectionMethod m) { return m != SelectionMethod::Records; }
inline bool HasStart(SelectionMethod m) { return m == SelectionMethod::Mus || m == SelectionMethod::Records; }

// A fraction as the options take it: the shortest text without an exponent that
// reads back as `v` ("0.95", "0.0001"); and as the messages show it: "0,95".
std::string FractionText(double v);
std::string FractionDisplay(double v);

// Defaults and limits.
constexpr double kDefaultConfidence = 0.95;  // inside (0, 1)
constexpr double kDefaultExpected = 0;       // from 0, below the materiality fraction
constexpr Likelihood kDefaultLikelihood = Likelihood::Poisson;
constexpr SelectionMethod kDefaultMethod = SelectionMethod::Mus;
// The most points a sample may have: the sample sheet holds every selected item
// (at most twice the points: the key items no point hit come on top) on one sheet.
constexpr int64_t kMaxSampleSize = 500000;

// Which items make up the population; an empty member lets every item through.
// Kinds are combined with "and", the entries of one kind with "or".
struct PopulationFilters {
  // Account numbers as the trial balance shows them (Windows-1250); an item
  // passes when its debit or its credit account matches one. A trailing '*'
  // matches every number that starts with the text before it.
  std::vector<std::string> accounts;
  std::vector<int32_t> journals;             // NAPLO of the item's document
  std::vector<int32_t> periods;              // IDOSZAK of the item's document
  std::optional<Amount> minValue, maxValue;  // book value, both ends inside
  std::optional<BookValueBand> band;         // book value, its lower limit inside, its upper one not

  bool NeedsDocuments() const { return !journals.empty() || !periods.empty(); }
};

// What the user asked for; unset members take their defaults above.
struct SamplingParameters {
  std::optional<Amount> materiality;          // or
  std::optional<double> materialityFraction;  // of the population's book value
  double confidence = kDefaultConfidence;
  double expected = kDefaultExpected;
  Likelihood likelihood = kDefaultLikelihood;
  std::optional<int64_t> sampleSize;  // given instead of planned
  SelectionMethod method = kDefaultMethod;
  std::optional<Amount> start;   // of a fixed interval, in ten-thousandths of a unit
  std::optional<uint64_t> seed;  // of the random start or points
};

struct SamplingSettings {
  SamplingParameters parameters;
  // The band of the filters is one of the bands of StrataSettings::limits.
  PopulationFilters filters;
};

}  // namespace varno::analysis
