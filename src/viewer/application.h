#pragma once
// The program start of varnoview, shared by main() and the screenshot tool: the
// application's name, icon, desktop entry and fonts, the Qt dialogs, the
// spreadsheet session, the export data module and the main window.
#include <QApplication>
#include <memory>
#include <optional>
#include <string>

namespace varno {
class SpreadsheetSession;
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

  // Shows the main window and runs the message loop until it closes. A
  // `document` given to the program is verified once the window is up.
  int Run(const std::optional<std::string>& document = std::nullopt);

 private:
  QApplication& app_;
  std::unique_ptr<QtUserInterface> ui_;
  std::unique_ptr<SpreadsheetSession> excel_;  // kept for the whole run
  std::unique_ptr<ItemExportModule> exporter_;
  std::unique_ptr<TXML_frmLoading> mainWindow_;
};

}  // namespace varno::viewer
