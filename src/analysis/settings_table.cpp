/*
 * Keeps one row per analysis setting and reads, writes and checks the settings through these rows.
 * ApplyAnalysisSettings takes texts indexed by setting id and hands each non-empty one to
 * ApplyAnalysisSetting, which stores the value in AnalysisSettings or gives a message;
 * AnalysisSettingText turns stored values back into text. Rows with a getter and a setter can
 * share one path for whole numbers and choices, while rows without them are handled by their id in
 * the switches. The band limits have to be read before the band, because a band number is looked
 * up among the limits stored at that moment. CheckAnalysisSettings judges values that are already
 * stored.
 */
#include "analysis/settings_table.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <type_traits>
#include <vector>

#include "common/codepage.h"
#include "common/currency.h"
#include "common/textutil.h"

namespace varno::analysis {
namespace {

using Id = AnalysisSettingId;
using S = AnalysisSettings;

constexpr SettingChoice kDateBases[] = {
    {static_cast<int64_t>(DateBasis::Document), "document", "bizonylat kelte"},
    {static_cast<int64_t>(DateBasis::Recorded), "recorded", "rögzítés napja"},
    {static_cast<int64_t>(DateBasis::Both), "both", "bármelyik"},
};
// Choices without a name are read and written as numbers: ApplyAnalysisSetting compares the text
// with the value, and ChoiceText prints the value.
constexpr SettingChoice kRoundMultiples[] = {
    {1000, nullptr, nullptr}, {10000, nullptr, nullptr}, {100000, nullptr, nullptr}};
// KeyOf and LikelihoodFromKey read these names too, so changing one changes the option's accepted
// text and the key together. A new enumerator needs an entry here and a higher maximum in its row
// (2 now), or Allowed refuses it; the same holds for the methods below.
constexpr SettingChoice kLikelihoods[] = {
    {static_cast<int64_t>(Likelihood::Poisson), "poisson", nullptr},
    {static_cast<int64_t>(Likelihood::Binomial), "binomial", nullptr},
    {static_cast<int64_t>(Likelihood::Hypergeometric), "hypergeometric", nullptr},
};
constexpr SettingChoice kMethods[] = {
    {static_cast<int64_t>(SelectionMethod::Mus), "mus", nullptr},
    {static_cast<int64_t>(SelectionMethod::Records), "records", nullptr},
    {static_cast<int64_t>(SelectionMethod::Cell), "cell", nullptr},
    {static_cast<int64_t>(SelectionMethod::Random), "random", nullptr},
};
// In seconds. The working day may start at kDay - 1 (23:59:59) at the latest but end at kDay
// itself, which is what ParseClock returns for 24:00.
constexpr int64_t kDay = 24 * 3600;
using Cmd = SettingCommand;
// The groups of the options in --help: of varno analyze,
constexpr const char* kTests = "Tételtesztek";
constexpr const char* kMore = "Rétegek és további tételtesztek";
// of varno sample.
constexpr const char* kSample = "Minta";
constexpr const char* kPopulation = "Sokaság";

// clang-format off
constexpr AnalysisSettingRow kRows[] = {
    {Id::WeekendDate, "weekend_date", "--weekend-date", "MELYIK",
     {{Cmd::Analyze, kTests, "Hétvégi és ünnepnapi tételek: a vizsgált dátum"}},
     "&Hétvége, ünnepnap szerinti dátum:", 0, 2, kDateBases, "weekendDateCombo", "HetvegeDatum",
     [](const S& s) { return static_cast<int64_t>(s.tests.weekendDate); },
     [](S& s, int64_t v) { s.tests.weekendDate = static_cast<DateBasis>(v); }},
    {Id::WorkdayStart, "workday_start", "--work-hours", "ÓÓ:PP-ÓÓ:PP",
     {{Cmd::Analyze, kTests, "Az ezen kívül rögzített tétel munkaidőn kívüli"}}, "&Munkaidő kezdete:",
     0, kDay - 1, {}, "workdayStartEdit", "MunkaidoKezdete",
     [](const S& s) { return static_cast<int64_t>(s.tests.workdayStart); },
     [](S& s, int64_t v) { s.tests.workdayStart = static_cast<int32_t>(v); }},
    {Id::WorkdayEnd, "workday_end", nullptr, nullptr, {}, "Munkaidő &vége:",
     0, kDay, {}, "workdayEndEdit", "MunkaidoVege",
     [](const S& s) { return static_cast<int64_t>(s.tests.workdayEnd); },
     [](S& s, int64_t v) { s.tests.workdayEnd = static_cast<int32_t>(v); }},
    {Id::LateDays, "late_days", "--late-days", "N",
     {{Cmd::Analyze, kTests, "Késve rögzített: több mint N nappal a bizonylat dátuma után; az időszak vége után mindig"}},
     "Késés, ha több &napnál:", 0, 3660, {}, "lateDaysSpin", "KesesNapok",
     [](const S& s) { return static_cast<int64_t>(s.tests.lateDays); },
     [](S& s, int64_t v) { s.tests.lateDays = static_cast<int32_t>(v); }},
    {Id::RoundMinimum, "round_minimum", "--round-min", "N",
     {{Cmd::Analyze, kTests, "Kerek összegek: abszolút értékben legalább N"}}, "&Kerek összeg legalább:",
     0, 2000000000, {}, "roundMinimumSpin", "KerekMinimum",
     [](const S& s) { return static_cast<int64_t>(s.tests.roundMinimum / kAmountScale); },
     [](S& s, int64_t v) { s.tests.roundMinimum = Units(v); }},
    {Id::RoundMultiple, "round_multiple", "--round-multiple", "N",
     {{Cmd::Analyze, kTests, "Kerek összegek: N egész számú többszörösei"}}, "Kerek összeg &többszöröse:",
     1000, 100000, kRoundMultiples, "roundMultipleCombo", "KerekTobbszoros",
     [](const S& s) { return s.tests.roundMultiple; },
     [](S& s, int64_t v) { s.tests.roundMultiple = v; }},
    {Id::SeriesByPrefix, "series_by_prefix", "--series-by-prefix", nullptr,
     {{Cmd::Analyze, kTests, "Bizonylatszámok: naplónként és előtagonként egy sorozat (alapértelmezés: naplónként)"}},
     "Bizonylatszám-sorozat naplónként és &előtagonként", 0, 1, {}, "seriesByPrefixCheck", "SorozatElotaggal",
     [](const S& s) { return static_cast<int64_t>(s.tests.numberSeriesByPrefix ? 1 : 0); },
     [](S& s, int64_t v) { s.tests.numberSeriesByPrefix = v != 0; }},
    {Id::RarePairBelow, "rare_below", "--rare-below", "N",
     {{Cmd::Analyze, kTests, "Ritka számlapárok: N-nél kevesebbszer előforduló"}}, "&Ritka számlapár, ha kevesebb mint:",
     1, 1000000, {}, "rarePairBelowSpin", "RitkaParAlatt",
     [](const S& s) { return static_cast<int64_t>(s.tests.rarePairBelow); },
     [](S& s, int64_t v) { s.tests.rarePairBelow = static_cast<int32_t>(v); }},
    {Id::LargestCount, "largest", "--largest", "N",
     {{Cmd::Analyze, kTests, "Az N legnagyobb tétel"}}, "&Legnagyobb tételek száma:",
     1, 1000000, {}, "largestCountSpin", "LegnagyobbTetelek",
     [](const S& s) { return static_cast<int64_t>(s.tests.largestCount); },
     [](S& s, int64_t v) { s.tests.largestCount = static_cast<int32_t>(v); }},
    {Id::SeldomBelow, "seldom_below", "--seldom-below", "N",
     {{Cmd::Analyze, kMore, "Ritkán használt számlák: N-nél kevesebb tételű számlák"}},
     "Ritkán használt számla: kevesebb tétel, mint", 1, 1000000, {}, nullptr, nullptr,
     [](const S& s) { return static_cast<int64_t>(s.tests.seldomBelow); },
     [](S& s, int64_t v) { s.tests.seldomBelow = static_cast<int32_t>(v); }},
    {Id::Threshold, "threshold", "--threshold", "T",
     {{Cmd::Analyze, kMore, "Küszöbérték alatti tételek: a T küszöbérték, egész összeg"}}, "Küszöbérték",
     1, 900000000000LL, {}, nullptr, nullptr,
     // 0: none given, the round-amount minimum is taken.
     [](const S& s) { return s.tests.threshold ? static_cast<int64_t>(*s.tests.threshold / kAmountScale) : int64_t{0}; },
     [](S& s, int64_t v) { s.tests.threshold = Units(v); }},
    {Id::BelowThresholdPercent, "threshold_percent", "--threshold-percent", "P",
     {{Cmd::Analyze, kMore, "Küszöbérték alatti tételek: abszolút értékben a T alatt P %-kal kezdődő sávban, T-ig"}},
     "Sáv a küszöbérték alatt (%)", 1, 9999, {}, nullptr, nullptr,
     [](const S& s) { return static_cast<int64_t>(s.tests.belowThresholdBasisPoints); },
     [](S& s, int64_t v) { s.tests.belowThresholdBasisPoints = static_cast<int32_t>(v); }},
    {Id::Materiality, "materiality", "--materiality", "OSSZEG",
     {{Cmd::Sample, kSample, "A lényegesség összegként (forint, legfeljebb négy tizedessel)"}}, "Lényegesség",
     0, 0, {}, nullptr, nullptr, nullptr, nullptr},
    {Id::MaterialityFraction, "materiality_fraction", "--materiality-fraction", "F",
     {{Cmd::Sample, kSample, "A lényegesség a sokaság könyv szerinti értékének arányában, (0, 1] között"}},
     "Lényegesség aránya", 0, 0, {}, nullptr, nullptr, nullptr, nullptr},
    {Id::Confidence, "confidence", "--confidence", "C",
     {{Cmd::Sample, kSample, "Megbízhatósági szint, (0, 1) között"}}, "Megbízhatósági szint",
     0, 0, {}, nullptr, nullptr, nullptr, nullptr},
    {Id::Expected, "expected", "--expected", "E",
     {{Cmd::Sample, kSample, "Várható hibaarány, 0-tól a lényegesség arányáig (az alatt)"}},
     "Várható hibaarány", 0, 0, {}, nullptr, nullptr, nullptr, nullptr},
    {Id::Likelihood, "likelihood", "--likelihood", "L",
     {{Cmd::Sample, kSample, "poisson, binomial vagy hypergeometric", true}}, "Valószínűségi modell",
     0, 2, kLikelihoods, nullptr, nullptr,
     [](const S& s) { return static_cast<int64_t>(s.sampling.parameters.likelihood); },
     [](S& s, int64_t v) { s.sampling.parameters.likelihood = static_cast<Likelihood>(v); }},
    {Id::SampleSize, "n", "--n", "N",
     {{Cmd::Sample, kSample, "A mintaelemszám maga a tervezett helyett"}}, "Mintaelemszám",
     1, kMaxSampleSize, {}, nullptr, nullptr, nullptr, nullptr},
    {Id::Method, "method", "--method", "M",
     {{Cmd::Sample, kSample, "mus (pénzegységek rögzített intervallummal), records (tételek rögzített intervallummal), "
                             "cell vagy random (pénzegységek)", true}}, "Kiválasztási módszer",
     0, 3, kMethods, nullptr, nullptr,
     [](const S& s) { return static_cast<int64_t>(s.sampling.parameters.method); },
     [](S& s, int64_t v) { s.sampling.parameters.method = static_cast<SelectionMethod>(v); }},
    {Id::Start, "start", "--start", "X",
     {{Cmd::Sample, kSample, "A rögzített intervallum kezdőpontja, [0, intervallum) között"}}, "Kezdőpont",
     0, 0, {}, nullptr, nullptr, nullptr, nullptr},
    {Id::Seed, "seed", "--seed", "S",
     {{Cmd::Sample, kSample, "A véletlen kezdőpont vagy pontok magja (0 és 18446744073709551615 között; ha sem ez, "
                             "sem a --start nincs megadva, sorsolt és kiírt)"}}, "Véletlenszám-mag",
     0, 0, {}, nullptr, nullptr, nullptr, nullptr},
    {Id::Accounts, "accounts", "--accounts", "A,B*",
     {{Cmd::Sample, kPopulation, "A tételek, amelyeknek tartozik vagy követel számlája e számok között van (ahogy "
                                 "a főkönyvi kivonat mutatja; a záró * előtagot jelöl)"}}, "Számlák",
     0, 0, {}, nullptr, nullptr, nullptr, nullptr},
    {Id::Journals, "journals", "--journals", "K,K",
     {{Cmd::Sample, kPopulation, "Az e naplókba (kódok) tartozó bizonylatok tételei"}}, "Naplók",
     0, 0, {}, nullptr, nullptr, nullptr, nullptr},
    {Id::Periods, "periods", "--periods", "K,K",
     {{Cmd::Sample, kPopulation, "Az e időszakokba (kódok) tartozó bizonylatok tételei"}}, "Időszakok",
     0, 0, {}, nullptr, nullptr, nullptr, nullptr},
    {Id::MinValue, "min_value", "--min-value", "OSSZEG",
     {{Cmd::Sample, kPopulation, "Legalább ekkora könyv szerinti értékű tételek"}}, "Legkisebb könyv szerinti érték",
     0, 0, {}, nullptr, nullptr, nullptr, nullptr},
    {Id::MaxValue, "max_value", "--max-value", "OSSZEG",
     {{Cmd::Sample, kPopulation, "Legfeljebb ekkora könyv szerinti értékű tételek"}}, "Legnagyobb könyv szerinti érték",
     0, 0, {}, nullptr, nullptr, nullptr, nullptr},
    // At most the count of the bands of the settings (of Bands).
    {Id::Band, "band", "--band", "K",
     {{Cmd::Sample, kPopulation, "A --bands K-adik értéksávjának tételei, 1 a legalacsonyabb (egy sáv az alsó "
                                 "határát tartalmazza, a felsőt nem)"}}, "Értéksáv",
     1, kMaxBandLimitUnits + 1, {}, nullptr, nullptr, nullptr, nullptr},
    {Id::Bands, "bands", "--bands", "L,L...",
     {{Cmd::Analyze, kMore, "Rétegek: a könyv szerinti érték sávjainak felső határai, növekvő egész összegek"},
      {Cmd::Sample, kPopulation, "A --band értéksávjainak felső határai, növekvő egész összegek, ahogy a varno "
                                 "analyze is kéri"}}, "Értéksávok felső határai",
     1, kMaxBandLimitUnits, {}, nullptr, nullptr, nullptr, nullptr},
};
// clang-format on
static_assert(std::size(kRows) == kAnalysisSettingCount);

// A whole number within [min, max]; false when the text is not one.
bool ParseWhole(std::string_view text, int64_t min, int64_t max, int64_t& value) {
  // Eighteen digits stay below the int64_t maximum of about 9.2 * 10^18, so the loop cannot
  // overflow. Leading zeros count towards the eighteen.
  if (text.empty() || text.size() > 18) return false;
  int64_t v = 0;
  for (char c : text) {
    // Digits only: a sign, a blank or a decimal point makes the text invalid, so negative numbers
    // cannot be read here.
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < min || v > max) return false;
  // Written only after the limits have passed, so a refused text leaves the caller's value as it
  // was.
  value = v;
  return true;
}

// A percentage with at most two decimals ("5", "2.5", "2,5") as hundredths of a percent.
bool ParsePercent(std::string_view text, int64_t min, int64_t max, int64_t& value) {
  // Splits at the first separator of either kind. A second one ends up in the decimals and fails
  // there, by their length or as a character that is no digit.
  const size_t point = text.find_first_of(".,");
  std::string_view whole = text.substr(0, point), frac;
  if (point != std::string_view::npos) {
    frac = text.substr(point + 1);
    // Refuses "5." with nothing after the separator, and "2.555", which hundredths of a percent
    // could not hold exactly.
    if (frac.empty() || frac.size() > 2) return false;
  }
  int64_t units = 0, hundredths = 0;
  // An empty whole part fails too, so ".5" has to be written as "0.5".
  if (!ParseWhole(whole, 0, 100, units)) return false;
  if (!frac.empty()) {
    if (!ParseWhole(frac, 0, 99, hundredths)) return false;
    // One decimal means tenths: "2.5" has 5 here, which becomes 50 and gives 250 in the end.
    // "2.05" has two digits, keeps its 5 and gives 205.
    if (frac.size() == 1) hundredths *= 10;
  }
  const int64_t v = units * 100 + hundredths;
  // The limits are hundredths of a percent as well: a row with 1 and 9999 takes 0.01 to 99.99, so
  // "0" and "100" are refused.
  if (v < min || v > max) return false;
  value = v;
  return true;
}

// A time of day as "HH:MM" or "HH:MM:SS" (24:00 the end of the day), in seconds.
bool ParseClock(std::string_view text, int64_t& seconds) {
  int h = 0, m = 0, s = 0;
  char extra = 0;
  // sscanf needs a terminated string, and the view may be a piece of a longer text, such as the
  // part before the dash of the working hours.
  const std::string t(text);
  const int got = std::sscanf(t.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &extra);
  // Two numbers are hours and minutes, with the seconds left at 0; three include the seconds.
  if (got != 2 && got != 3) return false;
  // %2d also reads a sign, hence the tests for negative values. Hour 24 is taken only with zero
  // minutes and seconds, so the largest result is 86400, equal to kDay.
  if (h < 0 || h > 24 || m < 0 || m > 59 || s < 0 || s > 59 || (h == 24 && (m != 0 || s != 0))) return false;
  seconds = h * 3600 + m * 60 + s;
  return true;
}

// Seconds within the minute are not shown: 30615 gives "08:30". The end of the day, 86400, gives
// "24:00".
std::string ClockText(int64_t seconds) {
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60));
  return clock;
}

