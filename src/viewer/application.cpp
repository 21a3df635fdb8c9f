#include "viewer/application.h"

#include <QIcon>

#include "common/qt/qt_ui.h"
#include "export/mem_to_xls.h"
#include "viewer/base_forms.h"
#include "viewer/main_window.h"
#include "viewer/memtoxls_module.h"

namespace varno::viewer {

ViewerApplication::ViewerApplication(QApplication& app) : app_(app) {
  QApplication::setApplicationName(QStringLiteral("varnoview"));
  QApplication::setOrganizationName(QStringLiteral("Varno"));
  QGuiApplication::setDesktopFileName(QStringLiteral("varnoview"));
  InstallFontSubstitutions();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/varnoview/varnoview.svg")));
  ui_ = std::make_unique<QtUserInterface>();
}

ViewerApplication::~ViewerApplication() {
  mainWindow_.reset();
  FreeMemToXLS();
  exporter_.reset();
  ui_.reset();
}

TXML_frmLoading& ViewerApplication::CreateMainWindow() {
  // The main window (with the ledger data modules) first, then the export data
  // module; the window reaches it through DM_MemToXLS.
  exporter_ = std::make_unique<MemToXlsExportModule>();
  mainWindow_ = std::make_unique<TXML_frmLoading>(exporter_.get());
  CreateMemToXLS();
  return *mainWindow_;
}

int ViewerApplication::Run() {
  if (!mainWindow_) CreateMainWindow();
  mainWindow_->show();
  return app_.exec();
}

}  // namespace varno::viewer
