#pragma once
// Opening an exported workbook in the spreadsheet program, through a small
// automation interface that offers exactly the calls this needs.
//
// For Excel 2010 and 2013 (versions "14.0" and "15.0") the file block of Excel 2
// worksheets is lifted while the workbook opens, in the current user's registry
// value SOFTWARE\Microsoft\Office\<version>\Excel\Security\FileBlock\XL2Worksheets,
// and put back afterwards by the export driver.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/errors.h"

namespace varno {

// Any failure of a call on the spreadsheet program.
class AutomationError : public Error {
 public:
  using Error::Error;
};

// The application object of a spreadsheet program. Every call may throw
// AutomationError. Names and paths are Windows-1250.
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

// Obtains application objects by class name ("Excel.Application").
class Automation {
 public:
  virtual ~Automation() = default;
  // The running instance (the active object); AutomationError when there is none.
  virtual std::shared_ptr<SpreadsheetApplication> GetActiveObject(const std::string& className) = 0;
  // A new, not yet visible instance; AutomationError when it cannot be started.
  virtual std::shared_ptr<SpreadsheetApplication> CreateObject(const std::string& className) = 0;
};

// The automation used by the operations below (not owned); nullptr restores the
// default, which opens workbooks in the desktop's spreadsheet program.
void SetAutomation(Automation* automation);
Automation& CurrentAutomation();

// Values under HKEY_CURRENT_USER. Keys and names are Windows-1250.
class UserRegistry {
 public:
  virtual ~UserRegistry() = default;
  // Opens the key for reading and writing, creating it when it does not exist;
  // false when it can be neither opened nor created.
  virtual bool OpenKey(const std::string& key) = 0;
  // A 32-bit integer value; nullopt when it does not exist or is not an integer.
  virtual std::optional<uint32_t> ReadInteger(const std::string& key, const std::string& name) = 0;
  // False when the value could not be written.
  virtual bool WriteInteger(const std::string& key, const std::string& name, uint32_t value) = 0;
};

// The registry used by SetFileBlock (not owned); nullptr restores the default, the
// per-user settings file of UserRegistryFile (user_registry.h).
void SetUserRegistry(UserRegistry* registry);
UserRegistry& CurrentUserRegistry();

// Process-wide state, kept for the whole run.
extern std::shared_ptr<SpreadsheetApplication> ExcelApp;  // the application object obtained last
extern std::string ExcelVersion;                          // its Version
extern bool FileBlockChanged;                             // the file block was lifted

// True for the versions whose file block is handled: "14.0" and "15.0".
bool FileBlockVersion(const std::string& version);
// SOFTWARE\Microsoft\Office\<version>\Excel\Security\FileBlock
std::string FileBlockKey(const std::string& version);

// Obtains the application object (the running one when the held one still has a
// workbook open, else a new one), reads its version and lifts the file block.
// False, after the message "Cannot start Excel/Excel not installed ?", when no
// spreadsheet program can be started.
bool ConnectExcel();
// Connects and opens the workbook file; the wait window shows "Munkafüzet megnyitása".
bool OpenWorkbook(const std::string& path);
// Opens the workbook, activates it and shows the program; when the opening fails,
// closes what may have been opened.
bool ShowWorkbook(const std::string& path);
// Closes the workbook and quits the program when no workbook is left. Errors of
// the program end it silently.
void CloseWorkbook(const std::string& path);
// Quits the held program and puts the file block back.
void QuitExcel();
// Writes XL2Worksheets: 0 to lift the block, 2 to put it back. The result says
// whether the value has to be put back later (false when it already was 0).
bool SetFileBlock(const std::string& version, bool lift);

}  // namespace varno