// The whole text as a number of type T (std::from_chars: a minus sign for a signed type only).
template <typename T>
bool ParseNumber(std::string_view text, T& v) {
  // from_chars stops at the first character that does not fit, so the end pointer has to be
  // compared to refuse "12x". In that case v already holds 12 although the result is false, so
  // callers parse into a local variable first.
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// A decimal fraction ("0.95" or "0,95").
bool ParseFraction(std::string_view text, double& v) {
  // from_chars takes only a point, whatever the locale, so a comma is replaced in a copy.
  // "1,000.5" becomes "1.000.5" and is refused, because the number ends at the second point.
  std::string t(text);
  for (char& c : t)
    if (c == ',') c = '.';
  return ParseNumber(std::string_view(t), v);
}

// "A,B*" -> {"A", "B*"}, each without blanks around it; false for an empty entry.
bool SplitList(std::string_view text, std::vector<std::string>& parts) {
  size_t from = 0;
  // The <= matters: after a trailing comma, from equals the size, and one more round finds the
  // empty entry and refuses "A,". An empty text fails in the same way. After a last entry without
  // a comma, from is size + 1 and the loop ends.
  while (from <= text.size()) {
    const size_t comma = std::min(text.find(',', from), text.size());
    const std::string part(TrimBlanks(text.substr(from, comma - from)));
    if (part.empty()) return false;
    // Entries before a bad one stay in parts when the result is false, so the vector is of use
    // only after success.
    parts.push_back(part);
    from = comma + 1;
  }
  return true;
}

// Codes are signed 32-bit numbers: "1, -2" gives 1 and -2, while 3000000000 is out of range and
// fails the whole list. As with SplitList, codes may be partly filled on failure.
bool ParseCodes(std::string_view text, std::vector<int32_t>& codes) {
  std::vector<std::string> parts;
  if (!SplitList(text, parts)) return false;
  for (const std::string& p : parts) {
    int32_t c = 0;
    if (!ParseNumber(std::string_view(p), c)) return false;
    codes.push_back(c);
  }
  return true;
}

// Joins with commas and no blanks, a form that SplitList reads back. An empty list gives an empty
// text, which ApplyAnalysisSettings takes as not given.
template <typename T>
std::string ListText(const std::vector<T>& values) {
  std::string text;
  for (const T& v : values) {
    if (!text.empty()) text += ',';
    if constexpr (std::is_same_v<T, std::string>)
      text += v;
    else
      text += std::to_string(v);
  }
  return text;
}

// An unset amount becomes an empty text rather than a zero, so that "not given" and 0 remain
// distinct.
std::string AmountText(const std::optional<Amount>& a) { return a ? CurrencyText(*a) : std::string(); }

// Builds the wording from the row's own limits, so messages follow when a limit in the table
// changes. Both a refused text and a failed check of stored values use it.
std::string Range(const AnalysisSettingRow& row) {
  return std::to_string(row.min) + W(" és ") + std::to_string(row.max) + W(" közötti egész szám");
}

// Falls back to the number when the choice has no name or the row has no choices at all, so
// AnalysisSettingText can use it for plain numeric rows too.
std::string ChoiceText(const AnalysisSettingRow& row, int64_t value) {
  for (const SettingChoice& c : row.choices)
    if (c.value == value && c.name) return c.name;
  return std::to_string(value);
}

}  // namespace

