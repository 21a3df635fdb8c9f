/*
 * Turns the table of analysis settings into one command's options and, after parsing, hands the
 * given values to an `AnalysisSettings`. The constructor must run before the parser does, since
 * `Given` and `Apply` read what parsing stored. A setting's id is the index of its value, switch
 * and option pointer alike.
 */
#include "cli/setting_options.h"

#include "cli/command.h"
#include "common/codepage.h"

namespace varno::cli {

using namespace varno::analysis;

namespace {

// "Help (a, b vagy c; alapértelmezés a)": the row's help, its choices (unless
// the help names them) and its default, when it has one.
std::string HelpOf(const AnalysisSettingRow& row, const SettingOption& use) {
  std::string more;
  if (!row.choices.empty() && !use.helpNamesChoices) more = Cp1250ToUtf8(ChoiceListText(row, " vagy "));
  // With no choices listed and a default of 5, the help ends in "(alapértelmezés 5)", without the
  // "; ".
  if (const std::string def = AnalysisSettingDefaultText(row); !def.empty())
    more += (more.empty() ? "" : "; ") + ("alapértelmezés " + Cp1250ToUtf8(def));
  return more.empty() ? std::string(use.help) : std::string(use.help) + " (" + more + ")";
}

}  // namespace

// The members get their full size first because the parser keeps references to their elements and
// fills them while parsing.
SettingOptions::SettingOptions(CLI::App& app, SettingCommand command)
    : values_(kAnalysisSettingCount), switches_(kAnalysisSettingCount), options_(kAnalysisSettingCount) {
  for (const AnalysisSettingRow& row : AnalysisSettingRows()) {
    const SettingOption* use = OptionUse(row, command);
    if (!use || !row.option) continue;
    const size_t k = static_cast<size_t>(row.id);
    if (!row.valueName) {
      options_[k] = app.add_flag(row.option, switches_[k], use->help)->group(use->group);
      continue;
    }
    // An empty value is refused because `Given` takes an empty text to mean that the option was
    // not given.
    options_[k] = app.add_option(row.option, values_[k], HelpOf(row, *use))
                      ->option_text(row.valueName)
                      ->check(NonEmpty("a value"))
                      ->group(use->group);
  }
}

// Null for a setting that this command does not offer.
CLI::Option* SettingOptions::Option(AnalysisSettingId id) const { return options_[static_cast<size_t>(id)]; }

bool SettingOptions::Given(AnalysisSettingId id) const {
  const size_t k = static_cast<size_t>(id);
  return switches_[k] || !values_[k].empty();
}

std::optional<int> SettingOptions::Apply(AnalysisSettings& settings, const char* usage) const {
  std::vector<std::string> texts(values_.size());
  // A switch that was set becomes "1"; a setting not given stays an empty text at its index.
  for (size_t k = 0; k < values_.size(); ++k) texts[k] = switches_[k] ? std::string("1") : Utf8ToCp1250(values_[k]);
  // The check of the window's settings too (each option is within its limits once read).
  std::optional<SettingProblem> problem = ApplyAnalysisSettings(texts, settings);
  if (!problem) problem = CheckAnalysisSettings(settings);
  if (problem) return UsageError(usage, std::string(OptionOf(problem->setting)) + ": " + Cp1250ToUtf8(problem->text));
  return std::nullopt;
}

}  // namespace varno::cli
