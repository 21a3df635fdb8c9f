#pragma once
// AnalysisWindow, the "Elemzések" window: the audit analyses of the loaded document in tabs —
// the trial balance (a row opens the account's ledger), the journal-entry tests
// with their thresholds (a test opens its items in the record browser), Benford's
// law and the monthly turnover as charts, and last year's trial balance beside
// this year's. "Munkafüzet mentése…" writes the report workbook.
//
// The window holds what the tabs share: the settings (analysis_settings_form),
// the results, the document and the way its steps run; each tab is a unit of
// its own (analysis_tab.h).
//
// Every analysis step runs on the window's WindowJobs with its wait window and
// "Mégse"; the window's controls are disabled meanwhile, and a step that is
// stopped leaves the window as it was. The window keeps the document it works on
// alive while it is open; the main window is blocked meanwhile (the window is
// modal to it), so nothing else reads or replaces the document's tables.
#include <functional>
#include <memory>
#include <string>

#include "analysis/analyses.h"
#include "analysis/journal_tests.h"
#include "analysis/prior_year.h"
#include "common/feedback.h"
#include "qt/window_jobs.h"
#include "varnoxml/document.h"
#include "viewer/analysis_settings_form.h"
#include "viewer/base_forms.h"

namespace Ui {
class AnalysisWindow;
}

namespace varno {
class UserRegistry;
}

namespace varno::viewer {

class BenfordTab;
class MonthlyTab;
class PriorYearTab;
class TestsTab;
class TrialBalanceTab;
class TXML_frmMemTableRecords;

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
  JobRunner& Jobs() { return jobs_.Runner(); }
  bool Busy() const { return jobs_.Busy(); }
  const LoadedDocument& Document() const { return *document_; }
  // The results shown, once the analyses have run.
  const analysis::AnalysisReport* Report() const { return report_ ? report_.get() : nullptr; }
  const analysis::AnalysisSettings& Settings() const { return settings_; }
  const analysis::PriorYearComparison* Prior() const;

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
  friend class AnalysisTab;

  // Shows the results in every tab.
  void ShowReport();
  // Disables the tabs and the buttons while a step runs, and gives them back afterwards.
  void SetWorking(bool working);

  std::unique_ptr<Ui::AnalysisWindow> ui_;
  std::shared_ptr<LoadedDocument> document_;
  Feedback feedback_;
  UserRegistry* registry_;
  std::unique_ptr<UserRegistry> ownRegistry_;
  analysis::AnalysisSettings settings_;
  std::unique_ptr<AnalysisSettingsForm> settingsForm_;
  // The view the shown results were computed over (its opening journals) and the
  // results; both replaced together.
  std::shared_ptr<analysis::LedgerView> view_;
  std::shared_ptr<analysis::AnalysisReport> report_;
  analysis::AnalysisSettings reportSettings_;
  bool firstShow_ = true;
  // The tabs, in the order of the form's pages.
  std::unique_ptr<TrialBalanceTab> trialBalanceTab_;
  std::unique_ptr<TestsTab> testsTab_;
  std::unique_ptr<BenfordTab> benfordTab_;
  std::unique_ptr<MonthlyTab> monthlyTab_;
  std::unique_ptr<PriorYearTab> priorYearTab_;
  // Last: it stops and waits for a running step before the rest goes.
  WindowJobs jobs_;
};

}  // namespace varno::viewer
