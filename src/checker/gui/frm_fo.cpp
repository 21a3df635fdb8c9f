/*
 * The main window of the checker: it takes a document path and a set of ticked checks, runs them
 * in a background job and shows events, counter and progress. The engine reports to the window as
 * its observer on the worker thread; those methods touch no widget but leave their news in
 * reports_, mostly under its mutex. A timer calls ShowRunProgress in the window's thread, which
 * collects the news and updates the widgets. During a run the list view shows runLines_, the
 * window's own copy, and when the run ends it is bound to the engine's list again. SetRunning
 * switches between the two states and must come before the job starts and after its last progress
 * is shown.
 */
#include "checker/gui/frm_fo.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <utility>

#include "checker/findings.h"
#include "checker/gui/event_list.h"
#include "checker/gui/frm_check_with_xsd.h"
#include "checker/gui/probe_style.h"
#include "common/codepage.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/fileutil.h"
#include "common/qt/qt_ui.h"
#include "common/textutil.h"
#include "common/version.h"

namespace varno::checker {

namespace {

// New event lines are shown in batches, at most this many milliseconds apart.
constexpr qint64 kFlushInterval = 50;

// Updates of the line bar per check, at most.
constexpr int kLineBarSteps = 1000;

}  // namespace

TfrmFo::TfrmFo(UserInterface& ui, QWidget* parent) : QWidget(parent), feedback_(ui), jobs_(ui, this) {
  setObjectName(QStringLiteral("frmFo"));
  setFont(ProbeWindowFont());
  // Creates the widgets, so it has to precede the lines below that use mHibaLista.
  BuildLayout();
  resize(kWidth, kHeight);
  setMinimumSize(kMinWidth, kMinHeight);
  engine_.SetObserver(this);
  mHibaLista->Attach(&engine_.Events());
  keyPreview_ = new KeyPreview(this, [this](QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
    return FormKeyDown(target, key, modifiers);
  });
  // Only the interval is set here; the timer ticks from the start of a run to its end.
  showTimer_.setInterval(static_cast<int>(kFlushInterval));
  connect(&showTimer_, &QTimer::timeout, this, &TfrmFo::ShowRunProgress);
  // An error box of the run comes after the lines written before it.
  jobs_.beforeDialog = [this] { ShowRunProgress(); };
}

TfrmFo::~TfrmFo() {
  jobs_.Shutdown();  // the run ends before the engine goes
  engine_.SetObserver(nullptr);
  // The view is a child widget and is destroyed after this class's members, the engine among them,
  // so it must let go of the engine's list first.
  mHibaLista->Attach(nullptr);
  // The override cursor belongs to the whole application and would outlast the window.
  if (cursorOverridden_) QApplication::restoreOverrideCursor();
}

void TfrmFo::BuildLayout() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(8, 6, 8, 8);
  root->setSpacing(6);

  // The path of the file to check.
  const PathField path =
      AddPathField(this, root, Q("&Feldolgozandó Varno XML fájl elérési útja:"), "eFilePath1", "btnPathBrowse1");
  eFilePath1Label = path.label;
  eFilePath1 = path.edit;
  btnPathBrowse1 = path.button;
  eFilePath1->setToolTip(Q("Feldolgozandó Varno XML fájl elérési útja  (F12 - Tallózás)"));
  btnPathBrowse1->setToolTip(Q("Tallózás  (F12)"));

  // Left panel: the checks, the warning and the two bars.
  auto* left = new QWidget(this);
  left->setFixedWidth(kLeftPanelWidth);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->setSpacing(4);
  Label3 = new QLabel(Q("Futtatandó ellenőrzések:"), left);
  leftLayout->addWidget(Label3);

  pCheckBox = new QFrame(left);
  pCheckBox->setObjectName(QStringLiteral("pCheckBox"));
  pCheckBox->setFrameShape(QFrame::StyledPanel);
  auto* boxes = new QVBoxLayout(pCheckBox);
  boxes->setContentsMargins(8, 6, 8, 6);
  boxes->setSpacing(4);
  // Each check starts ticked. The toggled signals are connected further down, so setting the tick
  // here triggers no handler.
  auto box = [&](const char* text, const char* name) {
    auto* c = new QCheckBox(Q(text), pCheckBox);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(true);
    boxes->addWidget(c);
    return c;
  };
  chkEgyediXML = box("Egyedi XML struktúra (soronként tagolt, stb.)", "chkEgyediXML");
  chkCimke = box("Címkék (TAG-ek) megléte, betű érzékenység", "chkCimke");
  chkNotNull = box("Kitöltöttség (kötelezően megadott értékek)", "chkNotNull");
  chkFormat = box("Formátumok (Integer, Date, DateTime)", "chkFormat");
  chkMaxLength = box("Szöveges mezők hosszúsága", "chkMaxLength");
  Bevel1 = new QFrame(pCheckBox);
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  boxes->addWidget(Bevel1);
  chkPK = box("PK mezők egyedisége", "chkPK");
  chkFK = box("FK mezők kitöltöttsége, PK-FK kapcsolatok", "chkFK");
  chkEllenorzoSzamok = box("Ellenőrző számok megfelelősége", "chkEllenorzoSzamok");
  leftLayout->addWidget(pCheckBox);

