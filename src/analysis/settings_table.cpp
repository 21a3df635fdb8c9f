#include "analysis/settings_table.h"

#include "common/codepage.h"
#include "common/textutil.h"

namespace varno::analysis {
namespace {

constexpr AnalysisSettingRow kRows[] = {
    {AnalysisSettingId::SeldomBelow, "seldom_below", "--seldom-below", "N",
     "Ritkán használt számlák: N-nél kevesebb tételű számlák", "Ritkán használt számla: kevesebb tétel, mint", 1,
     1000000},
    {AnalysisSettingId::Threshold, "threshold", "--threshold", "T",
     "Küszöbérték alatti tételek: a T küszöbérték, egész összeg", "Küszöbérték", 1, 900000000000LL},
    {AnalysisSettingId::BelowThresholdPercent, "threshold_percent", "--threshold-percent", "P",
     "Küszöbérték alatti tételek: abszolút értékben a T alatt P %-kal kezdődő sávban, T-ig", "Sáv a küszöbérték alatt (%)", 1,
     9999},
    {AnalysisSettingId::Bands, "bands", "--bands", "L,L...",
     "Rétegek: a könyv szerinti érték sávjainak felső határai, növekvő egész összegek", "Értéksávok felső határai", 1,
     kMaxBandLimitUnits},
};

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

std::string Range(const AnalysisSettingRow& row) {
  return std::to_string(row.min) + W(" és ") + std::to_string(row.max) + W(" közötti egész szám");
}

}  // namespace

std::span<const AnalysisSettingRow> AnalysisSettingRows() { return kRows; }

bool ApplyAnalysisSetting(const AnalysisSettingRow& row, std::string_view text, AnalysisSettings& s,
                          std::string& error) {
  int64_t v = 0;
  switch (row.id) {
    case AnalysisSettingId::SeldomBelow:
      if (!ParseWhole(text, row.min, row.max, v)) break;
      s.tests.seldomBelow = static_cast<int32_t>(v);
      return true;
    case AnalysisSettingId::Threshold:
      if (!ParseWhole(text, row.min, row.max, v)) break;
      s.tests.threshold = Units(v);
      return true;
    case AnalysisSettingId::BelowThresholdPercent:
      if (!ParsePercent(text, row.min, row.max, v)) {
        auto shown = [](int64_t hundredths) { return ReplaceAll(PercentText(static_cast<int32_t>(hundredths)), ".", ","); };
        error = W("hibás érték (") + shown(row.min) + W(" és ") + shown(row.max) + W(" közötti százalék)");
        return false;
      }
      s.tests.belowThresholdBasisPoints = static_cast<int32_t>(v);
      return true;
    case AnalysisSettingId::Bands: {
      std::string why;
      if (ParseBandLimits(text, s.strata.limits, why)) return true;  // within kMaxBandLimitUnits
      error = W("hibás érték: ") + why;
      return false;
    }
  }
  error = W("hibás érték (") + Range(row) + W(")");
  return false;
}

std::string AnalysisSettingText(const AnalysisSettingRow& row, const AnalysisSettings& s) {
  switch (row.id) {
    case AnalysisSettingId::SeldomBelow: return std::to_string(s.tests.seldomBelow);
    case AnalysisSettingId::Threshold:
      return s.tests.threshold ? CurrencyText(*s.tests.threshold) : std::string();
    case AnalysisSettingId::BelowThresholdPercent: return PercentText(s.tests.belowThresholdBasisPoints);
    case AnalysisSettingId::Bands: return BandLimitsText(s.strata.limits);
  }
  return {};
}

std::string AnalysisSettingDefaultText(const AnalysisSettingRow& row) {
  const std::string text = AnalysisSettingText(row, AnalysisSettings{});
  return text.empty() ? W("a kerek összegek legkisebb értéke") : text;
}

}  // namespace varno::analysis
