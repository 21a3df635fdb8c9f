/*
 * Gives the application a translator that it owns as parent, so the texts outlive the call.
 */
#include "qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace varno {

bool InstallQtHungarianTexts(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_hu"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(translator)) {
    // Otherwise the unused object would stay with app until app is destroyed.
    delete translator;
    return false;
  }
  return true;
}

}  // namespace varno