  lHibaUzenet = new QLabel(
      Q("A címkék (TAG-ek) meglétének ellenőrzése nélkül az azt következő ellenőrzések hibás eseményeket "
        "eredményezhetnek!"),
      left);
  lHibaUzenet->setObjectName(QStringLiteral("lHibaUzenet"));
  lHibaUzenet->setWordWrap(true);
  {
    QPalette p = lHibaUzenet->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    lHibaUzenet->setPalette(p);
  }
  // Keeps its place when hidden, so the bars below do not jump.
  QSizePolicy keep = lHibaUzenet->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  lHibaUzenet->setSizePolicy(keep);
  leftLayout->addWidget(lHibaUzenet);
  leftLayout->addStretch(1);

  lPozicio = new QLabel(QStringLiteral("0/0"), left);
  lPozicio->setObjectName(QStringLiteral("lPozicio"));
  lPozicio->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  RzProgressBar1 = new QProgressBar(left);
  RzProgressBar1->setObjectName(QStringLiteral("RzProgressBar1"));
  RzProgressBar2 = new QProgressBar(left);
  RzProgressBar2->setObjectName(QStringLiteral("RzProgressBar2"));
  auto* checkBarRow = new QHBoxLayout;
  checkBarRow->setSpacing(6);
  checkBarRow->addWidget(RzProgressBar1, 1);
  checkBarRow->addWidget(lPozicio);
  leftLayout->addLayout(checkBarRow);
  leftLayout->addWidget(RzProgressBar2);

  // Right: the event list with its counter.
  auto* right = new QVBoxLayout;
  right->setSpacing(2);
  Label2 = new QLabel(Q("Ellenőrzés során létrejött események:"), this);
  lHiba = new QLabel(QStringLiteral("0 hiba"), this);
  lHiba->setObjectName(QStringLiteral("lHiba"));
  lHiba->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* listHead = new QHBoxLayout;
  listHead->addWidget(Label2);
  listHead->addStretch(1);
  listHead->addWidget(lHiba);
  mHibaLista = new EventListView(this);
  mHibaLista->setObjectName(QStringLiteral("mHibaLista"));
  QFont listFont = mHibaLista->font();
  listFont.setBold(false);
  mHibaLista->setFont(listFont);
  right->addLayout(listHead);
  right->addWidget(mHibaLista, 1);

  auto* middle = new QHBoxLayout;
  middle->setSpacing(8);
  middle->addWidget(left);
  middle->addLayout(right, 1);
  root->addLayout(middle, 1);

  // Buttons.
  btnCheck = ProbeButton(this, Q("Ellenőrzé&s"), "btnCheck", QStyle::SP_DialogApplyButton, 150);
  btnCheck->setToolTip(Q("Ellenőrzés  (F9)"));
  btnMegse = ProbeButton(this, Q("&Mégse"), "btnMegse", QStyle::SP_DialogCancelButton, 150);
  btnMegse->setToolTip(Q("Az ellenőrzés leállítása  (Esc)"));
  // Shown only while a run is going on.
  btnMegse->hide();
  btnExport = ProbeButton(this, Q("Események &exportálása"), "btnExport", QStyle::SP_DialogSaveButton, 150);
  btnExport->setToolTip(Q("Események exportálása"));
  btnExit = ProbeButton(this, Q("&Kilépés"), "btnExit", QStyle::SP_DialogCloseButton, 150);
  btnExit->setToolTip(Q("Kilépés  (Alt+F4)"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnCheck);
  buttons->addWidget(btnMegse);
  buttons->addWidget(btnExport);
  buttons->addStretch(1);
  buttons->addWidget(btnExit);
  root->addLayout(buttons);

  connect(btnPathBrowse1, &QToolButton::clicked, this, &TfrmFo::btnPathBrowse1Click);
  connect(btnCheck, &QPushButton::clicked, this, &TfrmFo::btnCheckClick);
  connect(btnExport, &QPushButton::clicked, this, &TfrmFo::btnExportClick);
  connect(btnExit, &QPushButton::clicked, this, &TfrmFo::btnExitClick);
  connect(btnMegse, &QPushButton::clicked, this, &TfrmFo::btnMegseClick);
  for (QCheckBox* c : {chkCimke, chkNotNull, chkFormat, chkMaxLength, chkPK, chkFK, chkEllenorzoSzamok})
    connect(c, &QCheckBox::toggled, this, &TfrmFo::chkNotNullClick);

  setTabOrder(eFilePath1, chkEgyediXML);
  setTabOrder(chkEllenorzoSzamok, btnCheck);
  setTabOrder(btnCheck, btnExport);
  setTabOrder(btnExport, btnExit);
}

void TfrmFo::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A restore by the window system must not reset the bars and disable the export, as FormShow
  // does.
  if (event->spontaneous()) return;
  // Centred on the first show only; a later show keeps the place the user gave the window.
  if (!centred_) {
    centred_ = true;
    CentreOnScreen(this);
  }
  FormShow();
}

