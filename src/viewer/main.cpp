// varnoview: verify, load, browse, join and export Varno XML documents.
#include <QApplication>
#include <QIcon>

#include "viewer/base_forms.h"
#include "viewer/nevjegy.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("varnoview"));
  QApplication::setApplicationName(QStringLiteral("varnoview"));
  QApplication::setApplicationDisplayName(QStringLiteral("Varno XML megjelenítő és exportáló"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/varnoview/varnoview.svg")));
  varno::viewer::InstallFontSubstitutions();
  varno::viewer::TfrmNevjegy box;
  box.exec();
  return 0;
}
