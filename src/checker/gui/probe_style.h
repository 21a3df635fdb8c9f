#pragma once
// Looks shared by the checker's windows: the window font, the sky-blue path
// fields, the push buttons, and the key preview that lets a window see every key
// before its controls do.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QStyle>
#include <functional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace varno::checker {

// A caption of the windows, from its UTF-8 source text.
inline QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Bold 8-point "MS Sans Serif", with metric-compatible substitutes on Linux.
QFont ProbeWindowFont();

// Background of the path fields.
inline QColor SkyBlue() { return QColor(0xA6, 0xCA, 0xF0); }
void MakeSkyBlue(QLineEdit* edit);

// A path field: the caption (the buddy of the edit, so its "&" works), below it
// the sky-blue edit with a folder button at its right that takes no focus. The
// widgets belong to `window` and go to the end of `layout`.
struct PathField {
  QLabel* label;
  QLineEdit* edit;
  QToolButton* button;
};
PathField AddPathField(QWidget* window, QBoxLayout* layout, const QString& caption, const char* editName,
                       const char* buttonName);

// A push button of the windows: with the style's `icon`, never pressed by Enter
// as the default button, at least `minWidth` x 27 pixels.
QPushButton* ProbeButton(QWidget* window, const QString& text, const char* name, QStyle::StandardPixmap icon,
                         int minWidth);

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

// Moves a top-level window to the centre of its screen.
void CentreOnScreen(QWidget* window);

}  // namespace varno::checker