void TfrmFo::FormShow() {
  setWindowTitle(Q("Varno XML fájl ellenőrző - v.") + QString::fromStdString(ProgramVersion()));
  // Called by hand because the boxes were ticked before their signals were connected; this sets
  // the warning's first state.
  chkNotNullClick();
  SetBar(RzProgressBar1, 0);
  SetBar(RzProgressBar2, 0);
  btnExport->setEnabled(false);
  engine_.BuildTagRules();
}

// The warning depends on the combination of ticks, so it is worked out afresh from all boxes
// instead of from the one that changed.
void TfrmFo::chkNotNullClick() { lHibaUzenet->setVisible(NeedsTagCheckWarning(TickedChecks())); }

bool TfrmFo::FormKeyDown(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
  if (running_) {
    // During a run only Esc (stop) and the keys that start nothing.
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier) {
      // Clicking a disabled button does nothing, so a second Esc after the stop has been asked for
      // has no effect.
      btnMegse->click();
      return true;
    }
    // These keys are reported as handled without doing anything, so they cannot start a check, a
    // file dialog or the schema window during a run.
    return key == Qt::Key_F9 || key == Qt::Key_F12 || (key == Qt::Key_D && (modifiers & Qt::ControlModifier));
  }
  // F9 also works with Shift, but not with Ctrl or Alt.
  if (key == Qt::Key_F9 && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
    if (btnCheck->isEnabled()) btnCheckClick();
    return true;
  }
  if (key == Qt::Key_D && (modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) {
    OpenSchemaWindow();
    return true;
  }
  if (key == Qt::Key_F12 && target == eFilePath1) {
    btnPathBrowse1Click();
    return true;
  }
  return false;
}

// The window lives on the stack and exec() returns when it has closed. The path set before exec()
// survives, because the dialog's FormShow fills in only the schema field. The optional hook gets
// the window just before it opens.
void TfrmFo::OpenSchemaWindow() {
  TfrmCheckWithXSD window(feedback_.Ui(), this);
  window.eXML->setText(eFilePath1->text());
  if (onSchemaWindow) onSchemaWindow(window);
  window.exec();
}

void TfrmFo::btnPathBrowse1Click() {
  RunGuarded(feedback_, [&] {
    const std::string path = ToPath(eFilePath1->text());
    FileDialogRequest request;
    request.filter = OpenFilterText();
    // A full path starts the dialog on that file: a drive or share on Windows,
    // a path from the root here.
    if (HasDrivePart(path) || (!path.empty() && path.front() == '/')) request.initialFile = path;
    std::string chosen;
    // A cancelled dialog keeps the path already in the field.
    if (feedback_.Ui().OpenFileDialog(request, chosen)) eFilePath1->setText(FromPath(chosen));
  });
}

CheckSet TfrmFo::TickedChecks() const {
  CheckSet checks;
  checks.Set(Check::Structure, chkEgyediXML->isChecked());
  checks.Set(Check::Tags, chkCimke->isChecked());
  checks.Set(Check::NotNull, chkNotNull->isChecked());
  checks.Set(Check::Format, chkFormat->isChecked());
  checks.Set(Check::MaxLength, chkMaxLength->isChecked());
  checks.Set(Check::PK, chkPK->isChecked());
  checks.Set(Check::FK, chkFK->isChecked());
  checks.Set(Check::Control, chkEllenorzoSzamok->isChecked());
  return checks;
}

