#include "export/excel_automation.h"

#include "common/codepage.h"
#include "common/dialogs.h"
#include "export/desktop_spreadsheet.h"
#include "export/safe_file.h"
#include "export/user_registry.h"

namespace varno {

std::shared_ptr<SpreadsheetApplication> ExcelApp;
std::string ExcelVersion;
bool FileBlockChanged = false;

namespace {

const char kClassName[] = "Excel.Application";

Automation* g_automation = nullptr;
UserRegistry* g_registry = nullptr;

// The held application object; calling a method on an empty reference is an
// automation error like any other.
SpreadsheetApplication& App() {
  if (!ExcelApp) throw AutomationError("The application object is empty");
  return *ExcelApp;
}

}  // namespace

void SetAutomation(Automation* automation) { g_automation = automation; }

Automation& CurrentAutomation() {
  if (g_automation != nullptr) return *g_automation;
  static DesktopAutomation desktop;
  return desktop;
}

void SetUserRegistry(UserRegistry* registry) { g_registry = registry; }

UserRegistry& CurrentUserRegistry() {
  if (g_registry != nullptr) return *g_registry;
  static UserRegistryFile file;
  return file;
}

bool FileBlockVersion(const std::string& version) { return version == "14.0" || version == "15.0"; }

std::string FileBlockKey(const std::string& version) {
  return "SOFTWARE\\Microsoft\\Office\\" + version + "\\Excel\\Security\\FileBlock";
}

bool ConnectExcel() {
  Automation& automation = CurrentAutomation();
  bool connected = false;
  if (ExcelApp) {
    // The held program still has a workbook open: attach to the running one.
    try {
      if (ExcelApp->WorkbooksCount() >= 1) {
        ExcelApp = automation.GetActiveObject(kClassName);
        connected = true;
      }
    } catch (const AutomationError&) {
    }
  }
  if (!connected) {
    try {
      ExcelApp = automation.CreateObject(kClassName);
    } catch (const AutomationError&) {
      ShowError("Cannot start Excel/Excel not installed ?");
      return false;
    }
  }
  ExcelVersion = App().Version();
  if (FileBlockVersion(ExcelVersion)) FileBlockChanged = SetFileBlock(ExcelVersion, true);
  return true;
}

bool OpenWorkbook(const std::string& path) {
  WaitShow(W("Munkafüzet megnyitása"), "", 0, true);
  if (!ConnectExcel()) {
    ShowError(W("Nem sikerült létrehozni a munkafüzet objektumot."));
    WaitClose();
    return false;
  }
  bool result = false;
  try {
    if (!FileExists(path)) {
      ShowError(W("A megadott munkafüzet nem található az adott útvonalon.\r\n\r\nÚtvonal:\r\n") + path);
    } else {
      App().WorkbooksOpen(path, 3, false);
      result = true;
    }
  } catch (const AutomationError&) {
    result = false;
  }
  WaitClose();
  return result;
}

bool ShowWorkbook(const std::string& path) {
  bool ok = OpenWorkbook(path);
  if (ok) {
    try {
      App().WorkbookActivate(ExtractFileName(path));
      App().SetVisible(true);
    } catch (const AutomationError&) {
      ok = false;  // the program stays as it is
    }
  } else {
    CloseWorkbook(path);
  }
  return ok;
}

void CloseWorkbook(const std::string& path) {
  try {
    App().WorkbookActivate(ExtractFileName(path));
    App().ActiveWorkbookClose();
    if (App().WorkbooksCount() < 1) QuitExcel();
  } catch (const AutomationError&) {
  }
}

void QuitExcel() {
  if (ExcelApp) {
    ExcelApp->SetDisplayAlerts(false);
    ExcelApp->Quit();
    ExcelApp.reset();
  }
  if (FileBlockVersion(ExcelVersion) && FileBlockChanged) SetFileBlock(ExcelVersion, false);
}

bool SetFileBlock(const std::string& version, bool lift) {
  const std::string key = FileBlockKey(version);
  const std::string message = W("A munkalap blokkolást nem sikerült feloldani.");
  UserRegistry& registry = CurrentUserRegistry();
  if (!registry.OpenKey(key)) {
    ShowError(message);
    return true;
  }
  const std::optional<uint32_t> old = registry.ReadInteger(key, "XL2Worksheets");
  const bool mustPutBack = !(old && *old == 0);
  // A value that cannot be written is reported like a key that cannot be opened:
  // the user learns that the block is not as it should be.
  if (!registry.WriteInteger(key, "XL2Worksheets", lift ? 0 : 2)) ShowError(message);
  return mustPutBack;
}

}  // namespace varno
