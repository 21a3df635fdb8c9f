#include "export/excel_automation.h"

#include "common/codepage.h"
#include "export/desktop_spreadsheet.h"
#include "common/safe_file.h"
#include "common/user_registry.h"

namespace varno {

namespace {

const char kClassName[] = "Excel.Application";

// The held application object; calling a method on an empty reference is an
// automation error like any other.
SpreadsheetApplication& App(SpreadsheetSession& session) {
  if (!session.ExcelApp) throw SpreadsheetError("The application object is empty");
  return *session.ExcelApp;
}

}  // namespace

SpreadsheetSession::SpreadsheetSession(SpreadsheetLauncher* launcher, UserRegistry* registry)
    : launcher_(launcher), registry_(registry) {}

SpreadsheetSession::~SpreadsheetSession() {
  // The application object may hold on to the default launcher's hook.
  ExcelApp.reset();
}

SpreadsheetLauncher& SpreadsheetSession::CurrentLauncher() {
  if (launcher_ != nullptr) return *launcher_;
  if (!ownLauncher_) {
    ownLauncher_ = std::make_unique<DesktopLauncher>("xdg-open", 5000, [this] {
      if (opening_ != nullptr) opening_->LetEventsThrough();
    });
  }
  return *ownLauncher_;
}

UserRegistry& SpreadsheetSession::CurrentUserRegistry() {
  if (registry_ != nullptr) return *registry_;
  if (!ownRegistry_) ownRegistry_ = std::make_unique<UserRegistryFile>();
  return *ownRegistry_;
}

// An exact text match: the desktop object's "0.0" fails it, so the registry is left alone there.
bool FileBlockVersion(const std::string& version) { return version == "14.0" || version == "15.0"; }

std::string FileBlockKey(const std::string& version) {
  return "SOFTWARE\\Microsoft\\Office\\" + version + "\\Excel\\Security\\FileBlock";
}

std::string OpenFailedText(const std::string& path, const std::string& reason) {
  return W("A munkafüzet elkészült, de nem sikerült megnyitni.\r\n\r\nÚtvonal:\r\n") + ShownPath(path) +
         W("\r\n\r\nOk: ") + reason;
}

bool ConnectExcel(SpreadsheetSession& session, Feedback& feedback) {
  SpreadsheetLauncher& launcher = session.CurrentLauncher();
  auto& app = session.ExcelApp;
  bool connected = false;
  if (app) {
    // The held program still has a workbook open: attach to the running one.
    try {
      if (app->WorkbooksCount() >= 1) {
        app = launcher.GetActiveObject(kClassName);
        connected = true;
      }
    } catch (const SpreadsheetError&) {}
  }
  if (!connected) {
    try {
      app = launcher.CreateObject(kClassName);
    } catch (const SpreadsheetError&) {
      feedback.ShowError("Cannot start Excel/Excel not installed ?");
      return false;
    }
  }
  session.ExcelVersion = App(session).Version();
  if (FileBlockVersion(session.ExcelVersion))
    session.FileBlockChanged = SetFileBlock(session, session.ExcelVersion, true, feedback);
  return true;
}

bool OpenWorkbook(SpreadsheetSession& session, const std::string& path, Feedback& feedback) {
  feedback.WaitShow(W("Munkafüzet megnyitása"), "", 0, true);
  if (!ConnectExcel(session, feedback)) {
    feedback.ShowError(W("Nem sikerült létrehozni a munkafüzet objektumot."));
    feedback.WaitClose();
    return false;
  }
  bool result = false;
  try {
    if (!FileExists(path)) {
      feedback.ShowError(W("A megadott munkafüzet nem található az adott útvonalon.\r\n\r\nÚtvonal:\r\n") + ShownPath(path));
    } else {
      session.opening_ = &feedback;
      try {
        App(session).WorkbooksOpen(path, 3, false);
      } catch (const SpreadsheetError& e) {
        // The workbook is written; the user is told that it did not open, and why.
        session.opening_ = nullptr;
        feedback.WaitClose();
        feedback.ShowError(OpenFailedText(path, e.what()));
        throw;
      } catch (...) {
        session.opening_ = nullptr;
        throw;
      }
      session.opening_ = nullptr;
      result = true;
    }
  } catch (const SpreadsheetError&) {
    result = false;
  }
  feedback.WaitClose();
  return result;
}

bool ShowWorkbook(SpreadsheetSession& session, const std::string& path, Feedback& feedback) {
  bool ok = OpenWorkbook(session, path, feedback);
  if (ok) {
    try {
      App(session).WorkbookActivate(ExtractFileName(path));
      App(session).SetVisible(true);
    } catch (const SpreadsheetError&) {
      ok = false;  // the program stays as it is
    }
  } else {
    CloseWorkbook(session, path, feedback);
  }
  return ok;
}

void CloseWorkbook(SpreadsheetSession& session, const std::string& path, Feedback& feedback) {
  try {
    App(session).WorkbookActivate(ExtractFileName(path));
    App(session).ActiveWorkbookClose();
    if (App(session).WorkbooksCount() < 1) QuitExcel(session, feedback);
  } catch (const SpreadsheetError&) {}
}

void QuitExcel(SpreadsheetSession& session, Feedback& feedback) {
  if (session.ExcelApp) {
    session.ExcelApp->SetDisplayAlerts(false);
    session.ExcelApp->Quit();
    session.ExcelApp.reset();
  }
  if (FileBlockVersion(session.ExcelVersion) && session.FileBlockChanged)
    SetFileBlock(session, session.ExcelVersion, false, feedback);
}

bool SetFileBlock(SpreadsheetSession& session, const std::string& version, bool lift, Feedback& feedback) {
  const std::string key = FileBlockKey(version);
  const std::string message = W("A munkalap blokkolást nem sikerült feloldani.");
  UserRegistry& registry = session.CurrentUserRegistry();
  if (!registry.OpenKey(key)) {
    feedback.ShowError(message);
    return true;
  }
  const std::optional<uint32_t> old = registry.ReadInteger(key, "XL2Worksheets");
  const bool mustPutBack = !(old && *old == 0);
  // A value that cannot be written is reported like a key that cannot be opened:
  // the user learns that the block is not as it should be.
  if (!registry.WriteInteger(key, "XL2Worksheets", lift ? 0 : 2)) feedback.ShowError(message);
  return mustPutBack;
}

}  // namespace varno
