/*
 * Loads the program's resources, then sets its names and window icon. The resources come first
 * because the icon is read from them.
 */
#include "checker/gui/application.h"

#include <QApplication>
#include <QIcon>


// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void InitProbeResources() { Q_INIT_RESOURCE(varnoprobe); }

namespace varno::checker {

void SetUpProbeApplication(QApplication& app) {
  (void)app;
  InitProbeResources();
  QGuiApplication::setDesktopFileName(QStringLiteral("varnoprobe"));
  QApplication::setApplicationName(QStringLiteral("varnoprobe"));
  QApplication::setApplicationDisplayName(QString::fromUtf8("Varno XML fájl ellenőrző"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/varnoprobe/varnoprobe.svg")));
}

}  // namespace varno::checker
