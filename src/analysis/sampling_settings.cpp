#include "analysis/sampling_settings.h"

#include <charconv>

#include "analysis/strata.h"
#include "common/codepage.h"

namespace varno::analysis {
namespace {

using S = SamplingSetting;

const SamplingSettingInfo kSettings[kSamplingSettingCount] = {
    {S::Materiality, "materiality", "OSSZEG", "Lényegesség",
     "A lényegesség összegként (forint, legfeljebb négy tizedessel)"},
    {S::MaterialityFraction, "materiality-fraction", "F", "Lényegesség aránya",
     "A lényegesség a sokaság könyv szerinti értékének arányában, (0, 1] között"},
    {S::Confidence, "confidence", "C", "Megbízhatósági szint", "Megbízhatósági szint, (0, 1) között"},
    {S::Expected, "expected", "E", "Várható hibaarány",
     "Várható hibaarány, 0-tól a lényegesség arányáig (az alatt)"},
    {S::Likelihood, "likelihood", "L", "Valószínűségi modell", "poisson, binomial vagy hypergeometric"},
    {S::SampleSize, "n", "N", "Mintaelemszám", "A mintaelemszám maga a tervezett helyett"},
    {S::Method, "method", "M", "Kiválasztási módszer",
     "mus (pénzegységek rögzített intervallummal), records (tételek rögzített intervallummal), cell vagy random "
     "(pénzegységek)"},
    {S::Start, "start", "X", "Kezdőpont", "A rögzített intervallum kezdőpontja, [0, intervallum) között"},
    {S::Seed, "seed", "S", "Véletlenszám-mag",
     "A véletlen kezdőpont vagy pontok magja (0 és 18446744073709551615 között; ha sem ez, sem a --start nincs "
     "megadva, sorsolt és kiírt)"},
    {S::Accounts, "accounts", "A,B*", "Számlák",
     "A tételek, amelyeknek tartozik vagy követel számlája e számok között van (ahogy a főkönyvi kivonat mutatja; "
     "a záró * előtagot jelöl)"},
    {S::Journals, "journals", "K,K", "Naplók", "Az e naplókba (kódok) tartozó bizonylatok tételei"},
    {S::Periods, "periods", "K,K", "Időszakok", "Az e időszakokba (kódok) tartozó bizonylatok tételei"},
    {S::MinValue, "min-value", "OSSZEG", "Legkisebb könyv szerinti érték",
     "Legalább ekkora könyv szerinti értékű tételek"},
    {S::MaxValue, "max-value", "OSSZEG", "Legnagyobb könyv szerinti érték",
     "Legfeljebb ekkora könyv szerinti értékű tételek"},
    {S::Band, "band", "K", "Értéksáv",
     "A --bands K-adik értéksávjának tételei, 1 a legalacsonyabb (egy sáv az alsó határát tartalmazza, a felsőt "
     "nem)"},
    {S::Bands, "bands", "L,L...", "Értéksávok felső határai",
     "A --band értéksávjainak felső határai, növekvő egész összegek, ahogy a varno analyze is kéri"},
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
