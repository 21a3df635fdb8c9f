#include "analysis/settings_table.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "common/codepage.h"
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
constexpr SettingChoice kRoundMultiples[] = {
    {1000, nullptr, nullptr}, {10000, nullptr, nullptr}, {100000, nullptr, nullptr}};
constexpr int64_t kDay = 24 * 3600;
constexpr const char* kTests = "Tételtesztek";
constexpr const char* kMore = "Rétegek és további tételtesztek";

// clang-format off
constexpr AnalysisSettingRow kRows[] = {
    {Id::WeekendDate, "weekend_date", "--weekend-date", "MELYIK",
     "Hétvégi és ünnepnapi tételek: a vizsgált dátum", kTests, "&Hétvége, ünnepnap szerinti dátum:",
     0, 2, kDateBases, "weekendDateCombo", "HetvegeDatum",
     [](const S& s) { return static_cast<int64_t>(s.tests.weekendDate); },
     [](S& s, int64_t v) { s.tests.weekendDate = static_cast<DateBasis>(v); }},
    {Id::WorkdayStart, "workday_start", "--work-hours", "ÓÓ:PP-ÓÓ:PP",
     "Az ezen kívül rögzített tétel munkaidőn kívüli", kTests, "&Munkaidő kezdete:",
     0, kDay - 1, {}, "workdayStartEdit", "MunkaidoKezdete",
     [](const S& s) { return static_cast<int64_t>(s.tests.workdayStart); },
     [](S& s, int64_t v) { s.tests.workdayStart = static_cast<int32_t>(v); }},
    {Id::WorkdayEnd, "workday_end", nullptr, nullptr, nullptr, kTests, "Munkaidő &vége:",
     0, kDay, {}, "workdayEndEdit", "MunkaidoVege",
     [](const S& s) { return static_cast<int64_t>(s.tests.workdayEnd); },
     [](S& s, int64_t v) { s.tests.workdayEnd = static_cast<int32_t>(v); }},
    {Id::LateDays, "late_days", "--late-days", "N",
     "Késve rögzített: több mint N nappal a bizonylat dátuma után; az időszak vége után mindig", kTests,
     "Késés, ha több &napnál:", 0, 3660, {}, "lateDaysSpin", "KesesNapok",
     [](const S& s) { return static_cast<int64_t>(s.tests.lateDays); },
     [](S& s, int64_t v) { s.tests.lateDays = static_cast<int32_t>(v); }},
    {Id::RoundMinimum, "round_minimum", "--round-min", "N",
     "Kerek összegek: abszolút értékben legalább N", kTests, "&Kerek összeg legalább:",
     0, 2000000000, {}, "roundMinimumSpin", "KerekMinimum",
     [](const S& s) { return static_cast<int64_t>(s.tests.roundMinimum / kAmountScale); },
     [](S& s, int64_t v) { s.tests.roundMinimum = Units(v); }},
    {Id::RoundMultiple, "round_multiple", "--round-multiple", "N",
     "Kerek összegek: N egész számú többszörösei", kTests, "Kerek összeg &többszöröse:",
     1000, 100000, kRoundMultiples, "roundMultipleCombo", "KerekTobbszoros",
     [](const S& s) { return s.tests.roundMultiple; },
     [](S& s, int64_t v) { s.tests.roundMultiple = v; }},
    {Id::SeriesByPrefix, "series_by_prefix", "--series-by-prefix", nullptr,
     "Bizonylatszámok: naplónként és előtagonként egy sorozat (alapértelmezés: naplónként)", kTests,
     "Bizonylatszám-sorozat naplónként és &előtagonként", 0, 1, {}, "seriesByPrefixCheck", "SorozatElotaggal",
     [](const S& s) { return static_cast<int64_t>(s.tests.numberSeriesByPrefix ? 1 : 0); },
     [](S& s, int64_t v) { s.tests.numberSeriesByPrefix = v != 0; }},
    {Id::RarePairBelow, "rare_below", "--rare-below", "N",
     "Ritka számlapárok: N-nél kevesebbszer előforduló", kTests, "&Ritka számlapár, ha kevesebb mint:",
     1, 1000000, {}, "rarePairBelowSpin", "RitkaParAlatt",
     [](const S& s) { return static_cast<int64_t>(s.tests.rarePairBelow); },
     [](S& s, int64_t v) { s.tests.rarePairBelow = static_cast<int32_t>(v); }},
    {Id::LargestCount, "largest", "--largest", "N",
     "Az N legnagyobb tétel", kTests, "&Legnagyobb tételek száma:",
     1, 1000000, {}, "largestCountSpin", "LegnagyobbTetelek",
     [](const S& s) { return static_cast<int64_t>(s.tests.largestCount); },
     [](S& s, int64_t v) { s.tests.largestCount = static_cast<int32_t>(v); }},
    {Id::SeldomBelow, "seldom_below", "--seldom-below", "N",
     "Ritkán használt számlák: N-nél kevesebb tételű számlák", kMore, "Ritkán használt számla: kevesebb tétel, mint",
     1, 1000000, {}, nullptr, nullptr,
     [](const S& s) { return static_cast<int64_t>(s.tests.seldomBelow); },
     [](S& s, int64_t v) { s.tests.seldomBelow = static_cast<int32_t>(v); }},
    {Id::Threshold, "threshold", "--threshold", "T",
     "Küszöbérték alatti tételek: a T küszöbérték, egész összeg", kMore, "Küszöbérték",
     1, 900000000000LL, {}, nullptr, nullptr,
     // 0: none given, the round-amount minimum is taken.
     [](const S& s) { return s.tests.threshold ? static_cast<int64_t>(*s.tests.threshold / kAmountScale) : int64_t{0}; },
     [](S& s, int64_t v) { s.tests.threshold = Units(v); }},
    {Id::BelowThresholdPercent, "threshold_percent", "--threshold-percent", "P",
     "Küszöbérték alatti tételek: abszolút értékben a T alatt P %-kal kezdődő sávban, T-ig", kMore, "Sáv a küszöbérték alatt (%)",
     1, 9999, {}, nullptr, nullptr,
     [](const S& s) { return static_cast<int64_t>(s.tests.belowThresholdBasisPoints); },
     [](S& s, int64_t v) { s.tests.belowThresholdBasisPoints = static_cast<int32_t>(v); }},
    {Id::Bands, "bands", "--bands", "L,L...",
     "Rétegek: a könyv szerinti érték sávjainak felső határai, növekvő egész összegek", kMore, "Értéksávok felső határai",
     1, kMaxBandLimitUnits, {}, nullptr, nullptr, nullptr, nullptr},
};
// clang-format on
static_assert(std::size(kRows) == kAnalysisSettingCount);

