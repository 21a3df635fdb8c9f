#pragma once
// TfrmFo, the checker's main window: pick a Varno XML file, tick the checks,
// run them, read the events, save them to a text file. Ctrl+D opens the schema
// validation window.
//
// A run goes on a worker thread (JobRunner). Its reports (bars, counter, new
// event lines) are gathered there and shown by the window at its own pace, a
// batch at a time. Meanwhile the window's controls are disabled, except
// "Kilépés" (stops the run, then closes) and "Mégse" (shown during a run; Esc
// presses it), which stops the run and puts back the list of the run before.
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "checker/checker.h"
#include "common/feedback.h"
#include "qt/job_runner.h"

class QCheckBox;
class QProgressBar;

namespace Ui {
class TfrmFo;
}

namespace varno::checker {

class DocumentLines;
class EventListView;
class KeyPreview;
class SourceLineWindow;
class TfrmCheckWithXSD;

class TfrmFo : public QWidget, private CheckObserver {
  Q_OBJECT
 public:
  // `ui` (the program's dialogs, not owned) must outlive the window.
  explicit TfrmFo(UserInterface& ui, QWidget* parent = nullptr);
  ~TfrmFo() override;

  // The engine of the window (rule table, lines, event list); tests fix its clock.
  Checker& Engine() { return engine_; }
  // What the window and its runs report through.
  Feedback& UserFeedback() { return feedback_; }
  bool Running() const { return running_; }
  JobRunner& Jobs() { return jobs_; }

  // Called on the worker thread after each check of a run, before the window is
  // told: tests hold the run there while they look at the window.
  std::function<void(int done)> onWorkerCheckDone;

  // Called with the schema window after it is set up and before it is shown
  // modally (tests close it from here). Empty by default.
  std::function<void(TfrmCheckWithXSD&)> onSchemaWindow;

 public slots:
  // Caption, warning, bars and rule table as the window is shown.
  void FormShow();
  // The browse button (F12): the open dialog for the path field.
  void btnPathBrowse1Click();
  // "Ellenőrzés" (F9): starts a run of the ticked checks.
  void btnCheckClick();
  // "Események exportálása": saves the list as a text file.
  void btnExportClick();
  // "Kilépés": closes the window (after stopping a run).
  void btnExitClick();
  // "Mégse" (Esc) during a run: stops it.
  void StopClicked();
  // Any check box but the structure check: shows or hides the tag warning.
  void chkNotNullClick();

 public:
  // F9 and Ctrl+D anywhere in the window, F12 in the path field; true when handled.
  bool FormKeyDown(QWidget* target, int key, Qt::KeyboardModifiers modifiers);
  // Ctrl+D: the schema window, modal, with the path carried over.
  void OpenSchemaWindow();
  // Puts a document's path (the file system's bytes, or a file:// URI) into
  // the path field: the program's argument.
  void SetDocumentPath(const std::string& path);
  // The document at the line the finding at `index` of the list names, in a
  // read-only view; nothing for a line that names none.
  void OpenFindingLine(int index);
  // The error counter: "<n> hiba", red from 1.
  void ShowErrorCount(int count);
  // Ctrl+F's field: the next event line that holds its text (F3 or Enter).
  void FindInList();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // CheckObserver
  void ErrorCountChanged(int count) override;
  void EventsCleared() override;
  void EventAppended(const std::string& line) override;
  void ChecksPlanned(int total) override;
  void CheckDone(int done, int total) override;
  void LoadStarted() override;
  void LoadFinished() override;
  void LinesPlanned(int lines) override;
  void LineStep() override;

  void ConnectControls();
  void SetAllChecks(bool on);
  // The folder of the last document chosen or checked (kept in the settings).
  std::string RememberedFolder() const;
  void RememberFolder(const std::string& document);
  // Tells before a run that the checks follow the 1.0.1.x structure when the
  // document names another schema version.
  void NoteSchemaVersion(const std::string& path);
  CheckSet TickedChecks() const;
  void SetBar(QProgressBar* bar, int parts);
  // After a stopped run of the document at `path`: says so, resets the bars, and
  // keeps the list of the run before only beside its own document's path.
  void ShowStopped(const std::string& path);
  void SetRunning(bool running);
  // Shows what the run reported since the last call (window's thread).
  void ShowRunProgress();
  void SetWaitCursor(bool on);

  // What the run reported and the window has not shown yet; written by the
  // worker, taken by the window.
  struct RunReports {
    std::mutex mutex;
    bool cleared = false;
    std::vector<std::string> lines;
    int errorCount = -1;  // -1: no change
    int checksTotal = -1;
    int checksDone = -1;
    bool checksPlanned = false;
    int lineParts = -1;  // -1: no new check
    bool loading = false;
    bool loadingChanged = false;
    std::atomic<int> lineValue{0};  // published every stride
  };

  std::unique_ptr<Ui::TfrmFo> ui_;
  std::array<QCheckBox*, kCheckCount> checkBoxes_{};  // by Check
  Feedback feedback_;
  Checker engine_;
  KeyPreview* keyPreview_ = nullptr;
  bool running_ = false;
  bool closeRequested_ = false;
  bool cursorOverridden_ = false;
  bool centred_ = false;
  RunReports reports_;
  // The document of the list's findings, and whether the engine still holds
  // its lines (not after a stopped run); else they are read into listLines_.
  std::string listDocument_;
  bool engineLinesMatch_ = false;
  std::unique_ptr<DocumentLines> listLines_;
  bool listReplaced_ = false;  // the running run has emptied the list
  QPointer<SourceLineWindow> sourceWindow_;
  // The list during a run: the lines shown so far (the engine's own list is the
  // worker's until the run has ended).
  EventLines runLines_;
  QTimer showTimer_;
  int lineBarParts_ = 0;
  // Worker side of the line bar.
  int lineBarValue_ = 0;
  int lineBarTotal_ = 0;
  int lineBarStride_ = 1;
  int lineBarNext_ = 1;
  // Last: stops and waits for a run before the rest goes.
  JobRunner jobs_;
};

}  // namespace varno::checker
