#pragma once
// Small widgets the varnoview windows share: the white panel with a flat rounded
// border, the 3-pixel gradient strip between panels, captions and check-box
// group boxes.
#include <QFrame>
#include <QGroupBox>
#include <QLabel>

#include "qt/gradient_separator.h"

namespace varno::viewer {

// White panel with a flat, rounded, one-pixel border.
class RoundPanel : public QFrame {
  Q_OBJECT
 public:
  explicit RoundPanel(QWidget* parent = nullptr, bool white = true);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool white_;
};

// The strip between two panels: a gradient separator as wide as its layout
// allows, bright blue in the middle, the window's colour at the ends.
class PanelStrip : public GradientSeparator {
  Q_OBJECT
 public:
  explicit PanelStrip(QWidget* parent = nullptr);
};

// A caption whose accelerator only moves the focus to its buddy (a QLabel whose
// buddy is a button would click it).
class FocusLabel : public QLabel {
  Q_OBJECT
 public:
  explicit FocusLabel(QWidget* parent = nullptr);

 protected:
  bool event(QEvent* e) override;
};

// A group box whose caption is a check box (its first child check box) laid
// over the frame's title.
class CheckGroupBox : public QGroupBox {
  Q_OBJECT
 public:
  explicit CheckGroupBox(QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* e) override;
};

// Colours of the windows.
inline constexpr QRgb kNavy = 0x000080;
inline constexpr QRgb kGreen = 0x008000;
inline constexpr QRgb kBlue = 0x0000FF;

void SetTextColour(QWidget* w, QRgb colour);

}  // namespace varno::viewer
