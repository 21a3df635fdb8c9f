#pragma once
// The settings of the analyses, one row each: name, limits, choices, command-line
// option and help, caption, and the analysis window's control and settings-file
// name; `varno analyze` (its options, their checks and help), the analysis window
// (its controls, their captions and limits, its settings file), the JSON and the
// core read them here. A setting's default is its value in a default
// AnalysisSettings.
//
// A new setting is its field in the settings (JournalTestSettings, StrataSettings,
// ...), one row here (in the order of AnalysisSettingId), and, when the window
// shows it, its control in the analysis window's form.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "analysis/analyses.h"

namespace varno::analysis {

enum class AnalysisSettingId {
  WeekendDate,            // JournalTestSettings::weekendDate
  WorkdayStart,           // JournalTestSettings::workdayStart
  WorkdayEnd,             // JournalTestSettings::workdayEnd
  LateDays,               // JournalTestSettings::lateDays
  RoundMinimum,           // JournalTestSettings::roundMinimum
  RoundMultiple,          // JournalTestSettings::roundMultiple
  SeriesByPrefix,         // JournalTestSettings::numberSeriesByPrefix
  RarePairBelow,          // JournalTestSettings::rarePairBelow
  LargestCount,           // JournalTestSettings::largestCount
  SeldomBelow,            // JournalTestSettings::seldomBelow
  Threshold,              // JournalTestSettings::threshold
  BelowThresholdPercent,  // JournalTestSettings::belowThresholdBasisPoints
  Bands,                  // StrataSettings::limits
};
inline constexpr int kAnalysisSettingCount = 13;

// One value a setting may take when it takes only some.
struct SettingChoice {
  int64_t value;
  const char* name;     // its name on the command line and in the JSON; null: the number itself
  const char* caption;  // the window's text (UTF-8); null: the number with digit groups
};

struct AnalysisSettingRow {
  AnalysisSettingId id;
  const char* key;        // name (English)
  const char* option;     // command-line option; null when the option of another row gives it
  const char* valueName;  // its value in the help text; null for a switch (an option without a value)
  const char* help;       // the command line's help (UTF-8); the default follows it
  const char* group;      // the group of options it is listed in by --help
  const char* caption;    // Hungarian caption (UTF-8); the window's, when the window shows it
  // The values allowed, in the setting's unit: seconds since midnight, days, whole
  // currency units, a count, hundredths of a percent, 0 and 1 for a switch.
  int64_t min, max;
  std::span<const SettingChoice> choices;  // when not empty, only these values
  // The analysis window: its control (object name in its form) and the value's
  // name in its settings file; null when the window does not show the setting.
  const char* control;
  const char* fileKey;
  // The value as a whole number in the unit above; null for a setting that is not
  // one number (the bands).
  int64_t (*get)(const AnalysisSettings&);
  void (*set)(AnalysisSettings&, int64_t);
};

// The rows in the order of AnalysisSettingId.
std::span<const AnalysisSettingRow> AnalysisSettingRows();
const AnalysisSettingRow& RowOf(AnalysisSettingId id);

// Whether a number setting may take `value`: within its limits and one of its choices.
bool Allowed(const AnalysisSettingRow& row, int64_t value);

// Reads a setting's value from its text (Windows-1250) into `s`: a choice by its
// name, the working hours as "HH:MM-HH:MM" (both ends), a percentage with up to
// two decimals, the bands as a list, any other as a whole number. False with the
// Hungarian reason (Windows-1250) when the text is not a value within the limits.
bool ApplyAnalysisSetting(const AnalysisSettingRow& row, std::string_view text, AnalysisSettings& s,
                          std::string& error);

// A setting's value as ApplyAnalysisSetting reads it (Windows-1250); empty for a
// threshold that follows the round-amount minimum.
std::string AnalysisSettingText(const AnalysisSettingRow& row, const AnalysisSettings& s);

// The default in words for help texts (Windows-1250): the value, or what it follows.
std::string AnalysisSettingDefaultText(const AnalysisSettingRow& row);

// A setting the analyses cannot work with, and what is wrong with it (Windows-1250,
// for a message box).
struct SettingProblem {
  AnalysisSettingId setting;
  std::string text;
};

// The one check of the settings that the command line and the window both make
// before a run: every number setting within its limits and one of its choices,
// and working hours whose end is not before their start. The first problem
// found; nothing when the settings can be used.
std::optional<SettingProblem> CheckAnalysisSettings(const AnalysisSettings& settings);

// The choices as the command line names them, "a, b<last>c" (Windows-1250).
std::string ChoiceListText(const AnalysisSettingRow& row, const char* last);

}  // namespace varno::analysis
