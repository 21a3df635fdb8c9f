#include "viewer/base_forms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>

#include "qt/fit_on_screen.h"
#include "qt/window_font.h"
#include "ui_base_forms.h"

// The windows' pictures live in a resource file of this static library; its
// registration must be pulled in by hand.
static void InitViewerResources() { Q_INIT_RESOURCE(varnoview); }

namespace varno::viewer {

void InitViewerWindows() {
  static bool done = false;
  if (done) return;
  done = true;
  InitViewerResources();
  UseWindowFontSubstitutes();
}

QFont WindowFont(bool bold) {
  InitViewerWindows();
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  font.setBold(bold);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

// ---------------------------------------------------------------- T_frm1

T_frm1::T_frm1(QWidget* parent) : QDialog(parent) {
  setFont(WindowFont());
  setSizeGripEnabled(false);
  ApplyWindowFlags();
  qApp->installEventFilter(this);
}

void T_frm1::ApplyWindowFlags() {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
  setWindowFlags(flags);
}

bool T_frm1::FormKeyPreview(QKeyEvent* event) {
  (void)event;
  return false;
}

bool T_frm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    // The key is first delivered to the focused control: preview it once, there.
    QWidget* focus = QApplication::focusWidget();
    bool first = focus ? (w == focus) : (w == this);
    if (first && w->window() == this) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (FormKeyPreview(key)) return true;
      // Enter presses the button that has the focus (there is no default button).
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
        if (auto* button = qobject_cast<QPushButton*>(w); button && button->isEnabled()) {
          button->click();
          return true;
        }
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void T_frm1::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Esc presses the window's close button (if any); it never closes the
    // window behind the button's back.
    if (cancelButton_ && cancelButton_->isEnabled()) cancelButton_->click();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // No default button: Enter acts only where a control handles it itself.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void T_frm1::showEvent(QShowEvent* event) {
  // Buttons are pressed by click, space or their accelerator, never by Enter as
  // an implicit default button.
  for (QPushButton* b : findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  if (!centred_) {
    // Centred, and smaller when the screen (at the program's scale factor) has
    // no room for the whole window and its title bar.
    centred_ = true;
    FitOnScreen(this);
  }
  QDialog::showEvent(event);
}

// ---------------------------------------------------------------- T_frm1max1

T_frm1max1::T_frm1max1(QWidget* parent) : T_frm1(parent), ui_(std::make_unique<Ui::T_frm1max1>()) {
  sizeable_ = true;
  ApplyWindowFlags();
  ui_->setupUi(this);
}

T_frm1max1::~T_frm1max1() = default;

QWidget* T_frm1max1::ClientArea() const { return ui_->clientArea; }

QStatusBar* T_frm1max1::StatusBar() const { return ui_->statusBar; }

void T_frm1max1::ApplyWindowFlags() {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
}

void T_frm1max1::SetDefaultSize(int width, int height) {
  setMinimumSize(width, height);
  resize(width, height);
}

}  // namespace varno::viewer
