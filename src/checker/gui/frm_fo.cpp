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

TfrmFo::TfrmFo(UserInterface& ui, QWidget* parent) : QWidget(parent), feedback_(ui) {
  setObjectName(QStringLiteral("frmFo"));
  setFont(ProbeWindowFont());
  BuildLayout();
  resize(kWidth, kHeight);
  setMinimumSize(kMinWidth, kMinHeight);
  engine_.SetObserver(this);
  mHibaLista->Attach(&engine_.Events());
  keyPreview_ = new KeyPreview(this, [this](QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
    return FormKeyDown(target, key, modifiers);
  });
  sinceFlush_.start();
}

TfrmFo::~TfrmFo() {
  engine_.SetObserver(nullptr);
  mHibaLista->Attach(nullptr);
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
  btnExport = ProbeButton(this, Q("Események &exportálása"), "btnExport", QStyle::SP_DialogSaveButton, 150);
  btnExport->setToolTip(Q("Események exportálása"));
  btnExit = ProbeButton(this, Q("&Kilépés"), "btnExit", QStyle::SP_DialogCloseButton, 150);
  btnExit->setToolTip(Q("Kilépés  (Alt+F4)"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnCheck);
  buttons->addWidget(btnExport);
  buttons->addStretch(1);
  buttons->addWidget(btnExit);
  root->addLayout(buttons);

  connect(btnPathBrowse1, &QToolButton::clicked, this, &TfrmFo::btnPathBrowse1Click);
  connect(btnCheck, &QPushButton::clicked, this, &TfrmFo::btnCheckClick);
  connect(btnExport, &QPushButton::clicked, this, &TfrmFo::btnExportClick);
  connect(btnExit, &QPushButton::clicked, this, &TfrmFo::btnExitClick);
  for (QCheckBox* c : {chkCimke, chkNotNull, chkFormat, chkMaxLength, chkPK, chkFK, chkEllenorzoSzamok})
    connect(c, &QCheckBox::toggled, this, &TfrmFo::chkNotNullClick);

  setTabOrder(eFilePath1, chkEgyediXML);
  setTabOrder(chkEllenorzoSzamok, btnCheck);
  setTabOrder(btnCheck, btnExport);
  setTabOrder(btnExport, btnExit);
}

void TfrmFo::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  if (!centred_) {
    centred_ = true;
    CentreOnScreen(this);
  }
  FormShow();
}

void TfrmFo::FormShow() {
  setWindowTitle(Q("Varno XML fájl ellenőrző - v.") + QString::fromStdString(ProgramVersion()));
  chkNotNullClick();
  SetBar(RzProgressBar1, 0);
  SetBar(RzProgressBar2, 0);
  btnExport->setEnabled(false);
  engine_.BuildTagRules();
}

void TfrmFo::chkNotNullClick() { lHibaUzenet->setVisible(NeedsTagCheckWarning(TickedChecks())); }

bool TfrmFo::FormKeyDown(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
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

void TfrmFo::btnCheckClick() {
  if (running_) return;
  const std::string path = ToPath(eFilePath1->text());
  if (!FileExists(path)) {
    feedback_.ShowError(FileNotFoundText());
    eFilePath1->setFocus();
    return;
  }
  btnCheck->setFocus();
  pCheckBox->setEnabled(false);
  btnCheck->setEnabled(false);
  btnExport->setEnabled(false);
  running_ = true;
  closeRequested_ = false;
  feedback_.ClearCancel();
  bool aborted = false;
  try {
    RunGuarded(feedback_, [&] {
      try {
        const bool done = engine_.RunChecks(path, TickedChecks(), feedback_);
        FlushEvents();
        if (done) feedback_.ShowInfo(CheckFinishedText());
      } catch (...) {
        // The list shows what was written before the error box names the cause
        // (and, after a cancel, the list of the run before).
        FlushEvents();
        throw;
      }
    });
  } catch (const Cancelled&) {
    aborted = true;
  }
  if (cursorOverridden_) {
    QApplication::restoreOverrideCursor();
    cursorOverridden_ = false;
  }
  running_ = false;
  pCheckBox->setEnabled(true);
  btnCheck->setEnabled(true);
  btnExport->setEnabled(!engine_.Events().empty());
  if (aborted || closeRequested_) close();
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

void TfrmFo::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The run stops at its next line; the window closes when it has unwound.
    closeRequested_ = true;
    feedback_.RequestCancel();
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TfrmFo::ShowErrorCount(int count) {
  lHiba->setText(FromCp1250(ErrorCountText(count)));
  QPalette p = palette();
  if (count >= 1) p.setColor(QPalette::WindowText, Qt::red);
  lHiba->setPalette(p);
}

// ---- what the run reports ----

void TfrmFo::ErrorCountChanged(int count) { ShowErrorCount(count); }

void TfrmFo::EventsCleared() { mHibaLista->Clear(); }

void TfrmFo::EventAppended(const std::string& line) {
  (void)line;  // the list shows the engine's own lines
  if (sinceFlush_.elapsed() >= kFlushInterval) FlushEvents();
}

void TfrmFo::FlushEvents() {
  sinceFlush_.restart();
  mHibaLista->Sync();
}

void TfrmFo::SetBar(QProgressBar* bar, int parts) {
  // A bar of no parts stays empty (a zero range would show a busy bar).
  bar->setRange(0, parts > 0 ? parts : 1);
  bar->setValue(0);
}

void TfrmFo::ChecksPlanned(int total) {
  SetBar(RzProgressBar1, total);
  lPozicio->setText(QStringLiteral("0/%1").arg(total));
}

void TfrmFo::CheckDone(int done, int total) {
  RzProgressBar2->setValue(lineBarValue_ < lineBarParts_ ? lineBarValue_ : lineBarParts_);
  RzProgressBar1->setValue(done);
  lPozicio->setText(QStringLiteral("%1/%2").arg(done).arg(total));
  FlushEvents();
}

void TfrmFo::LoadStarted() {
  if (!cursorOverridden_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorOverridden_ = true;
  }
}

void TfrmFo::LoadFinished() {
  if (cursorOverridden_) {
    QApplication::restoreOverrideCursor();
    cursorOverridden_ = false;
  }
}

void TfrmFo::LinesPlanned(int lines) {
  lineBarParts_ = lines;
  lineBarValue_ = 0;
  // The bar is told only when it moves visibly: asking it for every one of
  // millions of lines costs more than the check itself.
  lineBarStride_ = lines / kLineBarSteps > 1 ? lines / kLineBarSteps : 1;
  lineBarNext_ = lineBarStride_;
  SetBar(RzProgressBar2, lines);
}

void TfrmFo::LineStep() {
  if (++lineBarValue_ < lineBarNext_) return;
  lineBarNext_ = lineBarValue_ + lineBarStride_;
  RzProgressBar2->setValue(lineBarValue_ < lineBarParts_ ? lineBarValue_ : lineBarParts_);
  if (mHibaLista->LineCount() != static_cast<int>(engine_.Events().size()) &&
      sinceFlush_.elapsed() >= kFlushInterval)
    FlushEvents();
}

}  // namespace varno::checker
