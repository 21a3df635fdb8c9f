#pragma once
// AnalysisWindow, the "Elemzések" window: the audit analyses of the loaded document in tabs —
// the trial balance (a row opens the account's ledger), the journal-entry tests
// with their thresholds (a test opens its items in the record browser), Benford's
// law and the monthly turnover as charts, and last year's trial balance beside
// this year's. "Munkafüzet mentése…" writes the report workbook.
//
// Every analysis step runs on the window's JobRunner with its wait window and
// "Mégse"; the window's controls are disabled meanwhile, and a step that is
// stopped leaves the window as it was. The window keeps the document it works on
// alive while it is open; the main window is blocked meanwhile (the window is
// modal to it), so nothing else reads or replaces the document's tables.
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analysis/account_ledger.h"
#include "analysis/analyses.h"
#include "analysis/prior_year.h"
#include "analysis/settings_table.h"
#include "common/feedback.h"
#include "qt/job_runner.h"
#include "varnoxml/document.h"
#include "viewer/base_forms.h"

class QAbstractTableModel;

namespace Ui {
class AnalysisWindow;
}

namespace varno {
class UserRegistry;
}

namespace varno::viewer {

class TXML_frmMemTableRecords;

// The thresholds of the journal-entry tests as the per-user settings file keeps
// them (registry-style key and dword values). Values that are missing or out of
// range keep what `settings` holds.
void LoadAnalysisSettings(UserRegistry& registry, analysis::AnalysisSettings& settings);
void SaveAnalysisSettings(UserRegistry& registry, const analysis::AnalysisSettings& settings);

class AnalysisWindow : public T_frm1max1 {
  Q_OBJECT
 public:
  // `document` holds the loaded ledger tables (its flat item table, when built,
  // is what the record browser shows). `ui` must outlive the window; so must
  // `registry` (the per-user settings file; null: the default file).
  AnalysisWindow(std::shared_ptr<LoadedDocument> document, UserInterface& ui, QWidget* parent = nullptr,
                 UserRegistry* registry = nullptr);
  ~AnalysisWindow() override;

  Feedback& UserFeedback() { return feedback_; }
  JobRunner& Jobs() { return jobs_; }
  bool Busy() const { return busy_; }
  const LoadedDocument& Document() const { return *document_; }
  // The results shown, once the analyses have run.
  const analysis::AnalysisReport* Report() const { return report_ ? report_.get() : nullptr; }
  const analysis::AnalysisSettings& Settings() const { return settings_; }
  const analysis::PriorYearComparison* Prior() const { return prior_ ? &*prior_ : nullptr; }

  // Runs the analyses with the settings the controls show (also when the window
  // is first shown).
  void Recompute();
  // Opens the ledger of the trial balance's row `row` (an account row).
  void OpenAccountLedger(int row);
  // Opens the items of a test in the record browser; for the per-recorder count
  // the list of recorders first, whose rows open each recorder's items.
  void OpenTestItems(analysis::JournalTestId id);
  // Opens the items behind a first digit (1..9) or a pair of first digits (10..99).
  void OpenBenfordItems(int digits);
  // Asks for a file name and writes the report workbook.
  void SaveWorkbook();
  // Loads last year's document at `path` (Windows-1250) and compares the trial balances.
  void LoadPrior(const std::string& path);

  // Called with every record browser and account ledger window once it is up
  // (tests look at it and close it).
  std::function<void(TXML_frmMemTableRecords&)> onBrowserShown;
  std::function<void(QDialog&)> onLedgerShown;
  std::function<void(QDialog&)> onRecordersShown;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void SetUpControls();
  void ConnectTrialBalanceTab();
  void ConnectTestsTab();
  void ConnectBenfordTab();
  void ConnectPriorTab();
  // The settings' controls: captions, limits and choices from AnalysisSettingRows.
  void SetUpSettingControls();
  void ShowSettings();
  void TakeSettings();
  void ShowReport();
  void ShowTrialBalance(const std::shared_ptr<analysis::AnalysisReport>& report);
  void ShowTests(const std::shared_ptr<analysis::AnalysisReport>& report);
  void ShowBenford(const std::shared_ptr<analysis::AnalysisReport>& report);
  void ShowMonthly(const analysis::TrialBalance& tb);
  void ShowPrior();
  void ShowItems(const QString& caption, std::vector<int32_t> positions);
  void ShowItemTable(const QString& caption, int64_t count, MemTable& table);
  void OpenRecorders();

  void Guarded(const std::function<void()>& handler);
  template <class Work, class Then>
  void RunStep(Work work, Then then);
  void SetWorking(bool working);

  std::unique_ptr<Ui::AnalysisWindow> ui_;
  std::array<QWidget*, analysis::kAnalysisSettingCount> settingControls_{};  // by AnalysisSettingId (where a refused value is corrected); null: not shown
  std::shared_ptr<LoadedDocument> document_;
  Feedback feedback_;
  UserRegistry* registry_;
  std::unique_ptr<UserRegistry> ownRegistry_;
  analysis::AnalysisSettings settings_;
  // The view the shown results were computed over (its opening journals) and the
  // results; both replaced together.
  std::shared_ptr<analysis::LedgerView> view_;
  std::shared_ptr<analysis::AnalysisReport> report_;
  analysis::AnalysisSettings reportSettings_;
  // Last year's trial balance, its tax number and file, and the comparison shown.
  std::optional<analysis::TrialBalance> priorBalance_;
  std::string priorTaxNumber_, priorFileName_;
  std::optional<analysis::PriorYearComparison> prior_;
  std::optional<analysis::AccountLedger> lastLedger_;
  bool firstShow_ = true;
  bool busy_ = false;
  bool closeAfterWork_ = false;
  QPointer<QWidget> focusBeforeWork_;
  QAbstractTableModel* trialBalanceModel_ = nullptr;
  QAbstractTableModel* testsModel_ = nullptr;
  QAbstractTableModel* benfordModel_ = nullptr;
  QAbstractTableModel* priorModel_ = nullptr;
  // Last: it stops and waits for a running step before the rest goes.
  JobRunner jobs_;
};

}  // namespace varno::viewer
