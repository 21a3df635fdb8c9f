#pragma once
// The horizontal gradient line of the windows: between the panels of the viewer's
// windows, and animated in the wait window's progress mode.
#include <QColor>
#include <QPalette>
#include <QWidget>

namespace varno {

// A horizontal gradient line whose bright part sits left, in the centre or right.
// The ends take the palette's Dark colour and the bright part its Highlight colour
// made lighter, unless setColours chose others.
class GradientSeparator : public QWidget {
  Q_OBJECT
 public:
  enum class Highlight { Left, Centre, Right };
  explicit GradientSeparator(QWidget* parent = nullptr);
  void setHighlight(Highlight highlight);
  Highlight highlight() const { return highlight_; }
  // The ends in the palette's `edge` colour, the bright part in `light`.
  void setColours(QPalette::ColorRole edge, QColor light);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Highlight highlight_ = Highlight::Centre;
  QPalette::ColorRole edge_ = QPalette::Dark;
  QColor light_;  // invalid: the palette's highlight, lighter
};

}  // namespace varno