// Starts a run. The first callback works on the worker thread with values copied beforehand; the
// second finishes the run in the window. A file that does not exist ends the click with an error
// box and the focus on the path.
void TfrmFo::btnCheckClick() {
  if (running_) return;
  const std::string path = ToPath(eFilePath1->text());
  if (!FileExists(path)) {
    feedback_.ShowError(FileNotFoundText());
    eFilePath1->setFocus();
    return;
  }
  // A wish to close belongs to one run; one left over would close the window at the end of this
  // run.
  closeRequested_ = false;
  // Before Start, so that reports_ is reset and the view has left the engine's list before the
  // worker can touch either.
  SetRunning(true);
  jobs_.eventInterval = feedback_.EventInterval();
  Checker* engine = &engine_;
  // The boxes are read here because widgets may be used only in the window's thread.
  const CheckSet checks = TickedChecks();
  jobs_.Start([engine, path, checks](Feedback& feedback) { return engine->RunChecks(path, checks, feedback); },
              [this](JobEnd end, std::optional<bool> done) {
                // The list shows the engine's lines again: the run's (all of them
                // shown by now), or after a stop those of the run before.
                ShowRunProgress();
                showTimer_.stop();
                // Rebinding comes before runLines_ is emptied, since the view reads from that list
                // until then. Lines put back after a stop are not reported one by one, so they can
                // be seen only through the engine's own list.
                mHibaLista->Rebind(&engine_.Events());
                runLines_ = EventLines();
                ShowErrorCount(engine_.ErrorCount());
                // A run that ended in the middle of loading may have left the wait cursor on.
                SetWaitCursor(false);
                // The test for Finished comes first because `done` is dereferenced after it. With
                // a close pending no message is shown.
                if (end == JobEnd::Finished && *done && !closeRequested_) {
                  try {
                    RunGuarded(feedback_, [&] { feedback_.ShowInfo(CheckFinishedText()); });
                  } catch (const Cancelled&) {
                  }
                }
                // Comes after ShowRunProgress, which shows nothing once running_ is false, and
                // after the message, so closing the window meanwhile is only noted. It must
                // precede close(), or closeEvent would refuse again.
                SetRunning(false);
                if (closeRequested_) close();
              });
}

void TfrmFo::SetRunning(bool running) {
  running_ = running;
  for (QWidget* w : std::initializer_list<QWidget*>{eFilePath1, btnPathBrowse1, pCheckBox, btnCheck, btnExport})
    w->setEnabled(!running);
  if (running) {
    btnCheck->setFocus();
    {
      std::lock_guard<std::mutex> lock(reports_.mutex);
      reports_.cleared = false;
      reports_.lines.clear();
      // -1 means nothing new reported; 0 would not do, as it is a valid count.
      reports_.errorCount = reports_.checksTotal = reports_.checksDone = reports_.lineParts = -1;
      reports_.checksPlanned = reports_.loadingChanged = reports_.loading = false;
      reports_.lineValue.store(0);
    }
    // The list of the run before goes as the run starts; the engine's list is
    // the worker's until the run has ended.
    runLines_ = EventLines();
    mHibaLista->Attach(&runLines_);
    btnMegse->setEnabled(true);
    btnMegse->show();
    showTimer_.start();
  } else {
    btnMegse->hide();
    // There is something to export only if the engine holds events, be they of this run or of the
    // one put back after a stop.
    btnExport->setEnabled(!engine_.Events().empty());
  }
}

void TfrmFo::btnMegseClick() {
  if (!running_ || !btnMegse->isEnabled()) return;
  btnMegse->setEnabled(false);  // once; the run stops at its next step
  jobs_.Cancel();
}

void TfrmFo::btnExportClick() {
  try {
    feedback_.ClearCancel();
    RunGuarded(feedback_, [&] { ExportEvents(ToPath(eFilePath1->text()), engine_.Events(), NowText(true), feedback_); });
  } catch (const Cancelled&) {
    // Nothing was written; the file that was there stays.
  }
}

void TfrmFo::btnExitClick() { close(); }

// Closing during a run is put off: the event is ignored, and the job's end callback calls close()
// again once running_ is false.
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
  lHiba->setText(FromCp1250(ErrorCountText(count)));
  // Starts from the window's own palette, so the red goes away when the count returns to 0.
  QPalette p = palette();
  if (count >= 1) p.setColor(QPalette::WindowText, Qt::red);
  lHiba->setPalette(p);
}

// ---- what the run reports (worker thread) ----

void TfrmFo::ErrorCountChanged(int count) {
  std::lock_guard<std::mutex> lock(reports_.mutex);
  reports_.errorCount = count;
}

