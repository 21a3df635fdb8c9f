#pragma once
// T_frmWaitWin, the wait window: a small window without caption buttons that shows what the
// program is doing, and in progress mode a bar with an animated gradient strip.
// When the work behind it can be stopped, a strip at the bottom holds the
// "Mégse" button (Esc presses it too).
#include <QWidget>
#include <functional>
#include <memory>

#include "common/dialogs.h"

class QTimer;

namespace Ui {
class T_frmWaitWin;
}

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
  ~T_frmWaitWin() override;

  // Shows the state: caption, message, mode and bar. Shows the window the first
  // time, and repaints it at once.
  void ShowState(const WaitState& state);

  // Shows the "Mégse" strip; the button (or Esc) calls `cancel` once and is then
  // disabled until the next SetCancel. An empty function hides the strip.
  void SetCancel(std::function<void()> cancel);

  // The height the window should have including the window manager's frame.
  int OuterHeight() const { return outerHeight_; }
  int TickCount() const { return tick_; }

 public slots:
  // One animation tick: moves the separator's highlight (centre, left, right,
  // left, centre, right, then again).
  void Timer1Timer();

 protected:
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FitOuterHeight();
  bool CancelStripShown() const;
  void CancelClicked();

  // The parts of the window, from top to bottom: the message panel, the strip
  // with the gradient separator, the progress panel and the "Mégse" strip.
  std::unique_ptr<Ui::T_frmWaitWin> ui_;
  QTimer* Timer1;

  int outerHeight_ = kMessageModeHeight;
  int tick_ = 0;
  std::function<void()> cancel_;
};

}  // namespace varno
