#pragma once
// Finding a window's control by its object name in the window tests.
#include <QObject>
#include <QtGlobal>

namespace varno::test {

// The child of `window` named `name`; a missing one ends the test program (the
// test itself is wrong then).
template <class T = QWidget>
T* Child(const QObject& window, const char* name) {
  T* child = window.findChild<T*>(QLatin1String(name));
  if (!child) qFatal("no %s named %s", T::staticMetaObject.className(), name);
  return child;
}

}  // namespace varno::test