std::span<const AnalysisSettingRow> AnalysisSettingRows() { return kRows; }

// Uses the enumerator's value as the index, so the rows must stand in the order of
// AnalysisSettingId. The static_assert compares only their number: a new setting has to go to the
// same place in both.
const AnalysisSettingRow& RowOf(AnalysisSettingId id) { return kRows[static_cast<size_t>(id)]; }

// One row may serve several commands with a different help text for each, as the band limits do
// for analyze and sample. Null means that the command does not take the setting; None finds
// nothing even where an entry carries it. The result points into the row.
const SettingOption* OptionUse(const AnalysisSettingRow& row, SettingCommand command) {
  for (const SettingOption& use : row.uses)
    if (use.command == command && command != SettingCommand::None) return &use;
  return nullptr;
}

// The end of the working hours has no option in its row, because --work-hours sets both ends.
// Returning the start's option lets a problem with the end be reported under the option the user
// typed.
const char* OptionOf(AnalysisSettingId id) {
  return id == AnalysisSettingId::WorkdayEnd ? RowOf(AnalysisSettingId::WorkdayStart).option : RowOf(id).option;
}

// Makes a form label fit for a message: "Munkaidő &vége:" becomes "Munkaidő vége". Every '&' is
// dropped, so a caption cannot show one here.
std::string CaptionOf(AnalysisSettingId id) {
  std::string caption = W(RowOf(id).caption);
  caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
  if (!caption.empty() && caption.back() == ':') caption.pop_back();
  return caption;
}

