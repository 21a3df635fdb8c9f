#pragma once
// What the checker's windows share beside their forms: the buttons' style
// icons, and the key preview that lets a window see every key before its
// controls do. FitOnScreen and the font substitutes come from the shared Qt
// pieces.
#include <QObject>
#include <QString>
#include <QStyle>
#include <functional>

#include "qt/fit_on_screen.h"
#include "qt/window_font.h"

class QAbstractButton;
class QWidget;

namespace varno::checker {

// A caption of the windows, from its UTF-8 source text.
inline QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Gives a button the style's own icon `icon`.
void SetStandardIcon(QAbstractButton* button, QStyle::StandardPixmap icon);

// Sends every key press meant for a widget of `window` to `handler` first; when
// the handler returns true the key goes no further. Owned by `window`.
class KeyPreview : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<bool(QWidget* target, int key, Qt::KeyboardModifiers modifiers)>;
  KeyPreview(QWidget* window, Handler handler);
  ~KeyPreview() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  Handler handler_;
};

}  // namespace varno::checker
