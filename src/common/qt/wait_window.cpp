#include "common/qt/wait_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include "common/qt/qt_ui.h"

namespace varno {

T_frmWaitWin::T_frmWaitWin() : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  // A title bar with the caption only: no close, minimise or maximise button and
  // no system menu.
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

  Timer1 = new QTimer(this);
  Timer1->setInterval(kTimerInterval);
  connect(Timer1, &QTimer::timeout, this, &T_frmWaitWin::Timer1Timer);
  Timer1->start();

  setFixedWidth(kClientWidth);
  pSpace1->hide();
  pFields2->hide();
  FitOuterHeight();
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
  outerHeight_ = state.progressMode ? kProgressModeHeight : kMessageModeHeight;
  FitOuterHeight();
  Relayout();
  if (!isVisible()) {
    // Centred on the screen; shown without taking the focus from the main window.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      move(area.center() - QPoint(width() / 2, OuterHeight() / 2));
    }
    show();
    // Let the window be mapped and exposed so that the repaint below reaches the screen.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    FitOuterHeight();  // the frame is known now
  }
  repaint();
}

void T_frmWaitWin::FitOuterHeight() {
  // The outer height includes the window manager's frame once it is known.
  const int frame = isVisible() ? std::max(0, frameGeometry().height() - geometry().height()) : 0;
  const int client = std::max(outerHeight_ - frame, kStripHeight + kProgressPanelHeight + 20);
  if (height() != client || minimumHeight() != client) setFixedHeight(client);
}

void T_frmWaitWin::Relayout() {
  const int w = width();
  const int bottom = pFields2->isVisibleTo(this) ? kStripHeight + kProgressPanelHeight : 0;
  const int top = height() - bottom;
  pFields1->setGeometry(0, 0, w, top);
  lUzenet->setGeometry(pFields1->contentsRect().adjusted(4, 2, -4, -2));
  pSpace1->setGeometry(0, top, w, kStripHeight);
  sepGradient->setGeometry(0, 0, w, kStripHeight);
  pFields2->setGeometry(0, top + kStripHeight, w, kProgressPanelHeight);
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