// Gives an empty string, not null, for an unknown value or a choice without a name, so KeyOf's
// result can be used as text without a test. ChoiceText gives the number in that case.
const char* ChoiceName(AnalysisSettingId id, int64_t value) {
  for (const SettingChoice& c : RowOf(id).choices)
    if (c.value == value && c.name) return c.name;
  return "";
}

// A value has to pass both tests: for the round multiple, 20000 lies between 1000 and 100000 but
// is none of the three choices, so it is refused.
bool Allowed(const AnalysisSettingRow& row, int64_t value) {
  if (value < row.min || value > row.max) return false;
  return row.choices.empty() || std::any_of(row.choices.begin(), row.choices.end(),
                                            [value](const SettingChoice& c) { return c.value == value; });
}

// Puts last before the final choice and commas between the others: with " vagy " the round
// multiples read "1000, 10000 vagy 100000".
std::string ChoiceListText(const AnalysisSettingRow& row, const char* last) {
  std::string list;
  for (const SettingChoice& c : row.choices) {
    // The final choice is recognised by its address, which works only because c is a reference
    // into row.choices; a copy would never match.
    if (!list.empty()) list += &c == &row.choices.back() ? W(last) : std::string(", ");
    list += ChoiceText(row, c.value);
  }
  return list;
}

