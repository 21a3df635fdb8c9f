#include "common/qt/wait_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include "common/qt/qt_ui.h"

namespace varno {

T_frmWaitWin::T_frmWaitWin(QWidget* owner)
    : QWidget(owner, (owner != nullptr ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  // A title bar with the caption only: no close, minimise or maximise button and
  // no system menu. An owned window is a dialog of its owner: the window manager
  // keeps it above the owner, so a click on the owner cannot cover it.
  setObjectName("T_frmWaitWin");
  setWindowTitle(QStringLiteral("Dolgozom"));
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setStyleHint(QFont::SansSerif);
  f.setPointSize(8);
  f.setBold(true);
  setFont(f);

  pFields1 = new QFrame(this);
  pFields1->setObjectName("pFields1");
  pFields1->setFrameShape(QFrame::StyledPanel);
  lUzenet = new QLabel(pFields1);
  lUzenet->setObjectName("lUzenet");
  lUzenet->setAlignment(Qt::AlignCenter);
  lUzenet->setWordWrap(true);
  lUzenet->setTextFormat(Qt::PlainText);

  pSpace1 = new QWidget(this);
  pSpace1->setObjectName("pSpace1");
  sepGradient = new GradientSeparator(pSpace1);

  pFields2 = new QFrame(this);
  pFields2->setObjectName("pFields2");
  pFields2->setFrameShape(QFrame::StyledPanel);
  ProgressBar1 = new QProgressBar(pFields2);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setGeometry(6, 6, 460, 16);

  pButtons = new QFrame(this);
  pButtons->setObjectName("pButtons");
  btnMegse = new QPushButton(QStringLiteral("Mégs&e"), pButtons);
  btnMegse->setObjectName("btnMegse");
  btnMegse->setFixedSize(75, 23);
  btnMegse->setAutoDefault(false);
  connect(btnMegse, &QPushButton::clicked, this, &T_frmWaitWin::btnMegseClick);

  Timer1 = new QTimer(this);
  Timer1->setInterval(kTimerInterval);
  connect(Timer1, &QTimer::timeout, this, &T_frmWaitWin::Timer1Timer);
  Timer1->start();

  setFixedWidth(kClientWidth);
  pSpace1->hide();
  pFields2->hide();
  pButtons->hide();
  FitOuterHeight();
}

void T_frmWaitWin::SetCancel(std::function<void()> cancel) {
  cancel_ = std::move(cancel);
  btnMegse->setEnabled(static_cast<bool>(cancel_));
  pButtons->setVisible(static_cast<bool>(cancel_));
  Relayout();
}

void T_frmWaitWin::btnMegseClick() {
  if (!cancel_ || !btnMegse->isEnabled()) return;
  // Once: the work stops at its next step and the window goes with it.
  btnMegse->setEnabled(false);
  cancel_();
}

void T_frmWaitWin::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (pButtons->isVisibleTo(this)) btnMegse->click();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void T_frmWaitWin::Timer1Timer() {
  ++tick_;
  if (tick_ % 3 == 0)
    sepGradient->setHighlight(GradientSeparator::Highlight::Right);
  else if (tick_ % 2 == 0)
    sepGradient->setHighlight(GradientSeparator::Highlight::Left);
  else
    sepGradient->setHighlight(GradientSeparator::Highlight::Centre);
}

void T_frmWaitWin::ShowState(const WaitState& state) {
  setWindowTitle(FromCp1250(state.caption));
  lUzenet->setText(MessageText(state.message));
  ProgressBar1->setRange(0, std::max(0, state.maximum));
  ProgressBar1->setValue(std::clamp(state.position, 0, std::max(0, state.maximum)));
  pSpace1->setVisible(state.progressMode);
  pFields2->setVisible(state.progressMode);
  outerHeight_ = (state.progressMode ? kProgressModeHeight : kMessageModeHeight) +
                 (pButtons->isVisibleTo(this) ? kButtonPanelHeight : 0);
  FitOuterHeight();
  Relayout();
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
    if (pButtons->isVisibleTo(this)) {
      activateWindow();
      btnMegse->setFocus(Qt::OtherFocusReason);
    }
  }
  repaint();
}

void T_frmWaitWin::FitOuterHeight() {
  // The outer height includes the window manager's frame once it is known.
  const int frame = isVisible() ? std::max(0, frameGeometry().height() - geometry().height()) : 0;
  const int client = std::max(outerHeight_ - frame, kStripHeight + kProgressPanelHeight + 20 +
                                                        (pButtons->isVisibleTo(this) ? kButtonPanelHeight : 0));
  if (height() != client || minimumHeight() != client) setFixedHeight(client);
}

void T_frmWaitWin::Relayout() {
  const int w = width();
  const int buttons = pButtons->isVisibleTo(this) ? kButtonPanelHeight : 0;
  const int bar = pFields2->isVisibleTo(this) ? kStripHeight + kProgressPanelHeight : 0;
  const int top = height() - bar - buttons;
  pFields1->setGeometry(0, 0, w, top);
  lUzenet->setGeometry(pFields1->contentsRect().adjusted(4, 2, -4, -2));
  pSpace1->setGeometry(0, top, w, kStripHeight);
  sepGradient->setGeometry(0, 0, w, kStripHeight);
  pFields2->setGeometry(0, top + kStripHeight, w, kProgressPanelHeight);
  pButtons->setGeometry(0, height() - buttons, w, buttons);
  btnMegse->move((w - btnMegse->width()) / 2, (kButtonPanelHeight - btnMegse->height()) / 2);
}

void T_frmWaitWin::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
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
