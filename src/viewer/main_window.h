#pragma once
// TXML_frmLoading, the main window of varnoview: a four-page wizard that leads from choosing a
// Varno XML file, through verifying its header and showing the company data, to
// loading the ledger tables, building the flat item table and exporting it.
//
// Stage is the progress of the work on the current file: 0 nothing verified,
// 1 header verified, 2 tables loaded, 3 flat item table built (and after every
// export). The forward button performs the work of the current page, or only
// moves on when that work is already done; any edit of the file path starts over.
//
// The window holds what the work produced: the verified header and the loaded
// document (with its flat item table once joined), and passes them to the pages,
// the record browser, the join and the export. The verify, the load, the join
// and the export run on a worker thread (JobRunner); the window shows their wait
// window and takes what they produced when they have ended. While a step runs,
// the window's controls are disabled except "Bezár": closing asks as usual and
// a Yes stops the step, then closes the window.
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/feedback.h"
#include "export/export_formats.h"
#include "qt/job_runner.h"
#include "varnoxml/document.h"
#include "varnoxml/load_step.h"
#include "viewer/base_forms.h"

class QLabel;
class QMenu;
class QMimeData;
class QPoint;
class QPushButton;
class QRadioButton;
class QSettings;

namespace Ui {
class TXML_frmLoading;
}

namespace varno {
class MemTable;
}

namespace varno::viewer {

class ItemExportModule;
class TXML_frmMemTableRecords;

// The application title, also the start of the main window's caption.
QString ApplicationTitle();

class TXML_frmLoading : public T_frm1 {
  Q_OBJECT
 public:
  // `exporter` is the export data module and `ui` the program's dialogs (neither
  // owned); both must outlive the window.
  TXML_frmLoading(ItemExportModule* exporter, UserInterface& ui, QWidget* parent = nullptr);
  ~TXML_frmLoading() override;

  enum Page { kFilePage = 0, kCompanyPage = 1, kDataPage = 2, kExportPage = 3 };

  // The progress of the work on the current file (see above).
  int CurrentStage() const { return Stage; }
  int CurrentPage() const;

  // What the window reports through (messages, the wait window, the cancel).
  Feedback& UserFeedback() { return feedback_; }
  // The header of the verified file (from Stage 1), else null.
  const DocumentHeader* Header() const { return header_ ? &*header_ : nullptr; }
  // The loaded document (from Stage 2; its Items from Stage 3), else null.
  LoadedDocument* Document() const { return document_.get(); }
  // True while the forward button's work runs.
  bool Busy() const { return busy_; }
  // Runs the forward button's work (tests hold it and look at its wait window).
  JobRunner& Jobs() { return jobs_; }

  // Called with every record browser once it is up (tests look at it and close it).
  std::function<void(TXML_frmMemTableRecords&)> onBrowserShown;
  // Called with the about box once it is up.
  std::function<void(QDialog&)> onAboutShown;

  // The "Elemzések" window while it is open, else null.
  QWidget* ShownAnalysisWindow() const { return analyses_; }

  // The document given to the program: put into the path field and verified
  // once the window is shown, as a press of "Ellenőrzé&s" would.
  void VerifyAtStart(const std::string& path);

  // Refreshes the button bar; with reset the state of the current file is dropped.
  void UpdateButtons(bool reset = false);

