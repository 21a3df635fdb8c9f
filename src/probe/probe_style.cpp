/*
 * Gives buttons their style icons and filters the whole application's events, so that a window's
 * handler gets a key before the focused widget does.
 */
#include "probe/probe_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace varno::checker {

void SetStandardIcon(QAbstractButton* button, QStyle::StandardPixmap icon) {
  button->setIcon(button->style()->standardIcon(icon));
}

KeyPreview::KeyPreview(QWidget* window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler)) {
  qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview() {
  // The application object may already be gone, and its filters with it.
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* target = static_cast<QWidget*>(watched);
  // Keys typed in another window, a child dialog included, go on untouched.
  if (target->window() != window_) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  return handler_(target, key->key(), key->modifiers());
}

}  // namespace varno::checker
