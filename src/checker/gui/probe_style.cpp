#include "checker/gui/probe_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QScreen>
#include <QSizeF>
#include <QWidget>
#include <algorithm>

namespace varno::checker {

void UseProbeFontSubstitutes() {
  static bool substituted = false;
  if (substituted) return;
  substituted = true;
  // Liberation Sans has the metrics of the common Windows sans faces; DejaVu
  // Sans is the last resort.
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"),
                                                               QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
}

void SetStandardIcon(QAbstractButton* button, QStyle::StandardPixmap icon) {
  button->setIcon(button->style()->standardIcon(icon));
}

KeyPreview::KeyPreview(QWidget* window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler)) {
  qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
  // Qt also sends key events to objects that are not widgets; skipping those keeps the cast below
  // valid.
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* target = static_cast<QWidget*>(watched);
  // The filter sits on the application, so keys typed in other windows, a modal dialog for
  // instance, arrive here too and must pass on untouched.
  if (target->window() != window_) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  return handler_(target, key->key(), key->modifiers());
}

void FitOnScreen(QWidget* window) {
  QScreen* screen = window->screen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  // The window manager's frame; until the window is first mapped it is not
  // known, and a title bar and borders are allowed for (in device pixels: the
  // window manager does not scale them with the program).
  QSize frame = window->frameGeometry().size() - window->size();
  if (frame.isEmpty()) frame = (QSizeF(16, 40) / window->devicePixelRatioF()).toSize();
  const QSize room = (area.size() - frame).expandedTo(QSize(1, 1));
  if (window->minimumWidth() > room.width() || window->minimumHeight() > room.height())
    window->setMinimumSize(window->minimumSize().boundedTo(room));
  const QSize size = window->size().boundedTo(room);
  if (size != window->size()) window->resize(size);
  QRect placed(QPoint(0, 0), size + frame);
  placed.moveCenter(area.center());
  placed.moveTopLeft(QPoint(std::max(placed.left(), area.left()), std::max(placed.top(), area.top())));
  window->move(placed.topLeft());
}

}  // namespace varno::checker
