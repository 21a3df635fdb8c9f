#include "probe/application.h"

#include <QApplication>
#include <QIcon>

#include "qt/qt_translations.h"

static void InitProbeResources() { Q_INIT_RESOURCE(varnoprobe); }

namespace varno::checker {

void SetUpProbeApplication(QApplication& app) {
  InitProbeResources();
  InstallQtHungarianTexts(app);
  QGuiApplication::setDesktopFileName(QStringLiteral("varnoprobe"));
  // The application title "Varno XML fájl ellenőrző" is what launchers and task
  // bars show (the desktop file's Name) and begins the main window's caption. It
  // is not set as Qt's display name: on Linux desktops Qt appends that to every
  // window's title, and the windows' captions are fixed texts.
  QApplication::setApplicationName(QStringLiteral("varnoprobe"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/varnoprobe/varnoprobe.svg")));
}

}  // namespace varno::checker
