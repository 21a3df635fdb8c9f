#include "analysis/sampling_settings.h"

#include <charconv>

#include "analysis/strata.h"
#include "common/codepage.h"

namespace varno::analysis {
namespace {

using S = SamplingSetting;

const SamplingSettingInfo kSettings[kSamplingSettingCount] = {
    {S::Materiality, "materiality", "AMOUNT", "Lényegesség",
     "Materiality as an amount (forint, up to four decimals)"},
    {S::MaterialityFraction, "materiality-fraction", "F", "Lényegesség aránya",
     "Materiality as a fraction of the population's book value, in (0, 1]"},
    {S::Confidence, "confidence", "C", "Megbízhatósági szint", "Confidence level, inside (0, 1)"},
    {S::Expected, "expected", "E", "Várható hibaarány",
     "Expected misstatement rate, from 0 and below the materiality fraction"},
    {S::Likelihood, "likelihood", "L", "Valószínűségi modell", "poisson, binomial or hypergeometric"},
    {S::SampleSize, "n", "N", "Mintaelemszám", "The sample size itself instead of the planned one"},
    {S::Method, "method", "M", "Kiválasztási módszer",
     "mus (fixed interval of monetary units), records (fixed interval of items), cell or random (monetary units)"},
    {S::Start, "start", "X", "Kezdőpont", "Start of a fixed interval, in [0, interval)"},
    {S::Seed, "seed", "S", "Véletlenszám-mag",
     "Seed of the random start or points (0 to 18446744073709551615; drawn and shown when neither it nor "
     "--start is given)"},
    {S::Accounts, "accounts", "A,B*", "Számlák",
     "Items with a debit or credit account among these numbers (as the trial balance shows them; a trailing * "
     "makes a prefix)"},
    {S::Journals, "journals", "K,K", "Naplók", "Items of documents in these journals (codes)"},
    {S::Periods, "periods", "K,K", "Időszakok", "Items of documents in these periods (codes)"},
    {S::MinValue, "min-value", "AMOUNT", "Legkisebb könyv szerinti érték", "Items of at least this book value"},
    {S::MaxValue, "max-value", "AMOUNT", "Legnagyobb könyv szerinti érték", "Items of at most this book value"},
    {S::Band, "band", "K", "Értéksáv",
     "Items of the K-th book value band of --bands, 1 the lowest (a band holds its lower limit, not its upper one)"},
    {S::Bands, "bands", "L,L...", "Értéksávok felső határai",
     "The upper limits of the book value bands of --band, ascending whole amounts, as varno analyze takes them"},
};

// The shortest text without an exponent that reads back as `v`: "0.0001".
std::string ShortestText(double v) {
  char buf[400];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr);
}

}  // namespace

std::string FractionDisplay(double v) {
  std::string text = ShortestText(v);
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}

const char* KeyOf(Likelihood l) {
  switch (l) {
    case Likelihood::Poisson: return "poisson";
    case Likelihood::Binomial: return "binomial";
    case Likelihood::Hypergeometric: return "hypergeometric";
  }
  return "";
}

const char* KeyOf(SelectionMethod m) {
  switch (m) {
    case SelectionMethod::Mus: return "mus";
    case SelectionMethod::Records: return "records";
    case SelectionMethod::Cell: return "cell";
    case SelectionMethod::Random: return "random";
  }
  return "";
}

std::optional<Likelihood> LikelihoodFromKey(std::string_view key) {
  for (Likelihood l : {Likelihood::Poisson, Likelihood::Binomial, Likelihood::Hypergeometric})
    if (key == KeyOf(l)) return l;
  return std::nullopt;
}

std::optional<SelectionMethod> MethodFromKey(std::string_view key) {
  for (SelectionMethod m : {SelectionMethod::Mus, SelectionMethod::Records, SelectionMethod::Cell,
                            SelectionMethod::Random})
    if (key == KeyOf(m)) return m;
  return std::nullopt;
}

const SamplingSettingInfo& InfoOf(SamplingSetting id) { return kSettings[static_cast<int>(id)]; }

std::string OptionOf(SamplingSetting id) { return std::string("--") + InfoOf(id).name; }

std::string CaptionOf(SamplingSetting id) { return W(InfoOf(id).captionUtf8); }

std::string DefaultText(SamplingSetting id) {
  switch (id) {
    case S::Confidence: return ShortestText(kDefaultConfidence);
    case S::Expected: return ShortestText(kDefaultExpected);
    case S::Likelihood: return KeyOf(kDefaultLikelihood);
    case S::Method: return KeyOf(kDefaultMethod);
    case S::Bands: return BandLimitsText(DefaultBandLimits());
    default: return {};
  }
}

}  // namespace varno::analysis
