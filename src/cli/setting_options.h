#pragma once
// The settings of the analysis core (analysis/settings_table.h) as options of
// one command: each declared from its row (option, value name, group, help with
// its choices and default), and read into the settings after the parse, with
// the rows' one check.
#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "analysis/settings_table.h"

namespace varno::cli {

class SettingOptions {
 public:
  // Declares on `app` the options of the settings `command` takes, in the rows'
  // order. The object must outlive the parse (the values are bound to it).
  SettingOptions(CLI::App& app, analysis::SettingCommand command);
  SettingOptions(const SettingOptions&) = delete;
  SettingOptions& operator=(const SettingOptions&) = delete;

  // The option of a setting (for what CLI11 checks among options, e.g.
  // excludes); null when the command does not take it.
  CLI::Option* Option(analysis::AnalysisSettingId id) const;
  // Whether the option was given.
  bool Given(analysis::AnalysisSettingId id) const;

  // Reads the options given into `settings` (ApplyAnalysisSettings), then checks
  // them (CheckAnalysisSettings); a usage error naming the option, with its
  // exit code, when one is wrong.
  std::optional<int> Apply(analysis::AnalysisSettings& settings, const char* usage) const;

 private:
  // By setting: the values as given (UTF-8; empty when not given), whether a
  // switch was given, the option declared.
  std::vector<std::string> values_;
  std::vector<char> switches_;
  std::vector<CLI::Option*> options_;
};

}  // namespace varno::cli