 protected:
  // F12 in a path field opens its browse dialog; Enter in a page starts the
  // page's forward step (not on a button, which Enter leaves alone).
  bool FormKeyPreview(QKeyEvent* event) override;
  // Asks before leaving loaded tables; stops a running step first.
  void closeEvent(QCloseEvent* event) override;
  // Puts the focus into the document's path field.
  void showEvent(QShowEvent* event) override;
  // One file dropped on the window while page 0 is shown (and no work runs)
  // becomes the document's path.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ConnectControls();
  void ConnectCountRows();
  // Presses "Ellenőrzé&s" for the document given to the program.
  void StartVerify();
  // The export choices as the user left them last time, and keeping them.
  void RestoreExportChoices();
  void KeepExportChoices();
  // The recent documents (the last verified ones) as a menu at `where` (the
  // browse button's right click, Alt+Down in the path field).
  void ShowRecentDocuments(const QPoint& where);
  // Puts a dropped or recent document's path into the field; with tables
  // loaded, only after a Yes to the question of "Kiürítés". False when the
  // field keeps what it had.
  bool ReplaceDocumentPath(const QString& path);
  bool AcceptsDrop(const QMimeData* mime) const;
  // A verified document goes first in the recent documents, its folder is the
  // open dialog's next start.
  void RememberVerified(const std::string& path);
  void SetButtonIcons();
  // The data page's row of each ledger table (by LedgerTableId): its "..." button,
  // its caption and its count.
  struct CountRow {
    QPushButton* button = nullptr;
    QLabel* caption = nullptr;
    QLabel* count = nullptr;
  };
  void FindCountRows();
  void KeepCountWidths();

  void btnOkClick();
  void btnVisszaClick();
  void btnCancelClick();
  void btnNevjegyClick();
  void btnPathBrowse1Click();
  void btnPathBrowse2Click();
  // An export format's option clicked: the export path gets its extension.
  void FormatOptionClick(WorkbookKind kind);
  void chkFokonyvClick();
  void AnalysesClicked();

  void ShowPage(int page);
  void Page0Step();
  void Page1Step();
  void Page2Step();
  void Page3Step();
  // Takes the loaded document and shows its counts; false when the load failed.
  bool TakeLoadedTables(LoadTablesResult& result);
  void ShowHeaderData(const DocumentHeader& header, const std::string& cim1, const std::string& cim2);
  void SetRowVisibility(std::optional<SchemaFamily> family);
  void ReplaceExportExtension(const std::string& extension);
  // The path fields' paths as the file system's bytes: blanks, quotes and a
  // file:// URI as a user may paste or drop them are undone.
  std::string DocumentPath() const;
  std::string ExportPath() const;
  // The export format whose option is selected.
  WorkbookKind ChosenKind() const;
  void FindFormatOptions();
  void ShowTable(const QString& caption, MemTable* table);
  // The record browser of a ledger table, opened from its "..." button.
  void OpenLedgerTable(const LedgerTableInfo& info);

  // Runs a handler inside the general error handling; a cancelled step ends
  // quietly. Closes the window afterwards when that was asked during the work.
  void Guarded(const std::function<void()>& handler);
  // Runs `work` on the worker; when it has finished (not failed, not stopped)
  // `then` takes its result on this thread, inside the general error handling.
  // `keepWhenStopped`: a stop asked too late to stop it still takes the result.
  template <class Work, class Then>
  void RunStep(Work work, Then then, bool keepWhenStopped = false);
  // Disables the controls that could start, change or end work (all but "Bezár")
  // while a step runs, and gives them back afterwards.
  void SetWorking(bool working);

  int Stage = 0;
  std::unique_ptr<Ui::TXML_frmLoading> ui_;
  std::array<CountRow, kLedgerTableCount> rows_{};
  ItemExportModule* exporter_;
  Feedback feedback_;
  std::optional<DocumentHeader> header_;
  // Shared only so that a step keeps the document it works on alive, whatever
  // the window's events do meanwhile.
  std::shared_ptr<LoadedDocument> document_;
  // The export page's option of each export format, in their order.
  std::vector<std::pair<WorkbookKind, QRadioButton*>> formatOptions_;
  WorkbookKind kind_ = kDefaultExportKind;  // noted at every press of the forward button
  bool closed_ = false;
  bool busy_ = false;
  bool closeAfterWork_ = false;
  bool verifyWhenShown_ = false;
  QPointer<QWidget> focusBeforeWork_;
  QPointer<QWidget> analyses_;
  QMenu* recentMenu_ = nullptr;
  // Last: it stops and waits for a running step before the rest goes.
  JobRunner jobs_;
};

}  // namespace varno::viewer
