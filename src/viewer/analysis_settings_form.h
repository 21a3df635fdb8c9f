#pragma once
// The analysis window's settings: the controls that show and take them, laid
// out by the window's form and described by the settings table (captions,
// limits, choices), and the per-user settings file that keeps them between runs.
#include <QWidget>
#include <array>

#include "analysis/analyses.h"
#include "analysis/settings_table.h"

namespace Ui {
class AnalysisWindow;
}

namespace varno {
class UserRegistry;
}

namespace varno::viewer {

// The settings as the per-user settings file keeps them (registry-style key and
// dword values). Values that are missing or out of range keep what `settings`
// holds.
void LoadAnalysisSettings(UserRegistry& registry, analysis::AnalysisSettings& settings);
void SaveAnalysisSettings(UserRegistry& registry, const analysis::AnalysisSettings& settings);

class AnalysisSettingsForm {
 public:
  // Finds the controls in `area` (the window's form, set up), gives them their
  // captions, limits and choices. A control the table names that the form lacks
  // ends the window's construction with an error naming it.
  AnalysisSettingsForm(Ui::AnalysisWindow& form, QWidget& area);

  void Show(const analysis::AnalysisSettings& settings);
  // `settings` with the values the controls show.
  analysis::AnalysisSettings Take(analysis::AnalysisSettings settings) const;
  // The control of a setting (where a refused value is corrected); null: not shown.
  QWidget* ControlOf(analysis::AnalysisSettingId id) const { return controls_[static_cast<size_t>(id)]; }

 private:
  Ui::AnalysisWindow& form_;
  std::array<QWidget*, analysis::kAnalysisSettingCount> controls_{};  // by AnalysisSettingId
};

}  // namespace varno::viewer
