/*
 * Blends two colours across the widget's full width at each paint event; the setters store their
 * values and request a repaint.
 */
#include "qt/gradient_separator.h"

#include <QLinearGradient>
#include <QPainter>

namespace varno {

GradientSeparator::GradientSeparator(QWidget* parent) : QWidget(parent) {}

void GradientSeparator::setHighlight(Highlight highlight) {
  if (highlight_ == highlight) return;
  highlight_ = highlight;
  update();
}

void GradientSeparator::setColours(QPalette::ColorRole edge, QColor light) {
  edge_ = edge;
  light_ = light;
  update();
}

void GradientSeparator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor base = palette().color(edge_);
  // Looked up at each paint, so with no valid light_ the bright part follows the current palette;
  // 150 means 1.5 times as bright.
  const QColor light = light_.isValid() ? light_ : palette().color(QPalette::Highlight).lighter(150);
  // Stops are fractions of the current width: at 200 pixels, 0.5 lies at x = 100.
  QLinearGradient g(0, 0, width(), 0);
  switch (highlight_) {
    case Highlight::Left:
      g.setColorAt(0, light);
      g.setColorAt(1, base);
      break;
    case Highlight::Centre:
      g.setColorAt(0, base);
      g.setColorAt(0.5, light);
      g.setColorAt(1, base);
      break;
    case Highlight::Right:
      g.setColorAt(0, base);
      g.setColorAt(1, light);
      break;
  }
  p.fillRect(rect(), g);
}

}  // namespace varno
