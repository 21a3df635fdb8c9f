#include "probe/checker_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <exception>
#include <fstream>
#include <utility>

#include "checker/findings.h"
#include "probe/event_list.h"
#include "probe/probe_style.h"
#include "probe/schema_window.h"
#include "probe/source_view.h"
#include "common/codepage.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/fileutil.h"
#include "common/textutil.h"
#include "common/version.h"
#include "qt/desktop_files.h"
#include "qt/qt_ui.h"
#include "qt/user_settings.h"
#include "ui_checker_window.h"

namespace varno::checker {

namespace {

// New event lines are shown in batches, at most this many milliseconds apart.
constexpr qint64 kFlushInterval = 50;

// Updates of the line bar per check, at most.
constexpr int kLineBarSteps = 1000;

// The settings value of the folder of the last document.
constexpr const char* kFolderKey = "Mappak/Dokumentum";

UserSettings Settings() { return UserSettings(QStringLiteral("varnoprobe")); }

// The schema version the document names (the text of its first <Verzio>, inside
// <XMLAdatok>), read from its first 64 KiB; empty when none is found there.
std::string PeekSchemaVersion(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(64 * 1024, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
  const size_t section = head.find("<XMLAdatok>");
  if (section == std::string::npos) return {};
  const size_t open = head.find("<Verzio>", section);
  if (open == std::string::npos) return {};
  const size_t start = open + 8;
  const size_t end = head.find("</Verzio>", start);
  if (end == std::string::npos || end - start > 20) return {};
  std::string version = head.substr(start, end - start);
  for (char& c : version)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
  return version;
}

}  // namespace

TfrmFo::TfrmFo(UserInterface& ui, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TfrmFo>()), feedback_(ui), jobs_(ui, this) {
  UseProbeFontSubstitutes();
  ui_->setupUi(this);
  // The form lays the check boxes out; the checks name them and give their captions.
  for (const CheckInfo& c : CheckInfos()) {
    QCheckBox* box = ui_->pCheckBox->findChild<QCheckBox*>(QString::fromLatin1(c.CheckBox));
    if (!box) throw Error(std::string("The window has no check box ") + c.CheckBox);
    box->setText(QString::fromUtf8(c.CaptionUtf8));
    checkBoxes_[static_cast<size_t>(c.Id)] = box;
  }
  // The warning keeps its place when hidden, so the bars below it stay put.
  QSizePolicy keep = ui_->lHibaUzenet->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  ui_->lHibaUzenet->setSizePolicy(keep);
  ui_->stopButton->hide();  // shown while a run goes on
  ui_->findEdit->hide();    // Ctrl+F shows it
  SetStandardIcon(ui_->btnPathBrowse1, QStyle::SP_DirOpenIcon);
  SetStandardIcon(ui_->btnCheck, QStyle::SP_DialogApplyButton);
  SetStandardIcon(ui_->stopButton, QStyle::SP_DialogCancelButton);
  SetStandardIcon(ui_->btnExport, QStyle::SP_DialogSaveButton);
  SetStandardIcon(ui_->btnExit, QStyle::SP_DialogCloseButton);
  ConnectControls();
  engine_.SetObserver(this);
  ui_->mHibaLista->Attach(&engine_.Events());
  keyPreview_ = new KeyPreview(this, [this](QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
    return FormKeyDown(target, key, modifiers);
  });
  showTimer_.setInterval(static_cast<int>(kFlushInterval));
  connect(&showTimer_, &QTimer::timeout, this, &TfrmFo::ShowRunProgress);
  // An error box of the run comes after the lines written before it.
  jobs_.beforeDialog = [this] { ShowRunProgress(); };
}

TfrmFo::~TfrmFo() {
  jobs_.Shutdown();  // the run ends before the engine goes
  engine_.SetObserver(nullptr);
  ui_->mHibaLista->Attach(nullptr);
  if (cursorOverridden_) QApplication::restoreOverrideCursor();
}

void TfrmFo::ConnectControls() {
  connect(ui_->btnPathBrowse1, &QToolButton::clicked, this, &TfrmFo::btnPathBrowse1Click);
  connect(ui_->btnCheck, &QPushButton::clicked, this, &TfrmFo::btnCheckClick);
  connect(ui_->btnExport, &QPushButton::clicked, this, &TfrmFo::btnExportClick);
  connect(ui_->btnExit, &QPushButton::clicked, this, &TfrmFo::btnExitClick);
  connect(ui_->stopButton, &QPushButton::clicked, this, &TfrmFo::StopClicked);
  connect(ui_->selectAllButton, &QPushButton::clicked, this, [this] { SetAllChecks(true); });
  connect(ui_->selectNoneButton, &QPushButton::clicked, this, [this] { SetAllChecks(false); });
  connect(ui_->errorsOnlyCheckBox, &QCheckBox::toggled, ui_->mHibaLista, &EventListView::SetErrorsOnly);
  connect(ui_->mHibaLista, &EventListView::lineActivated, this, &TfrmFo::OpenFindingLine);
  connect(ui_->findEdit, &QLineEdit::returnPressed, this, &TfrmFo::FindInList);
  // The ticks decide whether the warning shows.
  for (QCheckBox* c : checkBoxes_) connect(c, &QCheckBox::toggled, this, &TfrmFo::chkNotNullClick);
}

void TfrmFo::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  if (!centred_) {
    centred_ = true;
    FitOnScreen(this);
  }
  FormShow();
}

void TfrmFo::FormShow() {
  setWindowTitle(Q("Varno XML fájl ellenőrző - v.") + QString::fromStdString(ProgramVersion()));
  chkNotNullClick();
  SetBar(ui_->RzProgressBar1, 0);
  SetBar(ui_->RzProgressBar2, 0);
  ui_->btnExport->setEnabled(false);
  engine_.BuildTagRules();
}

void TfrmFo::chkNotNullClick() { ui_->lHibaUzenet->setVisible(NeedsTagCheckWarning(TickedChecks())); }

bool TfrmFo::FormKeyDown(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
  if (running_) {
    // During a run only Esc (stop) and the keys that start nothing.
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
      ui_->stopButton->click();
      return true;
    }
    return key == Qt::Key_F9 || key == Qt::Key_F12 || (key == Qt::Key_D && (modifiers & Qt::ControlModifier));
  }
  if (key == Qt::Key_F && (modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) {
    ui_->findEdit->show();
    ui_->findEdit->setFocus(Qt::ShortcutFocusReason);
    ui_->findEdit->selectAll();
    return true;
  }
  if (key == Qt::Key_F3 && modifiers == Qt::NoModifier && !ui_->findEdit->text().isEmpty()) {
    FindInList();
    return true;
  }
  if (key == Qt::Key_Escape && target == ui_->findEdit) {
    ui_->findEdit->hide();
    ui_->mHibaLista->setFocus(Qt::OtherFocusReason);
    return true;
  }
  if (key == Qt::Key_F9 && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
    if (ui_->btnCheck->isEnabled()) btnCheckClick();
    return true;
  }
  if (key == Qt::Key_D && (modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) {
    OpenSchemaWindow();
    return true;
  }
  if (key == Qt::Key_F12 && target == ui_->eFilePath1) {
    btnPathBrowse1Click();
    return true;
  }
  return false;
}

void TfrmFo::OpenSchemaWindow() {
  TfrmCheckWithXSD window(feedback_.Ui(), this);
  window.SetDocumentPath(ui_->eFilePath1->text());
  if (onSchemaWindow) onSchemaWindow(window);
  window.exec();
}

void TfrmFo::SetDocumentPath(const std::string& path) {
  // A desktop may hand over a URI instead of a path.
  ui_->eFilePath1->setText(FromPath(PathFromUserText(path)));
}

void TfrmFo::dragEnterEvent(QDragEnterEvent* event) {
  if (!running_ && !DroppedLocalFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TfrmFo::dropEvent(QDropEvent* event) {
  const QString file = DroppedLocalFile(event->mimeData());
  if (running_ || file.isEmpty()) return;
  ui_->eFilePath1->setText(file);
  event->acceptProposedAction();
}

void TfrmFo::SetAllChecks(bool on) {
  for (QCheckBox* box : ui_->pCheckBox->findChildren<QCheckBox*>()) box->setChecked(on);
}

std::string TfrmFo::RememberedFolder() const { return varno::RememberedFolder(Settings(), QLatin1String(kFolderKey)); }

void TfrmFo::RememberFolder(const std::string& document) {
  UserSettings settings = Settings();
  RememberFolderOf(settings, QLatin1String(kFolderKey), document);
}

void TfrmFo::NoteSchemaVersion(const std::string& path) {
  const std::string version = PeekSchemaVersion(path);
  if (version.empty() || version.rfind("1.0.1.", 0) == 0) return;
  feedback_.ShowWarning(W("A dokumentum sémaverziója: ") + version +
                        W(".\r\nA soronkénti ellenőrzések az 1.0.1.x (1.0.1.0 és 1.0.1.1) verziójú dokumentumok "
                          "szerkezetét ismerik, ezért más verziójú dokumentumban az első eltérő címkénél hibát "
                          "jeleznek."));
}

void TfrmFo::OpenFindingLine(int index) {
  const EventLines& events = engine_.Events();
  if (running_ || index < 0 || static_cast<size_t>(index) >= events.size()) return;
  const int number = FindingLineNumber(events[static_cast<size_t>(index)]);
  if (number <= 0 || listDocument_.empty()) return;
  RunGuarded(feedback_, [&] {
    const DocumentLines* lines = &engine_.Lines();
    if (!engineLinesMatch_) {
      if (!listLines_) {
        // Kept only once read: a file that cannot be read is tried again next time.
        auto read = std::make_unique<DocumentLines>();
        read->Load(listDocument_);
        listLines_ = std::move(read);
      }
      lines = listLines_.get();
    }
    if (!sourceWindow_) {
      sourceWindow_ = new SourceLineWindow(this);
      sourceWindow_->setAttribute(Qt::WA_DeleteOnClose);
      sourceWindow_->show();
    }
    bool shown = false;
    try {
      shown = sourceWindow_->ShowLine(*lines, number, ShownPath(listDocument_), engine_.Encoding() == "UTF-8",
                                      events[static_cast<size_t>(index)]);
    } catch (...) {
      sourceWindow_->close();  // no empty view behind the error box
      throw;
    }
    if (!shown) {
      sourceWindow_->close();
      feedback_.ShowError(W("A dokumentumban nincs ") + std::to_string(number) + W(". sor."));
      return;
    }
    sourceWindow_->raise();
    sourceWindow_->activateWindow();
  });
}

void TfrmFo::btnPathBrowse1Click() {
  RunGuarded(feedback_, [&] {
    const std::string path = ToPath(ui_->eFilePath1->text());
    FileDialogRequest request;
    request.filter = OpenFilterText();
    // A full path starts the dialog on that file: a drive or share on Windows,
    // a path from the root here.
    if (HasDrivePart(path) || (!path.empty() && path.front() == '/'))
      request.initialFile = path;
    else
      request.initialDir = RememberedFolder();
    std::string chosen;
    if (feedback_.Ui().OpenFileDialog(request, chosen)) {
      ui_->eFilePath1->setText(FromPath(chosen));
      RememberFolder(chosen);
    }
  });
}

CheckSet TfrmFo::TickedChecks() const {
  CheckSet checks;
  for (const CheckInfo& c : CheckInfos()) checks.Set(c.Id, checkBoxes_[static_cast<size_t>(c.Id)]->isChecked());
  return checks;
}

void TfrmFo::btnCheckClick() {
  if (running_) return;
  const std::string path = ToPath(ui_->eFilePath1->text());
  if (!FileExists(path)) {
    feedback_.ShowError(MissingFileText(path, FileNotFoundText()));
    ui_->eFilePath1->setFocus();
    return;
  }
  const CheckSet checks = TickedChecks();
  if (checks.Count() == 0) {
    // Nothing runs: the list and the counter keep the last run's findings.
    feedback_.ShowInfo(NoCheckSelectedText());
    return;
  }
  RememberFolder(path);
  NoteSchemaVersion(path);
  closeRequested_ = false;
  SetRunning(true);
  jobs_.eventInterval = feedback_.EventInterval();
  Checker* engine = &engine_;
  jobs_.Start([engine, path, checks](Feedback& feedback) { return engine->RunChecks(path, checks, feedback); },
              [this, path](JobEnd end, std::optional<bool> done) {
                // The list shows the engine's lines again: the run's (all of them
                // shown by now), or after a stop those of the run before.
                ShowRunProgress();
                showTimer_.stop();
                ui_->mHibaLista->Rebind(&engine_.Events());
                runLines_ = EventLines();
                // The list is this document's only when the run replaced it: after
                // a stop it is put back, and a run whose file could not be read
                // keeps the one before, while the engine's lines may be neither.
                const bool replaced = end != JobEnd::Cancelled && listReplaced_;
                if (replaced) {
                  listDocument_ = path;
                  listLines_.reset();
                }
                engineLinesMatch_ = replaced;
                if (end == JobEnd::Cancelled) ShowStopped(path);
                ShowErrorCount(engine_.ErrorCount());
                SetWaitCursor(false);
                if (end == JobEnd::Finished && *done && !closeRequested_) {
                  try {
                    RunGuarded(feedback_, [&] { feedback_.ShowInfo(CheckFinishedText()); });
                  } catch (const Cancelled&) {}
                }
                SetRunning(false);
                if (closeRequested_) close();
              });
}

void TfrmFo::SetRunning(bool running) {
  running_ = running;
  for (QWidget* w :
       std::initializer_list<QWidget*>{ui_->eFilePath1, ui_->btnPathBrowse1, ui_->pCheckBox, ui_->selectAllButton,
                                       ui_->selectNoneButton, ui_->btnCheck, ui_->btnExport})
    w->setEnabled(!running);
  if (running) {
    ui_->runStatusLabel->clear();
    ui_->btnCheck->setFocus();
    {
      std::lock_guard<std::mutex> lock(reports_.mutex);
      reports_.cleared = false;
      reports_.lines.clear();
      listReplaced_ = false;
      reports_.errorCount = reports_.checksTotal = reports_.checksDone = reports_.lineParts = -1;
      reports_.checksPlanned = reports_.loadingChanged = reports_.loading = false;
      reports_.lineValue.store(0);
    }
    // The list of the run before goes as the run starts; the engine's list is
    // the worker's until the run has ended.
    runLines_ = EventLines();
    ui_->mHibaLista->Attach(&runLines_);
    ui_->stopButton->setEnabled(true);
    ui_->stopButton->show();
    showTimer_.start();
  } else {
    ui_->stopButton->hide();
    ui_->btnExport->setEnabled(!engine_.Events().empty());
  }
}

void TfrmFo::ShowStopped(const std::string& path) {
  ui_->runStatusLabel->setText(QStringLiteral("A művelet megszakítva."));
  SetBar(ui_->RzProgressBar1, 0);
  SetBar(ui_->RzProgressBar2, 0);
  ui_->lPozicio->setText(QStringLiteral("0/0"));
  // The list of the run before stays only beside the path of its own document:
  // it is never shown, nor saved, under another document's name.
  if (engine_.Events().empty() || listDocument_ == path) return;
  if (!listDocument_.empty()) {
    ui_->eFilePath1->setText(FromPath(listDocument_));
    return;
  }
  engine_.ResetEvents();
  ui_->mHibaLista->Rebind(&engine_.Events());
}

void TfrmFo::FindInList() {
  const QString text = ui_->findEdit->text();
  if (text.isEmpty() || running_) return;
  if (ui_->mHibaLista->FindNext(ToCp1250(text)) < 0)
    ui_->runStatusLabel->setText(QStringLiteral("Nincs találat: ") + text);
  else
    ui_->runStatusLabel->clear();
}

void TfrmFo::StopClicked() {
  if (!running_ || !ui_->stopButton->isEnabled()) return;
  ui_->stopButton->setEnabled(false);  // once; the run stops at its next step
  jobs_.Cancel();
}

void TfrmFo::btnExportClick() {
  try {
    feedback_.ClearCancel();
    // The dialog opens beside the document, or in the folder used last.
    const std::string document = ToPath(ui_->eFilePath1->text());
    std::string folder = ExtractFilePath(document);
    if (folder.empty()) folder = RememberedFolder();
    RunGuarded(feedback_, [&] { ExportEvents(document, engine_.Events(), NowText(true), feedback_, folder); });
  } catch (const Cancelled&) {
    // Nothing was written; the file that was there stays.
  }
}

void TfrmFo::btnExitClick() { close(); }

void TfrmFo::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The run stops at its next line, answering what it still asks with the
    // default, unseen; the window closes when it has ended.
    closeRequested_ = true;
    jobs_.Cancel(true);
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TfrmFo::ShowErrorCount(int count) {
  ui_->lHiba->setText(FromCp1250(ErrorCountText(count)));
  QPalette p = palette();
  if (count >= 1) p.setColor(QPalette::WindowText, Qt::red);
  ui_->lHiba->setPalette(p);
}

// ---- what the run reports (worker thread) ----

void TfrmFo::ErrorCountChanged(int count) {
  std::lock_guard<std::mutex> lock(reports_.mutex);
  reports_.errorCount = count;
}

void TfrmFo::EventsCleared() {
  std::lock_guard<std::mutex> lock(reports_.mutex);
  reports_.cleared = true;
  reports_.lines.clear();
}

void TfrmFo::EventAppended(const std::string& line) {
  std::lock_guard<std::mutex> lock(reports_.mutex);
  reports_.lines.push_back(line);
}

void TfrmFo::ChecksPlanned(int total) {
  std::lock_guard<std::mutex> lock(reports_.mutex);
  reports_.checksPlanned = true;
  reports_.checksTotal = total;
  reports_.checksDone = 0;
}

void TfrmFo::CheckDone(int done, int total) {
  {
    std::lock_guard<std::mutex> lock(reports_.mutex);
    reports_.checksDone = done;
    reports_.checksTotal = total;
    // The line bar shows the check's lines all read, also those the check
    // passed over without a step.
    reports_.lineValue.store(std::max(lineBarValue_, lineBarTotal_), std::memory_order_relaxed);
  }
  if (onWorkerCheckDone) onWorkerCheckDone(done);
}

void TfrmFo::LoadStarted() {
  std::lock_guard<std::mutex> lock(reports_.mutex);
  reports_.loading = true;
  reports_.loadingChanged = true;
}

void TfrmFo::LoadFinished() {
  std::lock_guard<std::mutex> lock(reports_.mutex);
  reports_.loading = false;
  reports_.loadingChanged = true;
}

void TfrmFo::LinesPlanned(int lines) {
  // The bar is told only when it moves visibly: publishing every one of
  // millions of lines costs more than the check itself.
  lineBarValue_ = 0;
  lineBarTotal_ = lines;
  lineBarStride_ = lines / kLineBarSteps > 1 ? lines / kLineBarSteps : 1;
  lineBarNext_ = lineBarStride_;
  std::lock_guard<std::mutex> lock(reports_.mutex);
  reports_.lineParts = lines;
  reports_.lineValue.store(0, std::memory_order_relaxed);
}

void TfrmFo::LineStep() {
  if (++lineBarValue_ < lineBarNext_) return;
  lineBarNext_ = lineBarValue_ + lineBarStride_;
  reports_.lineValue.store(lineBarValue_, std::memory_order_relaxed);
}

// ---- shown by the window ----

void TfrmFo::ShowRunProgress() {
  std::vector<std::string> lines;
  bool cleared, checksPlanned, loadingChanged, loading;
  int errorCount, checksTotal, checksDone, lineParts;
  {
    std::lock_guard<std::mutex> lock(reports_.mutex);
    lines.swap(reports_.lines);
    cleared = std::exchange(reports_.cleared, false);
    checksPlanned = std::exchange(reports_.checksPlanned, false);
    loadingChanged = std::exchange(reports_.loadingChanged, false);
    loading = reports_.loading;
    errorCount = std::exchange(reports_.errorCount, -1);
    checksTotal = reports_.checksTotal;
    checksDone = std::exchange(reports_.checksDone, -1);
    lineParts = std::exchange(reports_.lineParts, -1);
  }
  if (!running_) return;
  if (loadingChanged) SetWaitCursor(loading);
  if (cleared) {
    runLines_.clear();
    ui_->mHibaLista->Clear();
    listReplaced_ = true;
  }
  if (!lines.empty()) {
    for (std::string& line : lines) runLines_.push_back(std::move(line));
    ui_->mHibaLista->Sync();
  }
  if (errorCount >= 0) ShowErrorCount(errorCount);
  if (checksPlanned) {
    SetBar(ui_->RzProgressBar1, checksTotal);
    ui_->lPozicio->setText(QStringLiteral("0/%1").arg(checksTotal));
  }
  if (checksDone >= 0) {
    ui_->RzProgressBar1->setValue(checksDone);
    ui_->lPozicio->setText(QStringLiteral("%1/%2").arg(checksDone).arg(checksTotal));
  }
  if (lineParts >= 0) {
    lineBarParts_ = lineParts;
    SetBar(ui_->RzProgressBar2, lineParts);
  }
  const int value = reports_.lineValue.load(std::memory_order_relaxed);
  ui_->RzProgressBar2->setValue(std::min(value, lineBarParts_));
}

void TfrmFo::SetWaitCursor(bool on) {
  if (on && !cursorOverridden_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorOverridden_ = true;
  } else if (!on && cursorOverridden_) {
    QApplication::restoreOverrideCursor();
    cursorOverridden_ = false;
  }
}

void TfrmFo::SetBar(QProgressBar* bar, int parts) {
  // A bar of no parts stays empty (a zero range would show a busy bar).
  bar->setRange(0, parts > 0 ? parts : 1);
  bar->setValue(0);
}

}  // namespace varno::checker
