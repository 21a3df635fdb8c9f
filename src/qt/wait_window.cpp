#include "qt/wait_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "qt/qt_ui.h"
#include "ui_wait_window.h"

namespace varno {

T_frmWaitWin::T_frmWaitWin(QWidget* owner)
    : QWidget(owner, (owner != nullptr ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(std::make_unique<Ui::T_frmWaitWin>()) {
  // A title bar with the caption only: no close, minimise or maximise button and
  // no system menu. An owned window is a dialog of its owner: the window manager
  // keeps it above the owner, so a click on the owner cannot cover it.
  ui_->setupUi(this);
  // A fixed size: no window manager offers to resize or maximise it. (Some, as
  // openbox, still draw their close and minimise buttons on any window with a
  // title bar, whatever the window asks; the close is ignored, see closeEvent.)
  setFixedWidth(kClientWidth);
  connect(ui_->cancelButton, &QPushButton::clicked, this, &T_frmWaitWin::CancelClicked);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("animationTimer"));
  Timer1->setInterval(kTimerInterval);
  connect(Timer1, &QTimer::timeout, this, &T_frmWaitWin::Timer1Timer);
  Timer1->start();

  // Message mode until a state asks for the bar or a cancel.
  ui_->pSpace1->hide();
  ui_->pFields2->hide();
  ui_->cancelPanel->hide();
  FitOuterHeight();
}

T_frmWaitWin::~T_frmWaitWin() = default;

bool T_frmWaitWin::CancelStripShown() const { return ui_->cancelPanel->isVisibleTo(this); }

void T_frmWaitWin::SetCancel(std::function<void()> cancel) {
  cancel_ = std::move(cancel);
  ui_->cancelButton->setEnabled(static_cast<bool>(cancel_));
  ui_->cancelPanel->setVisible(static_cast<bool>(cancel_));
  layout()->activate();  // the panels take their places before the next paint
}

void T_frmWaitWin::CancelClicked() {
  if (!cancel_ || !ui_->cancelButton->isEnabled()) return;
  // Once: the work stops at its next step and the window goes with it.
  ui_->cancelButton->setEnabled(false);
  cancel_();
}

void T_frmWaitWin::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (CancelStripShown()) ui_->cancelButton->click();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void T_frmWaitWin::Timer1Timer() {
  ++tick_;
  if (tick_ % 3 == 0)
    ui_->gradientStrip->setHighlight(GradientSeparator::Highlight::Right);
  else if (tick_ % 2 == 0)
    ui_->gradientStrip->setHighlight(GradientSeparator::Highlight::Left);
  else
    ui_->gradientStrip->setHighlight(GradientSeparator::Highlight::Centre);
}

void T_frmWaitWin::ShowState(const WaitState& state) {
  setWindowTitle(FromCp1250(state.caption));
  ui_->lUzenet->setText(MessageText(state.message));
  ui_->ProgressBar1->setRange(0, std::max(0, state.maximum));
  ui_->ProgressBar1->setValue(std::clamp(state.position, 0, std::max(0, state.maximum)));
  ui_->pSpace1->setVisible(state.progressMode);
  ui_->pFields2->setVisible(state.progressMode);
  outerHeight_ =
      (state.progressMode ? kProgressModeHeight : kMessageModeHeight) + (CancelStripShown() ? kButtonPanelHeight : 0);
  FitOuterHeight();
  layout()->activate();  // the panels take their places before the repaint below
  if (!isVisible()) {
    // Centred on the screen (the owner's screen when it has an owner).
    QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
      const QRect area = screen->availableGeometry();
      move(area.center() - QPoint(width() / 2, OuterHeight() / 2));
    }
    show();
    FitOuterHeight();  // the frame, when the platform knows it already (else moveEvent)
    // The "Mégse" button takes the keyboard, so that Esc reaches it.
    if (CancelStripShown()) {
      activateWindow();
      ui_->cancelButton->setFocus(Qt::OtherFocusReason);
    }
  }
  repaint();
}

void T_frmWaitWin::FitOuterHeight() {
  // The outer height includes the window manager's frame once it is known.
  const int frame = isVisible() ? std::max(0, frameGeometry().height() - geometry().height()) : 0;
  const int client = std::max(outerHeight_ - frame,
                              kStripHeight + kProgressPanelHeight + 20 + (CancelStripShown() ? kButtonPanelHeight : 0));
  if (height() != client || minimumHeight() != client) setFixedHeight(client);
}

void T_frmWaitWin::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FitOuterHeight();  // the frame may have become known
}

void T_frmWaitWin::closeEvent(QCloseEvent* event) {
  // The window goes away only through WaitClose.
  event->ignore();
}

}  // namespace varno
