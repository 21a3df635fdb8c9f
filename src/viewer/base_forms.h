#pragma once
// T_frm1 and T_frm1max1, the two window styles every varnoview window is derived from.
//
// T_frm1: single border, not sizeable, system menu and minimise button, centred
// on the screen, "MS Sans Serif" 8 point bold (mapped to a metric-alike sans on
// Linux), keyboard preview: key presses reach FormKeyPreview before the focused
// control.
// T_frm1max1: the same, but sizeable with a maximise button, 800 x 600 by default
// and at least, with a status bar at the bottom.
#include <QDialog>
#include <memory>

class QAbstractButton;
class QKeyEvent;
class QStatusBar;

namespace Ui {
class T_frm1max1;
}

namespace varno::viewer {

// The program's window font ("MS Sans Serif" 8 point bold or its stand-in).
QFont WindowFont(bool bold = true);
// Registers the font substitutions once (called by the windows and by main()).
void InstallFontSubstitutions();

class T_frm1 : public QDialog {
  Q_OBJECT
 public:
  explicit T_frm1(QWidget* parent = nullptr);

  // The button that Esc presses (the window's "&Bezár").
  void SetCancelButton(QAbstractButton* button) { cancelButton_ = button; }

 protected:
  // Keyboard preview: called for every key press inside the window before the
  // focused control sees it; return true to swallow the key.
  virtual bool FormKeyPreview(QKeyEvent* event);
  // Style flags of this window; the sizeable style overrides.
  virtual void ApplyWindowFlags();

  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

  bool sizeable_ = false;

 private:
  QAbstractButton* cancelButton_ = nullptr;
  bool centred_ = false;
};

class T_frm1max1 : public T_frm1 {
  Q_OBJECT
 public:
  explicit T_frm1max1(QWidget* parent = nullptr);
  ~T_frm1max1() override;

  // The window's own controls go here, above the status bar.
  QWidget* ClientArea() const;
  QStatusBar* StatusBar() const;
  // Default and minimum size of the whole window.
  void SetDefaultSize(int width, int height);

 protected:
  void ApplyWindowFlags() override;

 private:
  std::unique_ptr<Ui::T_frm1max1> ui_;
};

}  // namespace varno::viewer
