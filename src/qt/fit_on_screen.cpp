#include "qt/fit_on_screen.h"

#include <QScreen>
#include <QSizeF>
#include <QWidget>
#include <algorithm>

namespace varno {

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

}  // namespace varno
