/*
 * Builds the program's parts in the order they need each other: identity, fonts, dialogs and the
 * spreadsheet session in the constructor, then the exporter over that session, then the main
 * window over the exporter and the dialogs.
 */
#include "viewer/application.h"

#include <QIcon>

#include "export/excel_automation.h"
#include "qt/qt_translations.h"
#include "qt/qt_ui.h"
#include "viewer/base_forms.h"
#include "viewer/export_module.h"
#include "viewer/main_window.h"

namespace varno::viewer {

ViewerApplication::ViewerApplication(QApplication& app) : app_(app) {
  QApplication::setApplicationName(QStringLiteral("varnoview"));
  QApplication::setOrganizationName(QStringLiteral("Varno"));
  QGuiApplication::setDesktopFileName(QStringLiteral("varnoview"));
  InstallQtHungarianTexts(app);
  InstallFontSubstitutions();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/varnoview/varnoview.svg")));
  ui_ = std::make_unique<QtUserInterface>();
  excel_ = std::make_unique<SpreadsheetSession>();
}

// Reverse order of creation: the window was given a pointer to the exporter and a reference to the
// dialogs, so it goes before both.
ViewerApplication::~ViewerApplication() {
  mainWindow_.reset();
  exporter_.reset();
  excel_.reset();
  ui_.reset();
}

TXML_frmLoading& ViewerApplication::CreateMainWindow() {
  exporter_ = std::make_unique<ExportDataModule>(*excel_);
  mainWindow_ = std::make_unique<TXML_frmLoading>(exporter_.get(), *ui_);
  return *mainWindow_;
}

int ViewerApplication::Run(const std::optional<std::string>& document) {
  // A window the caller already made is kept.
  if (!mainWindow_) CreateMainWindow();
  if (document) mainWindow_->VerifyAtStart(*document);
  mainWindow_->show();
  return app_.exec();
}

}  // namespace varno::viewer
