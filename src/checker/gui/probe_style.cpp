#include "checker/gui/probe_style.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

namespace varno::checker {

QFont ProbeWindowFont() {
  static bool substituted = false;
  if (!substituted) {
    substituted = true;
    // Liberation Sans has the metrics of the common Windows sans faces; DejaVu
    // Sans is the last resort.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("DejaVu Sans")});
  }
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  font.setBold(true);
  return font;
}

void MakeSkyBlue(QLineEdit* edit) {
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, SkyBlue());
  palette.setColor(QPalette::Text, Qt::black);
  edit->setPalette(palette);
  edit->setAutoFillBackground(true);
}

KeyPreview::KeyPreview(QWidget* window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler)) {
  qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* target = static_cast<QWidget*>(watched);
  if (target->window() != window_) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  return handler_(target, key->key(), key->modifiers());
}

}  // namespace varno::checker

#include <QScreen>

namespace varno::checker {

void CentreOnScreen(QWidget* window) {
  QScreen* screen = window->screen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  QRect frame = window->frameGeometry();
  frame.moveCenter(area.center());
  window->move(frame.topLeft());
}

}  // namespace varno::checker