// Works in three stages: settings with a format of their own, then the sampling values that have
// no setter, then choices and whole numbers through the row's setter. On failure error holds the
// message; on success it is not touched.
bool ApplyAnalysisSetting(const AnalysisSettingRow& row, std::string_view text, AnalysisSettings& s,
                          std::string& error) {
  int64_t v = 0;
  switch (row.id) {
    case AnalysisSettingId::WorkdayStart:
    case AnalysisSettingId::WorkdayEnd: {
      // Both ends of the working hours: "HH:MM-HH:MM", the end not before the start.
      const AnalysisSettingRow& start = RowOf(AnalysisSettingId::WorkdayStart);
      const AnalysisSettingRow& end = RowOf(AnalysisSettingId::WorkdayEnd);
      // The first dash parts the two times: "08:00-16:30" gives 28800 and 59400. Either of the two
      // rows reads the pair and sets both ends.
      const size_t dash = text.find('-');
      int64_t from = 0, to = 0;
      // Everything is tested before either end is stored, so a bad end cannot leave a new start
      // beside an old end. Equal times pass; a start of 24:00 is above the start row's maximum and
      // fails.
      if (dash == std::string_view::npos || !ParseClock(text.substr(0, dash), from) ||
          !ParseClock(text.substr(dash + 1), to) || from > to || !Allowed(start, from) || !Allowed(end, to)) {
        error = W("hibás érték (ÓÓ:PP-ÓÓ:PP)");
        return false;
      }
      start.set(s, from);
      end.set(s, to);
      return true;
    }
    case AnalysisSettingId::BelowThresholdPercent:
      if (!ParsePercent(text, row.min, row.max, v)) {
        // The row's limits are hundredths of a percent, so they are turned into percentages, with
        // a decimal comma, before the user sees them.
        auto shown = [](int64_t hundredths) { return ReplaceAll(PercentText(static_cast<int32_t>(hundredths)), ".", ","); };
        error = W("hibás érték (") + shown(row.min) + W(" és ") + shown(row.max) + W(" közötti százalék)");
        return false;
      }
      // The stored unit is a hundredth of a percent: "2,5" arrives here as 250.
      row.set(s, v);
      return true;
    case AnalysisSettingId::Bands: {
      std::string why;
      // The reason for a refusal comes from ParseBandLimits, which knows the rules of the list;
      // only the opening words are added here.
      if (ParseBandLimits(text, s.strata.limits, why)) return true;  // within kMaxBandLimitUnits
      error = W("hibás érték: ") + why;
      return false;
    }
    default: break;
  }
  // Audit sampling: what a value is, as the message names it.
  SamplingParameters& p = s.sampling.parameters;
  PopulationFilters& f = s.sampling.filters;
  // Each case below returns on success or names the expected kind of value and breaks. If it is
  // still null after the switch, the row was not one of these and goes on to the choices and whole
  // numbers.
  const char* what = nullptr;
  int64_t a = 0;
  double x = 0;
  switch (row.id) {
    case AnalysisSettingId::Materiality:
    case AnalysisSettingId::Start:
      // The limits 0, 0 in these two rows are placeholders that this path does not read.
      if (TryParseAmount4(text, a)) {
        (row.id == AnalysisSettingId::Materiality ? p.materiality : p.start) = a;
        return true;
      }
      what = row.id == AnalysisSettingId::Materiality ? "összeg" : "szám";
      break;
    case AnalysisSettingId::MaterialityFraction:
    case AnalysisSettingId::Confidence:
    case AnalysisSettingId::Expected:
      // Only the form is tested, not the range, so later code cannot take a stored fraction to lie
      // inside (0, 1) just because it was read here.
      if (ParseFraction(text, x)) {
        if (row.id == AnalysisSettingId::MaterialityFraction)
          p.materialityFraction = x;
        else
          (row.id == AnalysisSettingId::Confidence ? p.confidence : p.expected) = x;
        return true;
      }
      what = "szám";
      break;
    case AnalysisSettingId::SampleSize:
      // Any whole number: the plan names one out of its limits (SamplingRefusal).
      if (ParseNumber(text, a)) {
        p.sampleSize = a;
        return true;
      }
      what = "egész szám";
      break;
    case AnalysisSettingId::Seed: {
      // Needs a variable of its own: seeds go up to 18446744073709551615, beyond the int64_t used
      // for the other numbers. Parsing as unsigned also refuses a minus sign.
      uint64_t seed = 0;
      if (ParseNumber(text, seed)) {
        p.seed = seed;
        return true;
      }
      what = "nemnegatív egész szám";
      break;
    }
    case AnalysisSettingId::Accounts: {
      std::vector<std::string> accounts;
      if (SplitList(text, accounts)) {
        // The list is collected aside and moved in only when all of it is good. It replaces the
        // earlier accounts instead of adding to them, and a trailing '*' stays in the text.
        f.accounts = std::move(accounts);
        return true;
      }
      what = "számlaszámok vesszővel elválasztva";
      break;
    }
    case AnalysisSettingId::Journals:
    case AnalysisSettingId::Periods: {
      // Parsed into a local vector because ParseCodes may leave some codes behind on failure; the
      // filter in use is then unchanged.
      std::vector<int32_t> codes;
      const bool journals = row.id == AnalysisSettingId::Journals;
      if (ParseCodes(text, codes)) {
        (journals ? f.journals : f.periods) = std::move(codes);
        return true;
      }
      what = journals ? "naplókódok vesszővel elválasztva" : "időszakkódok vesszővel elválasztva";
      break;
    }
    case AnalysisSettingId::MinValue:
    case AnalysisSettingId::MaxValue:
      // Zero is taken, negative amounts are not. The lower and upper limits are not compared with
      // each other here.
      if (TryParseAmount4(text, a) && a >= 0) {
        (row.id == AnalysisSettingId::MinValue ? f.minValue : f.maxValue) = a;
        return true;
      }
      what = "nemnegatív összeg";
      break;
    case AnalysisSettingId::Band: {
      // The bands come from the limits stored now, so new limits must already have been applied
      // when a band number is read.
      const std::vector<BookValueBand> bands = BandsOf(s.strata.limits);
      size_t k = 0;
      // The upper limit is the number of bands that really exist, not the row's maximum. k is
      // unsigned, so "-1" fails to parse, and "0" falls below the row's minimum of 1.
      if (ParseNumber(text, k) && k >= static_cast<size_t>(row.min) && k <= bands.size()) {
        // Numbers count from 1, the vector from 0. The band itself is stored, not its number, so
        // changing the limits later does not move the filter.
        f.band = bands[k - 1];
        return true;
      }
      error = W("hibás érték (") + std::to_string(row.min) + W(" és ") + std::to_string(bands.size()) +
              W(" közötti sávszám)");
      return false;
    }
    default: break;
  }
  if (what) {
    error = W("hibás érték (") + W(what) + ")";
    return false;
  }
  if (!row.choices.empty()) {
    // A choice by its name, or a number that is one of them.
    for (const SettingChoice& c : row.choices) {
      // A named choice needs its exact name, in the same case. For an unnamed one the value serves
      // as both limits of ParseWhole, so only that number passes: "10000" matches 10000 and
      // "10001" matches nothing.
      if (c.name ? text == c.name : ParseWhole(text, c.value, c.value, v)) {
        row.set(s, c.value);
        return true;
      }
    }
    error = W("hibás érték (") + ChoiceListText(row, " vagy ") + W(")");
    return false;
  }
  // The common path for the plain numbers. An on/off setting such as series_by_prefix comes here
  // too, with limits 0 and 1.
  if (!ParseWhole(text, row.min, row.max, v)) {
    error = W("hibás érték (") + Range(row) + W(")");
    return false;
  }
  // The setter converts to the stored form where that differs: the round minimum is read in whole
  // units and stored as an Amount.
  row.set(s, v);
  return true;
}