// Lines still waiting were reported before the clearing, so they are dropped. Those that arrive
// later stay in the vector, which is why ShowRunProgress clears first and adds afterwards.
void TfrmFo::EventsCleared() {
  std::lock_guard<std::mutex> lock(reports_.mutex);
  reports_.cleared = true;
  reports_.lines.clear();
}

void TfrmFo::EventAppended(const std::string& line) {
  std::lock_guard<std::mutex> lock(reports_.mutex);
  // A copy, so that the window does not read the engine's list while the worker extends it.
  reports_.lines.push_back(line);
}

void TfrmFo::ChecksPlanned(int total) {
  std::lock_guard<std::mutex> lock(reports_.mutex);
  reports_.checksPlanned = true;
  reports_.checksTotal = total;
  // Setting 0 here makes the next tick also show the "0/n" position through the checksDone branch.
  reports_.checksDone = 0;
}

void TfrmFo::CheckDone(int done, int total) {
  {
    std::lock_guard<std::mutex> lock(reports_.mutex);
    reports_.checksDone = done;
    reports_.checksTotal = total;
    // The line bar shows the check's lines all read.
    reports_.lineValue.store(lineBarValue_, std::memory_order_relaxed);
  }
  // Called with the mutex released: it is not recursive, so a hook that led back to a reporting
  // method would otherwise block itself.
  if (onWorkerCheckDone) onWorkerCheckDone(done);
}

// `loading` holds the state and `loadingChanged` the news. A load that starts and ends between two
// ticks shows up as a change to false, and the cursor stays as it was.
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
  // 250000 lines give a stride of 250, so the bar moves at 250, 500 and so on; 300 lines divide to
  // 0 and get a stride of 1.
  lineBarStride_ = lines / kLineBarSteps > 1 ? lines / kLineBarSteps : 1;
  lineBarNext_ = lineBarStride_;
  std::lock_guard<std::mutex> lock(reports_.mutex);
  reports_.lineParts = lines;
  reports_.lineValue.store(0, std::memory_order_relaxed);
}

// Runs for each line, so it takes no lock: the counters are the worker's own and only lineValue,
// an atomic, is shared. With 5999 lines the stride is 5 and the last value published here is 5995;
// CheckDone then publishes the full 5999.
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
    // Swapping takes all waiting lines at once and leaves an empty vector for the worker, without
    // copying a string.
    lines.swap(reports_.lines);
    cleared = std::exchange(reports_.cleared, false);
    checksPlanned = std::exchange(reports_.checksPlanned, false);
    loadingChanged = std::exchange(reports_.loadingChanged, false);
    // `loading` and checksTotal are read but not reset: they are states that later ticks may need,
    // while the exchanged values are news to be shown once.
    loading = reports_.loading;
    errorCount = std::exchange(reports_.errorCount, -1);
    checksTotal = reports_.checksTotal;
    checksDone = std::exchange(reports_.checksDone, -1);
    lineParts = std::exchange(reports_.lineParts, -1);
  }
  // News collected outside a run is dropped, and the widgets stay as they are.
  if (!running_) return;
  if (loadingChanged) SetWaitCursor(loading);
  // Has to come before the new lines are added, as those were reported after the clearing.
  if (cleared) {
    runLines_.clear();
    mHibaLista->Clear();
  }
  if (!lines.empty()) {
    for (std::string& line : lines) runLines_.push_back(std::move(line));
    mHibaLista->Sync();
  }
  // A count of 0 is news too and must be shown; only -1 is skipped.
  if (errorCount >= 0) ShowErrorCount(errorCount);
  if (checksPlanned) {
    SetBar(RzProgressBar1, checksTotal);
    lPozicio->setText(QStringLiteral("0/%1").arg(checksTotal));
  }
  if (checksDone >= 0) {
    RzProgressBar1->setValue(checksDone);
    lPozicio->setText(QStringLiteral("%1/%2").arg(checksDone).arg(checksTotal));
  }
  if (lineParts >= 0) {
    lineBarParts_ = lineParts;
    SetBar(RzProgressBar2, lineParts);
  }
  const int value = reports_.lineValue.load(std::memory_order_relaxed);
  // lineValue is read after the lock is released, so it may already belong to a check whose line
  // count has not been collected. QProgressBar ignores a value outside its range, so the value is
  // capped at the current number of parts.
  RzProgressBar2->setValue(std::min(value, lineBarParts_));
}

// Qt keeps override cursors on a stack. The flag makes sure each set is matched by one restore,
// even when the same state is asked for twice.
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
