#pragma once
// The settings of the journal-entry tests, each in one row: the analysis window
// (its controls, their captions and limits, its settings file) and `varno
// analyze` (its options, their checks and help) read them here. A setting's
// default is the one JournalTestSettings starts with.
//
// A new setting is its field in JournalTestSettings, one row here, its control
// in the analysis window's form, and its option in cmd_analyze.cpp when the
// command line gives it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "analysis/journal_tests.h"

namespace varno::analysis {

enum class TestSetting {
  WeekendDate,
  WorkdayStart,
  WorkdayEnd,
  LateDays,
  RoundMinimum,
  RoundMultiple,
  SeriesByPrefix,
  RarePairBelow,
  LargestCount,
};
inline constexpr int kTestSettingCount = 9;

// One value a setting may take when it takes only some.
struct SettingChoice {
  int64_t Value;
  const char* CliName;      // its name on the command line; null: the number itself
  const char* CaptionUtf8;  // the window's text; null: the number with digit groups
};

struct TestSettingInfo {
  TestSetting Id;
  const char* Key;      // the value's name in the window's settings file: "KesesNapok"
  const char* Control;  // the window's control (object name in its form): "lateDaysSpin"
  // The window's caption: the text of the label whose buddy is the control, or
  // of the control itself (a check box).
  const char* CaptionUtf8;
  const char* CliOption;  // "--late-days"; null when an option of another setting gives it
  // The values allowed, in the setting's unit (seconds since midnight, days,
  // whole currency units, a count; 0 and 1 for a switch).
  int64_t Min, Max;
  std::span<const SettingChoice> Choices;  // when not empty, only these values
  int64_t (*Get)(const JournalTestSettings&);
  void (*Set)(JournalTestSettings&, int64_t);
};

// The settings in the order of TestSetting.
std::span<const TestSettingInfo> TestSettingInfos();
const TestSettingInfo& InfoOf(TestSetting setting);
// Whether the setting may take `value`: within its limits and one of its choices.
bool Allowed(const TestSettingInfo& info, int64_t value);
// The setting's default (the value JournalTestSettings starts with).
int64_t DefaultOf(const TestSettingInfo& info);
// A value as the command line writes it: the choice's name, a clock ("06:00")
// for a time of day, else the number.
std::string CliValueText(const TestSettingInfo& info, int64_t value);
// The choice the command line names `name`; none when no choice has the name.
std::optional<int64_t> ChoiceOfCliName(const TestSettingInfo& info, std::string_view name);

}  // namespace varno::analysis