// Gives an empty text for a value that is not set. The first switch covers the settings whose text
// differs from their plain number, the second the sampling values without a getter.
std::string AnalysisSettingText(const AnalysisSettingRow& row, const AnalysisSettings& s) {
  switch (row.id) {
    case AnalysisSettingId::WorkdayStart:
      // The start's row gives both ends, in the form --work-hours takes ("08:00-16:30"); the end's
      // row gives its own time alone.
      return ClockText(row.get(s)) + "-" + ClockText(RowOf(AnalysisSettingId::WorkdayEnd).get(s));
    case AnalysisSettingId::WorkdayEnd: return ClockText(row.get(s));
    case AnalysisSettingId::Threshold:
      // Reads the optional directly because the row's getter returns 0 for an unset threshold,
      // which would then look like a given value.
      return s.tests.threshold ? CurrencyText(*s.tests.threshold) : std::string();
    // The common path would print the stored hundredths, 250 for 2.5 percent.
    case AnalysisSettingId::BelowThresholdPercent: return PercentText(s.tests.belowThresholdBasisPoints);
    case AnalysisSettingId::Bands: return BandLimitsText(s.strata.limits);
    default: break;
  }
  const SamplingParameters& p = s.sampling.parameters;
  const PopulationFilters& f = s.sampling.filters;
  switch (row.id) {
    case AnalysisSettingId::Materiality: return AmountText(p.materiality);
    case AnalysisSettingId::MaterialityFraction:
      return p.materialityFraction ? FractionText(*p.materialityFraction) : std::string();
    // Confidence and the expected rate are plain doubles with defaults, not optionals, so their
    // text is never empty.
    case AnalysisSettingId::Confidence: return FractionText(p.confidence);
    case AnalysisSettingId::Expected: return FractionText(p.expected);
    case AnalysisSettingId::SampleSize: return p.sampleSize ? std::to_string(*p.sampleSize) : std::string();
    case AnalysisSettingId::Start: return AmountText(p.start);
    case AnalysisSettingId::Seed: return p.seed ? std::to_string(*p.seed) : std::string();
    case AnalysisSettingId::Accounts: return ListText(f.accounts);
    case AnalysisSettingId::Journals: return ListText(f.journals);
    case AnalysisSettingId::Periods: return ListText(f.periods);
    case AnalysisSettingId::MinValue: return AmountText(f.minValue);
    case AnalysisSettingId::MaxValue: return AmountText(f.maxValue);
    case AnalysisSettingId::Band: {
      if (!f.band) return std::string();
      const std::vector<BookValueBand> bands = BandsOf(s.strata.limits);
      // The number is not stored, so it is found again by comparing both bounds with the current
      // bands. If the limits have changed and no band has these bounds, the text is empty.
      for (size_t k = 0; k < bands.size(); ++k)
        if (bands[k].from == f.band->from && bands[k].to == f.band->to) return std::to_string(k + 1);
      return std::string();
    }
    // Calls the getter without testing it, so every row that has none needs a case above; a new
    // row of that kind without one would call a null pointer.
    default: return ChoiceText(row, row.get(s));
  }
}

