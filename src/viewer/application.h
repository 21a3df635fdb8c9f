#pragma once
// The program start of varnoview, shared by main() and the screenshot tool: the
// application's name, icon, desktop entry and fonts, the Qt dialogs, the
// spreadsheet session, the export data module and the main window.
#include <QApplication>
#include <memory>

namespace varno {
class ExcelSession;
class QtUserInterface;
}

namespace varno::viewer {

class ItemExportModule;
class TXML_frmLoading;

class ViewerApplication {
 public:
  // Sets the application's identity on `app` (the program name, the desktop
  // entry, the window icon, the fonts) and installs the Qt dialogs.
  explicit ViewerApplication(QApplication& app);
  ~ViewerApplication();

  // Creates the export data module and the main window, which holds the loaded
  // document.
  TXML_frmLoading& CreateMainWindow();
  TXML_frmLoading* MainWindow() const { return mainWindow_.get(); }
  QtUserInterface* UserInterface() const { return ui_.get(); }

  // Runs the message loop until the main window closes.
  int Run();

 private:
  QApplication& app_;
  std::unique_ptr<QtUserInterface> ui_;
  std::unique_ptr<ExcelSession> excel_;  // kept for the whole run
  std::unique_ptr<ItemExportModule> exporter_;
  std::unique_ptr<TXML_frmLoading> mainWindow_;
};

}  // namespace varno::viewer
