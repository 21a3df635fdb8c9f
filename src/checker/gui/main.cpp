// varnoprobe: checks a Varno XML document line by line and validates it
// against an XML Schema.
#include <QApplication>
#include <QIcon>

#include "checker/gui/frm_fo.h"
#include "common/qt/qt_ui.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("varnoprobe"));
  QApplication::setApplicationName(QStringLiteral("varnoprobe"));
  QApplication::setApplicationDisplayName(QString::fromUtf8("Varno XML fájl ellenőrző"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/varnoprobe/varnoprobe.svg")));
  varno::QtUserInterface ui;
  varno::checker::TfrmFo window;
  window.show();
  return app.exec();
}
