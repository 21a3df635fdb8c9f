#pragma once
// The default launcher: workbooks are handed to the desktop, which opens them in
// the spreadsheet program the user has chosen for them.
//
// The desktop offers no automation interface, so the application object here
// keeps track of what it was asked to do:
// - creating an instance needs the opener program (normally `xdg-open`) on PATH;
//   without it the program counts as not installed;
// - Workbooks.Open starts the opener with the full path as its one argument,
//   without a shell, in its own session, and fails when the opener reports a
//   failure (a non-zero exit within a few seconds);
// - the workbooks are those opened through this object; Activate finds one by its
//   file name, Close forgets it (the desktop program's window is the user's);
// - Visible and DisplayAlerts have nothing to change; Quit ends the object;
// - the running instance is the last one created, until it quits;
// - Version is "0.0": desktop programs have no common way to tell their version,
//   and the value only matters for Excel 2010 and 2013, whose registry setting
//   has no meaning here.
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/clock.h"
#include "export/excel_automation.h"

namespace varno {

constexpr char kDesktopSpreadsheetVersion[] = "0.0";

class DesktopSpreadsheet;
struct DesktopOpeners;

class DesktopLauncher : public SpreadsheetLauncher {
 public:
  // `opener`: the program that opens a file with the desktop's chosen program;
  // a name is looked up on PATH. `whileWaiting`, when given, is called every few
  // milliseconds while Workbooks.Open waits for the opener (a window lets its
  // events through there); it must not throw. The wait is measured on `clock`.
  explicit DesktopLauncher(std::string opener = "xdg-open", int waitMilliseconds = 5000,
                             std::function<void()> whileWaiting = {}, SteadyClock clock = SteadyNow);
  ~DesktopLauncher() override;

  std::shared_ptr<SpreadsheetApplication> GetActiveObject(const std::string& className) override;
  std::shared_ptr<SpreadsheetApplication> CreateObject(const std::string& className) override;

 private:
  std::string opener_;
  int waitMilliseconds_;
  // The openers still running, shared with the application objects (which may
  // outlive the launcher), and the waiting hook.
  std::shared_ptr<DesktopOpeners> openers_;
  std::shared_ptr<DesktopSpreadsheet> running_;
};

// The full path of a program: `name` itself when it holds a slash, else the first
// executable of that name on PATH; empty when there is none.
std::string FindProgram(const std::string& name);

}  // namespace varno