// Reports only the first problem, in the order of the rows, with the id of the setting it
// concerns. Null means that the settings tested here are within their limits.
std::optional<SettingProblem> CheckAnalysisSettings(const AnalysisSettings& settings) {
  for (const AnalysisSettingRow& row : kRows) {
    if (!row.get) continue;  // not a number: checked as it is read
    const int64_t v = row.get(settings);
    // Without this the getter's 0 for an unset threshold would fall below the row's minimum of 1
    // and be reported.
    if (row.id == AnalysisSettingId::Threshold && !settings.tests.threshold) continue;  // follows the round minimum
    if (!Allowed(row, v)) {
      // "Késés, ha több napnál: 0 és 3660 közötti egész szám lehet."
      const std::string allowed = row.choices.empty() ? Range(row) : ChoiceListText(row, " vagy ");
      return SettingProblem{row.id, CaptionOf(row.id) + ": " + allowed + W(" lehet.")};
    }
  }
  const JournalTestSettings& t = settings.tests;
  // Compares the two ends after the loop has tested each against its own limits. Equal times pass,
  // as they do when the option is read.
  if (t.workdayEnd < t.workdayStart)
    return SettingProblem{AnalysisSettingId::WorkdayEnd,
                          W("A munkaidő vége nem lehet korábbi a kezdeténél (00:00 és 24:00 között).")};
  return std::nullopt;
}

