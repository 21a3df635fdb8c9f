#pragma once
// The settings of the summaries, strata and the later journal-entry tests, one
// row each: name, limits, command-line option and caption, read by the command
// line and the core alike. Each row reads its value from the text a user gives
// and writes it back in the same form; the default is the value of a default
// AnalysisSettings.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "analysis/analyses.h"

namespace varno::analysis {

enum class AnalysisSettingId {
  SeldomBelow,            // JournalTestSettings::seldomBelow
  Threshold,              // JournalTestSettings::threshold
  BelowThresholdPercent,  // JournalTestSettings::belowThresholdBasisPoints
  Bands,                  // StrataSettings::limits
};

struct AnalysisSettingRow {
  AnalysisSettingId id;
  const char* key;        // name (JSON, registry)
  const char* option;     // command-line option
  const char* valueName;  // its value in the help text
  const char* help;       // the command line's help (UTF-8); the default follows it
  const char* caption;    // Hungarian caption (UTF-8)
  int64_t min, max;       // limits of a count, of whole units, or of hundredths of a percent
};

std::span<const AnalysisSettingRow> AnalysisSettingRows();

// Reads a setting's value from its text (Windows-1250) into `s`; false with the
// Hungarian reason (Windows-1250) when the text is not a value within the limits.
bool ApplyAnalysisSetting(const AnalysisSettingRow& row, std::string_view text, AnalysisSettings& s,
                          std::string& error);

// A setting's value as ApplyAnalysisSetting reads it (Windows-1250); empty for a
// threshold that follows the round-amount minimum.
std::string AnalysisSettingText(const AnalysisSettingRow& row, const AnalysisSettings& s);

// The default in words for help texts (Windows-1250): the value, or what it follows.
std::string AnalysisSettingDefaultText(const AnalysisSettingRow& row);

}  // namespace varno::analysis
