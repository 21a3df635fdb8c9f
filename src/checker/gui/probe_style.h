#pragma once
// Looks shared by the checker's windows: the window font, the sky-blue path
// fields, and the key preview that lets a window see every key before its
// controls do.
#include <QColor>
#include <QFont>
#include <QObject>
#include <functional>

class QLineEdit;
class QWidget;

namespace varno::checker {

// Bold 8-point "MS Sans Serif", with metric-compatible substitutes on Linux.
QFont ProbeWindowFont();

// Background of the path fields.
inline QColor SkyBlue() { return QColor(0xA6, 0xCA, 0xF0); }
void MakeSkyBlue(QLineEdit* edit);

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

namespace varno::checker {
// Moves a top-level window to the centre of its screen.
void CentreOnScreen(QWidget* window);
}  // namespace varno::checker
