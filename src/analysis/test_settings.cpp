/*
 * Describes the journal-entry test settings in one constant table and answers questions about its
 * rows. A row joins a setting's limits, choices and outward names with two functions that read and
 * write its field as a whole number, so callers can treat dates, times, amounts and switches
 * alike. The helpers below work from a row: they check a number, give the default, and turn values
 * into command-line text or a choice's name back into its value.
 */
#include "analysis/test_settings.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace varno::analysis {

namespace {

using S = JournalTestSettings;
using T = TestSetting;

// The values are the DateBasis numbers themselves, which the row's functions cast both ways. The
// row's limits, 0 to 2, are checked as well, so a choice with a higher number needs a higher
// maximum there.
constexpr SettingChoice kDateBases[] = {
    {static_cast<int64_t>(DateBasis::Document), "document", "bizonylat kelte"},
    {static_cast<int64_t>(DateBasis::Recorded), "recorded", "rögzítés napja"},
    {static_cast<int64_t>(DateBasis::Both), "both", "bármelyik"},
};
// Without names these choices are written as plain numbers.
constexpr SettingChoice kRoundMultiples[] = {
    {1000, nullptr, nullptr}, {10000, nullptr, nullptr}, {100000, nullptr, nullptr}};
// The end of the working hours may be this value itself, 24:00; the start stays at least a second
// below it.
constexpr int64_t kDay = 24 * 3600;

// clang-format off
constexpr TestSettingInfo kSettings[] = {
    {T::WeekendDate, "HetvegeDatum", "weekendDateCombo", "&Hétvége, ünnepnap szerinti dátum:", "--weekend-date",
     0, 2, kDateBases,
     [](const S& s) { return static_cast<int64_t>(s.weekendDate); },
     [](S& s, int64_t v) { s.weekendDate = static_cast<DateBasis>(v); }},
    {T::WorkdayStart, "MunkaidoKezdete", "workdayStartEdit", "&Munkaidő kezdete:", "--work-hours",
     0, kDay - 1, {},
     [](const S& s) { return static_cast<int64_t>(s.workdayStart); },
     [](S& s, int64_t v) { s.workdayStart = static_cast<int32_t>(v); }},
    {T::WorkdayEnd, "MunkaidoVege", "workdayEndEdit", "Munkaidő &vége:", nullptr,
     0, kDay, {},
     [](const S& s) { return static_cast<int64_t>(s.workdayEnd); },
     [](S& s, int64_t v) { s.workdayEnd = static_cast<int32_t>(v); }},
    {T::LateDays, "KesesNapok", "lateDaysSpin", "Késés, ha több &napnál:", "--late-days",
     0, 3660, {},
     [](const S& s) { return static_cast<int64_t>(s.lateDays); },
     [](S& s, int64_t v) { s.lateDays = static_cast<int32_t>(v); }},
    {T::RoundMinimum, "KerekMinimum", "roundMinimumSpin", "&Kerek összeg legalább:", "--round-min",
     0, 2000000000, {},
     [](const S& s) { return static_cast<int64_t>(s.roundMinimum / kAmountScale); },
     [](S& s, int64_t v) { s.roundMinimum = Units(v); }},
    {T::RoundMultiple, "KerekTobbszoros", "roundMultipleCombo", "Kerek összeg &többszöröse:", "--round-multiple",
     1000, 100000, kRoundMultiples,
     [](const S& s) { return s.roundMultiple; },
     [](S& s, int64_t v) { s.roundMultiple = v; }},
    {T::SeriesByPrefix, "SorozatElotaggal", "seriesByPrefixCheck", "Bizonylatszám-sorozat naplónként és &előtagonként",
     "--series-by-prefix", 0, 1, {},
     [](const S& s) { return static_cast<int64_t>(s.numberSeriesByPrefix ? 1 : 0); },
     [](S& s, int64_t v) { s.numberSeriesByPrefix = v != 0; }},
    {T::RarePairBelow, "RitkaParAlatt", "rarePairBelowSpin", "&Ritka számlapár, ha kevesebb mint:", "--rare-below",
     1, 1000000, {},
     [](const S& s) { return static_cast<int64_t>(s.rarePairBelow); },
     [](S& s, int64_t v) { s.rarePairBelow = static_cast<int32_t>(v); }},
    {T::LargestCount, "LegnagyobbTetelek", "largestCountSpin", "&Legnagyobb tételek száma:", "--largest",
     1, 1000000, {},
     [](const S& s) { return static_cast<int64_t>(s.largestCount); },
     [](S& s, int64_t v) { s.largestCount = static_cast<int32_t>(v); }},
};
// clang-format on
static_assert(std::size(kSettings) == kTestSettingCount);

}  // namespace

std::span<const TestSettingInfo> TestSettingInfos() { return kSettings; }

// The enum value is used as the index, so the rows must stand in the order of TestSetting. The
// assertion on the table compares only the count and would not notice two rows swapped.
const TestSettingInfo& InfoOf(TestSetting setting) { return kSettings[static_cast<size_t>(setting)]; }

// A value must pass both the limits and the choices, if there are any: 50000 lies between 1000 and
// 100000 but is no round multiple offered, so it is refused. The rows' Set functions cast without
// checking, so this test belongs before them.
bool Allowed(const TestSettingInfo& info, int64_t value) {
  if (value < info.Min || value > info.Max) return false;
  return info.Choices.empty() || std::any_of(info.Choices.begin(), info.Choices.end(),
                                             [value](const SettingChoice& c) { return c.Value == value; });
}

// Read from a default-constructed settings object, so a default is written in one place only.
int64_t DefaultOf(const TestSettingInfo& info) { return info.Get(JournalTestSettings{}); }

std::string CliValueText(const TestSettingInfo& info, int64_t value) {
  for (const SettingChoice& c : info.Choices)
    if (c.Value == value && c.CliName) return c.CliName;
  // Times are seconds since midnight: 30600 gives 30600 / 3600 = 8 and 510 % 60 = 30, so "08:30",
  // and a full day gives "24:00".
  if (info.Id == TestSetting::WorkdayStart || info.Id == TestSetting::WorkdayEnd) {
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d", static_cast<int>(value / 3600), static_cast<int>(value / 60 % 60));
    return clock;
  }
  return std::to_string(value);
}

// Matches the name exactly, including case. Choices without a name are passed over, so "10000"
// finds nothing for the round multiple and has to be read as a number.
std::optional<int64_t> ChoiceOfCliName(const TestSettingInfo& info, std::string_view name) {
  for (const SettingChoice& c : info.Choices)
    if (c.CliName && name == c.CliName) return c.Value;
  return std::nullopt;
}

}  // namespace varno::analysis
