#include "viewer/widgets.h"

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

GradientSeparator* GradientStrip(QWidget* parent) {
  auto* strip = new GradientSeparator(parent);
  strip->setColours(QPalette::Window, QColor(0x60, 0x80, 0xB0));
  strip->setFixedHeight(3);
  strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return strip;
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
