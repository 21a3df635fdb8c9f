#include "viewer/application.h"

#include <QIcon>

#include "common/qt/qt_ui.h"
#include "viewer/base_forms.h"
#include "viewer/export_module.h"
#include "viewer/main_window.h"

namespace varno::viewer {

namespace {

// Stands in for the export data module until the join and the workbook export
// are part of the program: the join reports failure, so the loaded tables can be
// browsed on the data page but nothing is exported.
class UnavailableExportModule : public ItemExportModule {
 public:
  bool JoinLedgerItems(const std::string&) override { return false; }
  bool ExportLedgerItems(const std::string&, const std::string&, const std::string&, bool) override {
    return false;
  }
  MemTable* ItemDataSource(const std::string&) override { return nullptr; }
};

}  // namespace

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
  exporter_.reset();
  ui_.reset();
}

TXML_frmLoading& ViewerApplication::CreateMainWindow() {
  // The main window keeps a pointer to the export module, which is created right
  // after it (as the program does) and outlives it.
  exporter_ = std::make_unique<UnavailableExportModule>();
  mainWindow_ = std::make_unique<TXML_frmLoading>(exporter_.get());
  return *mainWindow_;
}

int ViewerApplication::Run() {
  if (!mainWindow_) CreateMainWindow();
  mainWindow_->show();
  return app_.exec();
}

}  // namespace varno::viewer
