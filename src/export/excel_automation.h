#pragma once
// Opening an exported workbook in the spreadsheet program, through a small
// interface to the program that offers exactly the calls this needs (the calls an
// automation of Excel makes; on the desktop a launcher stands behind them, see
// desktop_spreadsheet.h).
//
// For Excel 2010 and 2013 (versions "14.0" and "15.0") the file block of Excel 2
// worksheets is lifted while the workbook opens, in the current user's registry
// value SOFTWARE\Microsoft\Office\<version>\Excel\Security\FileBlock\XL2Worksheets,
// and put back afterwards by the export driver.
//
// What is kept between two exports (the application object, its version, whether
// the block was lifted) lives in a SpreadsheetSession that the front end owns for
// its whole run and passes to the export.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/errors.h"
#include "common/feedback.h"
#include "common/user_registry.h"

namespace varno {

// Any failure of a call on the spreadsheet program.
class SpreadsheetError : public Error {
 public:
  using Error::Error;
};

// The application object of a spreadsheet program. Every call may throw
// SpreadsheetError. Names are Windows-1250, paths the file system's bytes.
class SpreadsheetApplication {
 public:
  virtual ~SpreadsheetApplication() = default;
  virtual int WorkbooksCount() = 0;              // Workbooks.Count
  virtual std::string Version() = 0;             // Version, e.g. "14.0"
  // WorkBooks.Open(fileName, UpdateLinks, ReadOnly); `fileName` is a full path.
  virtual void WorkbooksOpen(const std::string& fileName, int updateLinks, bool readOnly) = 0;
  virtual void WorkbookActivate(const std::string& name) = 0;  // Workbooks(name).Activate
  virtual void ActiveWorkbookClose() = 0;        // ActiveWorkBook.Close
  virtual void SetVisible(bool visible) = 0;     // Visible := visible
  virtual void SetDisplayAlerts(bool display) = 0;  // DisplayAlerts := display
  virtual void Quit() = 0;                       // Quit
};

// Starts or finds the spreadsheet program: obtains application objects by class
// name ("Excel.Application").
class SpreadsheetLauncher {
 public:
  virtual ~SpreadsheetLauncher() = default;
  // The running instance (the active object); SpreadsheetError when there is none.
  virtual std::shared_ptr<SpreadsheetApplication> GetActiveObject(const std::string& className) = 0;
  // A new, not yet visible instance; SpreadsheetError when it cannot be started.
  virtual std::shared_ptr<SpreadsheetApplication> CreateObject(const std::string& className) = 0;
};

// The spreadsheet program as one front end uses it, from export to export: the
// launcher and the registry it goes through, and what it keeps for the whole run.
// Used by one thread at a time.
class SpreadsheetSession {
 public:
  // `launcher` and `registry` are not owned and must outlive the session; null
  // selects the defaults: the desktop's spreadsheet program (DesktopLauncher) and
  // the per-user settings file (UserRegistryFile), created when first needed.
  explicit SpreadsheetSession(SpreadsheetLauncher* launcher = nullptr, UserRegistry* registry = nullptr);
  ~SpreadsheetSession();
  SpreadsheetSession(const SpreadsheetSession&) = delete;
  SpreadsheetSession& operator=(const SpreadsheetSession&) = delete;

  SpreadsheetLauncher& CurrentLauncher();
  UserRegistry& CurrentUserRegistry();

  std::shared_ptr<SpreadsheetApplication> ExcelApp;  // the application object obtained last
  std::string ExcelVersion;                          // its Version
  bool FileBlockChanged = false;                     // the file block was lifted

 private:
  friend bool OpenWorkbook(SpreadsheetSession&, const std::string&, Feedback&);
  SpreadsheetLauncher* launcher_;
  UserRegistry* registry_;
  std::unique_ptr<SpreadsheetLauncher> ownLauncher_;
  std::unique_ptr<UserRegistry> ownRegistry_;
  // The feedback of the opening under way: the default launcher lets events
  // through while it waits for the desktop's opener.
  Feedback* opening_ = nullptr;
};

// True for the versions whose file block is handled: "14.0" and "15.0".
bool FileBlockVersion(const std::string& version);
// SOFTWARE\Microsoft\Office\<version>\Excel\Security\FileBlock
std::string FileBlockKey(const std::string& version);

// Obtains the application object (the running one when the held one still has a
// workbook open, else a new one), reads its version and lifts the file block.
// False, after the message "Cannot start Excel/Excel not installed ?", when no
// spreadsheet program can be started.
bool ConnectExcel(SpreadsheetSession& session, Feedback& feedback);
// The message when the program refuses to open a written workbook: the path and
// the program's reason (Windows-1250).
std::string OpenFailedText(const std::string& path, const std::string& reason);
// Connects and opens the workbook file; the wait window shows "Munkafüzet megnyitása".
// When the program refuses the file, says so with OpenFailedText (the workbook
// stays written) and returns false.
bool OpenWorkbook(SpreadsheetSession& session, const std::string& path, Feedback& feedback);
// Opens the workbook, activates it and shows the program; when the opening fails,
// closes what may have been opened.
bool ShowWorkbook(SpreadsheetSession& session, const std::string& path, Feedback& feedback);
// Closes the workbook and quits the program when no workbook is left. Errors of
// the program end it silently.
void CloseWorkbook(SpreadsheetSession& session, const std::string& path, Feedback& feedback);
// Quits the held program and puts the file block back.
void QuitExcel(SpreadsheetSession& session, Feedback& feedback);
// Writes XL2Worksheets: 0 to lift the block, 2 to put it back. The result says
// whether the value has to be put back later (false when it already was 0).
bool SetFileBlock(SpreadsheetSession& session, const std::string& version, bool lift, Feedback& feedback);

}  // namespace varno