// A whole number within [min, max]; false when the text is not one.
bool ParseWhole(std::string_view text, int64_t min, int64_t max, int64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < min || v > max) return false;
  value = v;
  return true;
}

// A percentage with at most two decimals ("5", "2.5", "2,5") as hundredths of a percent.
bool ParsePercent(std::string_view text, int64_t min, int64_t max, int64_t& value) {
  const size_t point = text.find_first_of(".,");
  std::string_view whole = text.substr(0, point), frac;
  if (point != std::string_view::npos) {
    frac = text.substr(point + 1);
    if (frac.empty() || frac.size() > 2) return false;
  }
  int64_t units = 0, hundredths = 0;
  if (!ParseWhole(whole, 0, 100, units)) return false;
  if (!frac.empty()) {
    if (!ParseWhole(frac, 0, 99, hundredths)) return false;
    if (frac.size() == 1) hundredths *= 10;
  }
  const int64_t v = units * 100 + hundredths;
  if (v < min || v > max) return false;
  value = v;
  return true;
}

// A time of day as "HH:MM" or "HH:MM:SS" (24:00 the end of the day), in seconds.
bool ParseClock(std::string_view text, int64_t& seconds) {
  int h = 0, m = 0, s = 0;
  char extra = 0;
  const std::string t(text);
  const int got = std::sscanf(t.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &extra);
  if (got != 2 && got != 3) return false;
  if (h < 0 || h > 24 || m < 0 || m > 59 || s < 0 || s > 59 || (h == 24 && (m != 0 || s != 0))) return false;
  seconds = h * 3600 + m * 60 + s;
  return true;
}

std::string ClockText(int64_t seconds) {
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60));
  return clock;
}

std::string Range(const AnalysisSettingRow& row) {
  return std::to_string(row.min) + W(" és ") + std::to_string(row.max) + W(" közötti egész szám");
}

std::string ChoiceText(const AnalysisSettingRow& row, int64_t value) {
  for (const SettingChoice& c : row.choices)
    if (c.value == value && c.name) return c.name;
  return std::to_string(value);
}

}  // namespace

std::span<const AnalysisSettingRow> AnalysisSettingRows() { return kRows; }

const AnalysisSettingRow& RowOf(AnalysisSettingId id) { return kRows[static_cast<size_t>(id)]; }

