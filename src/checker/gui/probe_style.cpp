#include "checker/gui/probe_style.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QWidget>

namespace varno::checker {

QFont ProbeWindowFont() {
  static bool substituted = false;
  if (!substituted) {
    substituted = true;
    // Liberation Sans has the metrics of the common Windows sans faces; DejaVu
    // Sans is the last resort.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("DejaVu Sans")});
  }
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  font.setBold(true);
  return font;
}

void MakeSkyBlue(QLineEdit* edit) {
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, SkyBlue());
  palette.setColor(QPalette::Text, Qt::black);
  edit->setPalette(palette);
  edit->setAutoFillBackground(true);
}

PathField AddPathField(QWidget* window, QBoxLayout* layout, const QString& caption, const char* editName,
                       const char* buttonName) {
  PathField field;
  field.label = new QLabel(caption, window);
  field.edit = new QLineEdit(window);
  field.edit->setObjectName(QString::fromLatin1(editName));
  MakeSkyBlue(field.edit);
  field.label->setBuddy(field.edit);
  field.button = new QToolButton(window);
  field.button->setObjectName(QString::fromLatin1(buttonName));
  field.button->setIcon(window->style()->standardIcon(QStyle::SP_DirOpenIcon));
  field.button->setFocusPolicy(Qt::NoFocus);
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  row->addWidget(field.edit, 1);
  row->addWidget(field.button);
  layout->addWidget(field.label);
  layout->addLayout(row);
  return field;
}

QPushButton* ProbeButton(QWidget* window, const QString& text, const char* name, QStyle::StandardPixmap icon,
                         int minWidth) {
  auto* button = new QPushButton(text, window);
  button->setObjectName(QString::fromLatin1(name));
  button->setIcon(window->style()->standardIcon(icon));
  button->setAutoDefault(false);
  button->setMinimumSize(minWidth, 27);
  return button;
}

KeyPreview::KeyPreview(QWidget* window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler)) {
  qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* target = static_cast<QWidget*>(watched);
  if (target->window() != window_) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  return handler_(target, key->key(), key->modifiers());
}

void CentreOnScreen(QWidget* window) {
  QScreen* screen = window->screen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  QRect frame = window->frameGeometry();
  frame.moveCenter(area.center());
  window->move(frame.topLeft());
}

}  // namespace varno::checker
