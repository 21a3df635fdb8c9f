#pragma once
// TfrmFo, the checker's main window: pick a Varno XML file, tick the checks,
// run them, read the events, save them to a text file. Ctrl+D opens the schema
// validation window.
#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "checker/checker.h"
#include "common/feedback.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace varno::checker {

class EventListView;
class KeyPreview;
class TfrmCheckWithXSD;

class TfrmFo : public QWidget, private CheckObserver {
  Q_OBJECT
 public:
  static constexpr int kWidth = 1091;
  static constexpr int kHeight = 606;
  static constexpr int kMinWidth = 640;
  static constexpr int kMinHeight = 480;
  static constexpr int kLeftPanelWidth = 300;

  // `ui` (the program's dialogs, not owned) must outlive the window.
  explicit TfrmFo(UserInterface& ui, QWidget* parent = nullptr);
  ~TfrmFo() override;

  // The engine of the window (rule table, lines, event list); tests fix its clock.
  Checker& Engine() { return engine_; }
  // What the window and its runs report through.
  Feedback& UserFeedback() { return feedback_; }
  bool Running() const { return running_; }

  // Called with the schema window after it is set up and before it is shown
  // modally (tests close it from here). Empty by default.
  std::function<void(TfrmCheckWithXSD&)> onSchemaWindow;

  // ---- controls, from top to bottom ----
  QLabel* eFilePath1Label;
  QLineEdit* eFilePath1;
  QToolButton* btnPathBrowse1;
  QLabel* Label3;
  QFrame* pCheckBox;
  QCheckBox* chkEgyediXML;
  QCheckBox* chkCimke;
  QCheckBox* chkNotNull;
  QCheckBox* chkFormat;
  QCheckBox* chkMaxLength;
  QFrame* Bevel1;
  QCheckBox* chkPK;
  QCheckBox* chkFK;
  QCheckBox* chkEllenorzoSzamok;
  QLabel* lHibaUzenet;
  QLabel* lPozicio;
  QProgressBar* RzProgressBar1;
  QProgressBar* RzProgressBar2;
  QLabel* Label2;
  QLabel* lHiba;
  EventListView* mHibaLista;
  QPushButton* btnCheck;
  QPushButton* btnExport;
  QPushButton* btnExit;

 public slots:
  void FormShow();
  void btnPathBrowse1Click();
  void btnCheckClick();
  void btnExportClick();
  void btnExitClick();
  void chkNotNullClick();

 public:
  // F9 and Ctrl+D anywhere in the window, F12 in the path field; true when handled.
  bool FormKeyDown(QWidget* target, int key, Qt::KeyboardModifiers modifiers);
  // Ctrl+D: the schema window, modal, with the path carried over.
  void OpenSchemaWindow();
  // lHiba: "<n> hiba", red from 1.
  void ShowErrorCount(int count);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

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

  void BuildLayout();
  CheckSet TickedChecks() const;
  void FlushEvents();
  void SetBar(QProgressBar* bar, int parts);

  Feedback feedback_;
  Checker engine_;
  KeyPreview* keyPreview_ = nullptr;
  bool running_ = false;
  bool closeRequested_ = false;
  bool cursorOverridden_ = false;
  bool centred_ = false;
  // The list shows new event lines in batches while a run goes on.
  QElapsedTimer sinceFlush_;
  int lineBarValue_ = 0;
  int lineBarParts_ = 0;
  int lineBarStride_ = 1;
  int lineBarNext_ = 1;
};

}  // namespace varno::checker
