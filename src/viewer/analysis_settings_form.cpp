/*
 * Carries the analysis settings between three places: the per-user settings file, the settings
 * structure and the window's controls. The table of rows drives it: a row says under which key a
 * value is filed, which control shows it, and how it is read from and written to the structure.
 * The constructor must run first, as it finds the controls and sets their limits and choices, on
 * which Show and Take then rely. The opening journals' name prefix and the per-period box are
 * handled by hand beside the table.
 */
#include "viewer/analysis_settings_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <algorithm>
#include <optional>
#include <string>

#include "common/errors.h"
#include "common/user_registry.h"
#include "ui_analysis_window.h"
#include "viewer/qt_text.h"
#include "viewer/result_grid.h"

namespace varno::viewer {

using namespace varno::analysis;

namespace {

// Loading and saving share this key; a change of it leaves the values saved so far unread.
constexpr const char* kSettingsKey = "Software\\Varno\\varnoview\\Elemzesek";

// The latest time of day a time control shows.
constexpr int64_t kLastSecondOfDay = 24 * 3600 - 1;

}  // namespace

// ---------------------------------------------------------------- settings file

void LoadAnalysisSettings(UserRegistry& registry, AnalysisSettings& settings) {
  // A value the setting does not allow is passed over; the values read are kept
  // only when together they pass the check of a run.
  AnalysisSettings s = settings;
  for (const AnalysisSettingRow& row : AnalysisSettingRows())
    if (row.fileKey)
      if (const std::optional<uint32_t> v = registry.ReadInteger(kSettingsKey, row.fileKey); v && Allowed(row, *v))
        row.set(s, *v);
  // One value out of range costs that value alone, but values that contradict each other cost the
  // whole set: the caller's settings then stay as they were.
  if (!CheckAnalysisSettings(s)) settings = s;
}

void SaveAnalysisSettings(UserRegistry& registry, const AnalysisSettings& s) {
  if (!registry.OpenKey(kSettingsKey)) return;  // not remembered; the run goes on
  // Every allowed value is a 32-bit one (the settings file's values).
  for (const AnalysisSettingRow& row : AnalysisSettingRows())
    if (row.fileKey) registry.WriteInteger(kSettingsKey, row.fileKey, static_cast<uint32_t>(row.get(s)));
}

// ---------------------------------------------------------------- settings <-> controls

AnalysisSettingsForm::AnalysisSettingsForm(Ui::AnalysisWindow& form, QWidget& area) : form_(form) {
  // The form lays the controls out; the settings name them and give their
  // captions, limits and choices.
  for (const AnalysisSettingRow& row : AnalysisSettingRows()) {
    if (!row.control) continue;  // the window does not show it
    QWidget* control = area.findChild<QWidget*>(QString::fromLatin1(row.control));
    if (!control) throw Error(std::string("The analysis window has no control ") + row.control);
    // Rows without a control leave a null here, which Show and Take skip.
    controls_[static_cast<size_t>(row.id)] = control;
    const QString caption = QString::fromUtf8(row.caption);
    if (auto* check = qobject_cast<QCheckBox*>(control)) {
      check->setText(caption);
    } else {
      // A check box carries its own caption; other controls get theirs through the label whose
      // buddy they are.
      for (QLabel* label : area.findChildren<QLabel*>())
        if (label->buddy() == control) label->setText(caption);
    }
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
      spin->setRange(static_cast<int>(row.min), static_cast<int>(row.max));
    } else if (auto* time = qobject_cast<QTimeEdit*>(control)) {
      // QTime wraps at midnight, so a limit of 86400 seconds would become 00:00; it is cut to
      // 86399, shown as 23:59:59.
      time->setTimeRange(QTime(0, 0).addSecs(static_cast<int>(row.min)),
                         QTime(0, 0).addSecs(static_cast<int>(std::min(row.max, kLastSecondOfDay))));
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
      // Items are added in the order of row.choices, so a combo index is also an index into the
      // choices. Show and Take depend on that.
      combo->clear();
      for (const SettingChoice& c : row.choices)
        combo->addItem(c.caption ? QString::fromUtf8(c.caption)
                       : c.name  ? QString::fromLatin1(c.name)
                                 : Count(c.value));
    }
  }
}

void AnalysisSettingsForm::Show(const AnalysisSettings& settings) {
  form_.openingJournalsEdit->setText(Q(settings.opening.namePrefix));
  form_.perPeriodCheck->setChecked(settings.trialBalance.perPeriod);
  for (const AnalysisSettingRow& row : AnalysisSettingRows()) {
    QWidget* control = controls_[static_cast<size_t>(row.id)];
    if (!control) continue;
    const int64_t v = row.get(settings);
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
      spin->setValue(static_cast<int>(std::clamp(v, row.min, row.max)));
    } else if (auto* time = qobject_cast<QTimeEdit*>(control)) {
      time->setTime(QTime(0, 0).addSecs(static_cast<int>(std::min(v, kLastSecondOfDay))));
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
      const auto c =
          std::find_if(row.choices.begin(), row.choices.end(), [v](const SettingChoice& x) { return x.value == v; });
      // A value that is not among the choices shows the first one, and a later Take then returns
      // that first value.
      combo->setCurrentIndex(c == row.choices.end() ? 0 : static_cast<int>(c - row.choices.begin()));
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
      check->setChecked(v != 0);
    }
  }
}

// The settings come in by value and are overwritten control by control, so what the window does
// not show passes through unchanged, except the opening codes, which are emptied.
AnalysisSettings AnalysisSettingsForm::Take(AnalysisSettings s) const {
  s.opening.namePrefix = C(form_.openingJournalsEdit->text());
  s.opening.codes.clear();
  s.trialBalance.perPeriod = form_.perPeriodCheck->isChecked();
  for (const AnalysisSettingRow& row : AnalysisSettingRows()) {
    QWidget* control = controls_[static_cast<size_t>(row.id)];
    if (!control) continue;
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
      row.set(s, spin->value());
    } else if (auto* time = qobject_cast<QTimeEdit*>(control)) {
      // Times are kept as seconds since midnight: 08:30 gives 30600.
      row.set(s, QTime(0, 0).secsTo(time->time()));
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
      // A combo with nothing selected reports -1, which becomes the first choice; the row needs at
      // least one choice for this.
      const int i = std::clamp(combo->currentIndex(), 0, static_cast<int>(row.choices.size()) - 1);
      row.set(s, row.choices[static_cast<size_t>(i)].value);
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
      row.set(s, check->isChecked() ? 1 : 0);
    }
  }
  return s;
}

}  // namespace varno::viewer
