/*
 * Converts likelihoods and selection methods to and from the key names kept in the settings rows,
 * so that their spelling lives in one table, and writes fractions as text.
 */
#include "analysis/sampling_settings.h"

#include <charconv>

#include "analysis/settings_table.h"

namespace varno::analysis {
namespace {

template <typename T>
std::optional<T> FromKey(AnalysisSettingId id, std::string_view key) {
  for (const SettingChoice& c : RowOf(id).choices)
    if (c.name && key == c.name) return static_cast<T>(c.value);
  return std::nullopt;
}

}  // namespace

std::string FractionText(double v) {
  // The smallest doubles take over 320 characters without an exponent (5e-324 has 324 decimals),
  // so 400 hold every finite value. to_chars writes no terminator, hence the length from ptr.
  char buf[400];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr);
}

std::string FractionDisplay(double v) {
  std::string text = FractionText(v);
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}

const char* KeyOf(Likelihood l) { return ChoiceName(AnalysisSettingId::Likelihood, static_cast<int64_t>(l)); }

const char* KeyOf(SelectionMethod m) { return ChoiceName(AnalysisSettingId::Method, static_cast<int64_t>(m)); }

std::optional<Likelihood> LikelihoodFromKey(std::string_view key) {
  return FromKey<Likelihood>(AnalysisSettingId::Likelihood, key);
}

std::optional<SelectionMethod> MethodFromKey(std::string_view key) {
  return FromKey<SelectionMethod>(AnalysisSettingId::Method, key);
}

}  // namespace varno::analysis
