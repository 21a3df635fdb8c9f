#pragma once
// The settings of audit sampling, one row each: name, command-line option,
// caption, default and limits. The command line, the window and the checks of
// the core read them from here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// "poisson", "binomial", "hypergeometric"; "mus", "records", "cell", "random".
const char* KeyOf(Likelihood l);
const char* KeyOf(SelectionMethod m);
std::optional<Likelihood> LikelihoodFromKey(std::string_view key);
std::optional<SelectionMethod> MethodFromKey(std::string_view key);
inline bool SelectsMonetaryUnits(SelectionMethod m) { return m != SelectionMethod::Records; }
inline bool HasStart(SelectionMethod m) { return m == SelectionMethod::Mus || m == SelectionMethod::Records; }

enum class SamplingSetting : uint8_t {
  Materiality,          // an amount
  MaterialityFraction,  // of the population's book value
  Confidence,
  Expected,             // expected misstatement rate
  Likelihood,
  SampleSize,
  Method,
  Start,
  Seed,
  Accounts,
  Journals,
  Periods,
  MinValue,
  MaxValue,
  Band,   // which book value band (strata.h), 1 the lowest
  Bands,  // the bands' upper limits
};
constexpr int kSamplingSettingCount = 16;

struct SamplingSettingInfo {
  SamplingSetting id;
  const char* name;         // the option without its dashes
  const char* valueName;    // the option's value in --help: "OSSZEG", "C", ...
  const char* captionUtf8;  // Hungarian, as the window and the messages show it
  const char* help;         // what the option does, for --help (the default is added)
};

const SamplingSettingInfo& InfoOf(SamplingSetting id);
// "--materiality", ...
std::string OptionOf(SamplingSetting id);
// The caption in Windows-1250.
std::string CaptionOf(SamplingSetting id);
// The default as the option would take it ("0.95", "poisson"); empty when the
// setting has none.
std::string DefaultText(SamplingSetting id);

// A fraction as the messages show it: "0,95".
std::string FractionDisplay(double v);

// Defaults and limits.
constexpr double kDefaultConfidence = 0.95;  // inside (0, 1)
constexpr double kDefaultExpected = 0;       // from 0, below the materiality fraction
constexpr Likelihood kDefaultLikelihood = Likelihood::Poisson;
constexpr SelectionMethod kDefaultMethod = SelectionMethod::Mus;
// The most points a sample may have: the sample sheet holds every selected item
// (at most twice the points: the key items no point hit come on top) on one sheet.
constexpr int64_t kMaxSampleSize = 500000;

}  // namespace varno::analysis