bool Allowed(const AnalysisSettingRow& row, int64_t value) {
  if (value < row.min || value > row.max) return false;
  return row.choices.empty() || std::any_of(row.choices.begin(), row.choices.end(),
                                            [value](const SettingChoice& c) { return c.value == value; });
}

std::string ChoiceListText(const AnalysisSettingRow& row, const char* last) {
  std::string list;
  for (const SettingChoice& c : row.choices) {
    if (!list.empty()) list += &c == &row.choices.back() ? W(last) : std::string(", ");
    list += ChoiceText(row, c.value);
  }
  return list;
}

bool ApplyAnalysisSetting(const AnalysisSettingRow& row, std::string_view text, AnalysisSettings& s,
                          std::string& error) {
  int64_t v = 0;
  switch (row.id) {
    case AnalysisSettingId::WorkdayStart:
    case AnalysisSettingId::WorkdayEnd: {
      // Both ends of the working hours: "HH:MM-HH:MM", the end not before the start.
      const AnalysisSettingRow& start = RowOf(AnalysisSettingId::WorkdayStart);
      const AnalysisSettingRow& end = RowOf(AnalysisSettingId::WorkdayEnd);
      const size_t dash = text.find('-');
      int64_t from = 0, to = 0;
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
        auto shown = [](int64_t hundredths) { return ReplaceAll(PercentText(static_cast<int32_t>(hundredths)), ".", ","); };
        error = W("hibás érték (") + shown(row.min) + W(" és ") + shown(row.max) + W(" közötti százalék)");
        return false;
      }
      row.set(s, v);
      return true;
    case AnalysisSettingId::Bands: {
      std::string why;
      if (ParseBandLimits(text, s.strata.limits, why)) return true;  // within kMaxBandLimitUnits
      error = W("hibás érték: ") + why;
      return false;
    }
    default: break;
  }
  if (!row.choices.empty()) {
    // A choice by its name, or a number that is one of them.
    for (const SettingChoice& c : row.choices) {
      if (c.name ? text == c.name : ParseWhole(text, c.value, c.value, v)) {
        row.set(s, c.value);
        return true;
      }
    }
    error = W("hibás érték (") + ChoiceListText(row, " vagy ") + W(")");
    return false;
  }
  if (!ParseWhole(text, row.min, row.max, v)) {
    error = W("hibás érték (") + Range(row) + W(")");
    return false;
  }
  row.set(s, v);
  return true;
}

std::string AnalysisSettingText(const AnalysisSettingRow& row, const AnalysisSettings& s) {
  switch (row.id) {
    case AnalysisSettingId::WorkdayStart:
      return ClockText(row.get(s)) + "-" + ClockText(RowOf(AnalysisSettingId::WorkdayEnd).get(s));
    case AnalysisSettingId::WorkdayEnd: return ClockText(row.get(s));
    case AnalysisSettingId::Threshold:
      return s.tests.threshold ? CurrencyText(*s.tests.threshold) : std::string();
    case AnalysisSettingId::BelowThresholdPercent: return PercentText(s.tests.belowThresholdBasisPoints);
    case AnalysisSettingId::Bands: return BandLimitsText(s.strata.limits);
    default: return ChoiceText(row, row.get(s));
  }
}

std::optional<SettingProblem> CheckAnalysisSettings(const AnalysisSettings& settings) {
  for (const AnalysisSettingRow& row : kRows) {
    if (!row.get) continue;  // not a number: checked as it is read
    const int64_t v = row.get(settings);
    if (row.id == AnalysisSettingId::Threshold && !settings.tests.threshold) continue;  // follows the round minimum
    if (!Allowed(row, v)) {
      // "Késés, ha több napnál: 0 és 3660 közötti egész szám lehet."
      std::string caption = W(row.caption);
      caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
      if (!caption.empty() && caption.back() == ':') caption.pop_back();
      const std::string allowed = row.choices.empty() ? Range(row) : ChoiceListText(row, " vagy ");
      return SettingProblem{row.id, caption + ": " + allowed + W(" lehet.")};
    }
  }
  const JournalTestSettings& t = settings.tests;
  if (t.workdayEnd < t.workdayStart)
    return SettingProblem{AnalysisSettingId::WorkdayEnd,
                          W("A munkaidő vége nem lehet korábbi a kezdeténél (00:00 és 24:00 között).")};
  return std::nullopt;
}

std::string AnalysisSettingDefaultText(const AnalysisSettingRow& row) {
  const std::string text = AnalysisSettingText(row, AnalysisSettings{});
  return text.empty() ? W("a kerek összegek legkisebb értéke") : text;
}

}  // namespace varno::analysis
