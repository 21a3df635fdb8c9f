#include "viewer/widgets.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace varno::viewer {

RoundPanel::RoundPanel(QWidget* parent, bool white) : QFrame(parent), white_(white) {
  setFrameShape(QFrame::NoFrame);
  setContentsMargins(1, 1, 1, 1);
}

void RoundPanel::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(r, 4, 4);
  p.fillPath(path, white_ ? QColor(Qt::white) : palette().color(QPalette::Window));
  p.setPen(QPen(QColor(0x8c, 0x8c, 0x8c), 1));
  p.drawPath(path);
}

GradientStrip::GradientStrip(QWidget* parent) : QWidget(parent) {
  setFixedHeight(3);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void GradientStrip::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter p(this);
  QLinearGradient g(0, 0, width(), 0);
  QColor base = palette().color(QPalette::Window);
  g.setColorAt(0.0, base);
  g.setColorAt(0.5, QColor(0x60, 0x80, 0xB0));
  g.setColorAt(1.0, base);
  p.fillRect(rect(), g);
}

void SetTextColour(QWidget* w, QRgb colour) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, QColor(colour));
  pal.setColor(QPalette::Text, QColor(colour));
  pal.setColor(QPalette::ButtonText, QColor(colour));
  w->setPalette(pal);
}

void SetCaptionColour(QWidget* w, QRgb colour) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, QColor(colour));
  w->setPalette(pal);
}

QLabel* ValueLabel(QWidget* parent, QRgb colour) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  l->setTextInteractionFlags(Qt::NoTextInteraction);
  SetTextColour(l, colour);
  return l;
}

QLabel* CaptionLabel(const QString& text, QWidget* parent, QWidget* buddy) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  if (buddy) l->setBuddy(buddy);
  SetTextColour(l, 0x000000);
  return l;
}

}  // namespace varno::viewer
