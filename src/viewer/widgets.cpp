/*
 * Small building blocks for the windows, independent of each other: two that paint or colour a
 * strip or panel, a label that passes its shortcut to its buddy, a group box that keeps a check
 * box at its title, and a function that recolours a widget's text.
 */
#include "viewer/widgets.h"

#include <QCheckBox>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <algorithm>

namespace varno::viewer {

RoundPanel::RoundPanel(QWidget* parent, bool white) : QFrame(parent), white_(white) {
  setFrameShape(QFrame::NoFrame);
  setContentsMargins(1, 1, 1, 1);
}

void RoundPanel::paintEvent(QPaintEvent* event) {
  (void)event;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Half a pixel inwards, the 1-pixel outline covers whole pixels and stays sharp: a width of 100
  // runs from 0.5 to 99.5.
  QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(r, 4, 4);
  p.fillPath(path, white_ ? QColor(Qt::white) : palette().color(QPalette::Window));
  p.setPen(QPen(QColor(0x8c, 0x8c, 0x8c), 1));
  p.drawPath(path);
}

FocusLabel::FocusLabel(QWidget* parent) : QLabel(parent) {}

bool FocusLabel::event(QEvent* e) {
  if (e->type() == QEvent::Shortcut && buddy()) {
    // A disabled or hidden buddy gets no focus, yet the shortcut still counts as handled.
    if (buddy()->isEnabled() && buddy()->isVisible()) buddy()->setFocus(Qt::ShortcutFocusReason);
    return true;
  }
  return QLabel::event(e);
}

CheckGroupBox::CheckGroupBox(QWidget* parent) : QGroupBox(parent) {}

void CheckGroupBox::resizeEvent(QResizeEvent* e) {
  QGroupBox::resizeEvent(e);
  // Only a direct child counts, so check boxes deeper inside the group's contents stay where they
  // are.
  auto* check = findChild<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly);
  if (!check) return;
  QStyleOptionGroupBox opt;
  initStyleOption(&opt);
  const QRect label = style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, this);
  const QSize hint = check->sizeHint();
  // Centred on the title's height but never above the box: a centre at 8 and a height of 20 would
  // give -2, so 0 is used.
  check->setGeometry(label.left() - 2, std::max(0, label.center().y() - hint.height() / 2), hint.width(),
                     hint.height());
  check->raise();
}

PanelStrip::PanelStrip(QWidget* parent) : GradientSeparator(parent) {
  setColours(QPalette::Window, QColor(0x60, 0x80, 0xB0));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SetTextColour(QWidget* w, QRgb colour) {
  QPalette pal = w->palette();
  // Different widgets draw with different roles: labels with WindowText, edit fields with Text,
  // buttons with ButtonText. Setting all three lets one call serve each of them.
  pal.setColor(QPalette::WindowText, QColor(colour));
  pal.setColor(QPalette::Text, QColor(colour));
  pal.setColor(QPalette::ButtonText, QColor(colour));
  w->setPalette(pal);
}

}  // namespace varno::viewer
