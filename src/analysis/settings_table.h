#pragma once
// The settings of the analyses and of audit sampling, one row each: name, limits,
// choices, command-line option (its command, group and help), caption, and the
// analysis window's control and settings-file name; `varno analyze` and `varno
// sample` (their options, their checks and help), the analysis window (its
// controls, their captions and limits, its settings file), the JSON and the core
// read them here. A setting's default is its value in a default AnalysisSettings.
//
// A new setting is its field in the settings (JournalTestSettings, StrataSettings,
// SamplingParameters, ...), one row here (in the order of AnalysisSettingId), and,
// when the window shows it, its control in the analysis window's form.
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
  // Audit sampling (SamplingSettings): the plan and the selection,
  Materiality,          // SamplingParameters::materiality, an amount
  MaterialityFraction,  // SamplingParameters::materialityFraction, of the population's book value
  Confidence,           // SamplingParameters::confidence
  Expected,             // SamplingParameters::expected, the expected misstatement rate
  Likelihood,           // SamplingParameters::likelihood
  SampleSize,           // SamplingParameters::sampleSize
  Method,               // SamplingParameters::method
  Start,                // SamplingParameters::start
  Seed,                 // SamplingParameters::seed
  // and the population's filters.
  Accounts,  // PopulationFilters::accounts
  Journals,  // PopulationFilters::journals
  Periods,   // PopulationFilters::periods
  MinValue,  // PopulationFilters::minValue
  MaxValue,  // PopulationFilters::maxValue
  Band,      // PopulationFilters::band, by its number among the bands, 1 the lowest
  Bands,     // StrataSettings::limits: the strata's bands and the sample's
};
inline constexpr int kAnalysisSettingCount = 28;

// One value a setting may take when it takes only some.
struct SettingChoice {
  int64_t value;
  const char* name;     // its name on the command line and in the JSON; null: the number itself
  const char* caption;  // the window's text (UTF-8); null: the name, or the number with digit groups
};

// The commands whose options give settings.
enum class SettingCommand : uint8_t { None, Analyze, Sample };

// A setting as an option of one command: the group of options --help lists it
// in, and its help (Hungarian, as the command's other options). The help goes on
// with the choices (unless it names them itself) and the default.
struct SettingOption {
  SettingCommand command;
  const char* group;
  const char* help;
  bool helpNamesChoices = false;
};

struct AnalysisSettingRow {
  AnalysisSettingId id;
  const char* key;        // name (English)
  const char* option;     // command-line option; null when the option of another row gives it
  const char* valueName;  // its value in the help text; null for a switch (an option without a value)
  // The commands that take the option, with its group and help in each (the
  // bands are an option of both); an unused entry's command is None.
  SettingOption uses[2];
  const char* caption;  // Hungarian caption (UTF-8); the window's, when the window shows it
  // The values allowed, in the setting's unit: seconds since midnight, days, whole
  // currency units, a count, hundredths of a percent, 0 and 1 for a switch; for
  // the bands, each limit. The amounts and fractions of sampling have none of
  // their own (0, 0): their limits follow the population and each other, and the
  // plan checks them (PlanSample, sampling.h).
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

// Whether `command` takes the setting as an option, and with which help.
const SettingOption* OptionUse(const AnalysisSettingRow& row, SettingCommand command);
// The option that gives the setting: its own, or for the end of the working hours
// the working hours' option.
const char* OptionOf(AnalysisSettingId id);
// The caption (Windows-1250) without its accelerator and closing colon, as the
// messages and the sampling workpaper name the setting: "Késés, ha több napnál".
std::string CaptionOf(AnalysisSettingId id);

// Whether a number setting may take `value`: within its limits and one of its choices.
bool Allowed(const AnalysisSettingRow& row, int64_t value);

// Reads a setting's value from its text (Windows-1250) into `s`: a choice by its
// name, the working hours as "HH:MM-HH:MM" (both ends), a percentage with up to
// two decimals, the bands as a list; of sampling, an amount with up to four
// decimals (the book values of the filters not negative), a fraction ("0.95" or
// "0,95"), a seed from 0 to 2^64 - 1, the accounts and the journals' and periods'
// codes as lists ("A,B*"), the band by its number among the bands of `s`; any
// other as a whole number. False with the Hungarian reason (Windows-1250) when
// the text is not a value within the limits. The sampling parameters' limits
// that follow the population are left to the plan.
bool ApplyAnalysisSetting(const AnalysisSettingRow& row, std::string_view text, AnalysisSettings& s,
                          std::string& error);

// A setting's value as ApplyAnalysisSetting reads it (Windows-1250); empty for a
// threshold that follows the round-amount minimum and for a sampling setting that
// is not set (a band that is none of the bands of `s` included).
std::string AnalysisSettingText(const AnalysisSettingRow& row, const AnalysisSettings& s);

// The default in words for help texts (Windows-1250): the value, or what it
// follows; empty when the setting has none.
std::string AnalysisSettingDefaultText(const AnalysisSettingRow& row);

// A setting the analyses cannot work with, and what is wrong with it (Windows-1250,
// for a message box).
struct SettingProblem {
  AnalysisSettingId setting;
  std::string text;
};

// Reads the texts given for some settings (Windows-1250, by AnalysisSettingId;
// empty: not given) into `s`, each as ApplyAnalysisSetting reads it, in the
// order of the rows but the band after the bands it is one of. The first setting
// refused, with ApplyAnalysisSetting's reason; nothing when all were read.
std::optional<SettingProblem> ApplyAnalysisSettings(std::span<const std::string> texts, AnalysisSettings& s);

// The one check of the settings that the command line and the window both make
// before a run: every number setting within its limits and one of its choices,
// and working hours whose end is not before their start. The first problem
// found; nothing when the settings can be used.
std::optional<SettingProblem> CheckAnalysisSettings(const AnalysisSettings& settings);

// The choices as the command line names them, "a, b<last>c" (Windows-1250).
std::string ChoiceListText(const AnalysisSettingRow& row, const char* last);
// The name of a setting's choice of `value`; "" when it has none.
const char* ChoiceName(AnalysisSettingId id, int64_t value);

}  // namespace varno::analysis
