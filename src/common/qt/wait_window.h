#pragma once
// The wait window: a small window without caption buttons that shows what the
// program is doing, and in progress mode a bar with an animated gradient strip.
// When the work behind it can be stopped, a strip at the bottom holds the
// "Mégse" button (Esc presses it too).
#include <QFrame>
#include <QWidget>
#include <functional>

#include "common/dialogs.h"
#include "common/qt/gradient_separator.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace varno {

class T_frmWaitWin : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 472;
  static constexpr int kMessageModeHeight = 100;   // outer height without the bar
  static constexpr int kProgressModeHeight = 130;  // outer height with the bar
  static constexpr int kStripHeight = 3;
  static constexpr int kProgressPanelHeight = 28;
  static constexpr int kTimerInterval = 500;
  // The strip of the "Mégse" button: a 23-pixel button with 5 pixels above and
  // below it. The window is that much higher while the strip is shown.
  static constexpr int kButtonPanelHeight = 33;

  // With an owner the window stays above it (a transient window of the owner);
  // without one it is a free top-level window.
  explicit T_frmWaitWin(QWidget* owner = nullptr);

  // Shows the state: caption, message, mode and bar. Shows the window the first
  // time, and repaints it at once.
  void ShowState(const WaitState& state);

  // Shows the "Mégse" strip; the button (or Esc) calls `cancel` once and is then
  // disabled until the next SetCancel. An empty function hides the strip.
  void SetCancel(std::function<void()> cancel);
  bool CanCancel() const { return static_cast<bool>(cancel_); }

  // The height the window should have including the window manager's frame.
  int OuterHeight() const { return outerHeight_; }
  int TickCount() const { return tick_; }

  // The parts of the window, from top to bottom.
  QFrame* pFields1;         // message panel
  QLabel* lUzenet;          // the message, centred and word-wrapped
  QWidget* pSpace1;         // 3-pixel strip with the gradient separator
  GradientSeparator* sepGradient;
  QFrame* pFields2;         // progress panel
  QProgressBar* ProgressBar1;
  QFrame* pButtons;         // the strip of the "Mégse" button
  QPushButton* btnMegse;
  QTimer* Timer1;

 public slots:
  // One animation tick: moves the separator's highlight (centre, left, right,
  // left, centre, right, then again).
  void Timer1Timer();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Relayout();
  void FitOuterHeight();
  void btnMegseClick();

  int outerHeight_ = kMessageModeHeight;
  int tick_ = 0;
  std::function<void()> cancel_;
};

}  // namespace varno