// texts is indexed by setting id; a missing or empty entry keeps the current value. Stops at the
// first problem, and what was applied before it stays in s, so a caller that wants all or nothing
// has to pass a copy.
std::optional<SettingProblem> ApplyAnalysisSettings(std::span<const std::string> texts, AnalysisSettings& s) {
  auto apply = [&](const AnalysisSettingRow& row) -> std::optional<SettingProblem> {
    const size_t k = static_cast<size_t>(row.id);
    std::string error;
    // The tests run from left to right: the size is checked first, so a span shorter than the
    // table is never read past its end.
    if (k < texts.size() && !texts[k].empty() && !ApplyAnalysisSetting(row, texts[k], s, error))
      return SettingProblem{row.id, error};
    return std::nullopt;
  };
  // The band's row stands before that of the band limits, so plain table order would look the
  // number up among the old limits. It is skipped here and applied last.
  for (const AnalysisSettingRow& row : kRows)
    if (row.id != AnalysisSettingId::Band)
      if (auto problem = apply(row)) return problem;
  return apply(RowOf(AnalysisSettingId::Band));
}

// Taken from a freshly built AnalysisSettings, so the shown default follows the member
// initialisers and needs no second copy in the table.
std::string AnalysisSettingDefaultText(const AnalysisSettingRow& row) {
  const std::string text = AnalysisSettingText(row, AnalysisSettings{});
  // An unset threshold falls back to the round-amount minimum, so words say so. Other unset
  // settings give an empty text.
  return text.empty() && row.id == AnalysisSettingId::Threshold ? W("a kerek összegek legkisebb értéke") : text;
}

}  // namespace varno::analysis
