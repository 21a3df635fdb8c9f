#pragma once
// A spreadsheet program for tests: logs every automation call and can be told to
// fail in the ways a real one does.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "export/excel_automation.h"
#include "common/safe_file.h"

namespace varno::test {

// A spreadsheet program that logs every call and can be told to fail.
struct FakeExcel : SpreadsheetApplication {
  std::string version;
  std::vector<std::string>* log;
  std::vector<std::string> workbooks;  // file names
  int active = -1;
  bool visible = false;
  bool dead = false;          // closed by the user: every call fails
  bool refuseOpen = false;    // Open fails without opening
  bool openThenFail = false;  // Open opens the workbook, then reports a failure
  bool refuseActivate = false;
  std::function<void()> onOpen;

  void Call(const std::string& what) {
    log->push_back(what);
    if (dead) throw SpreadsheetError("RPC server unavailable");
  }
  int WorkbooksCount() override {
    Call("Count");
    return static_cast<int>(workbooks.size());
  }
  std::string Version() override {
    Call("Version");
    return version;
  }
  void WorkbooksOpen(const std::string& fileName, int updateLinks, bool readOnly) override {
    Call("Open " + Cp1250ToUtf8(fileName) + " " + std::to_string(updateLinks) + " " + (readOnly ? "true" : "false"));
    if (onOpen) onOpen();
    if (refuseOpen) throw SpreadsheetError("cannot open");
    workbooks.push_back(ExtractFileName(fileName));
    active = static_cast<int>(workbooks.size()) - 1;
    if (openThenFail) throw SpreadsheetError("opened with errors");
  }
  void WorkbookActivate(const std::string& name) override {
    Call("Activate " + Cp1250ToUtf8(name));
    if (refuseActivate) throw SpreadsheetError("cannot activate");
    for (size_t i = 0; i < workbooks.size(); ++i) {
      if (workbooks[i] == name) {
        active = static_cast<int>(i);
        return;
      }
    }
    throw SpreadsheetError("subscript out of range");
  }
  void ActiveWorkbookClose() override {
    Call("Close");
    workbooks.erase(workbooks.begin() + active);
    active = -1;
  }
  void SetVisible(bool v) override {
    Call(std::string("Visible ") + (v ? "true" : "false"));
    visible = v;
  }
  void SetDisplayAlerts(bool v) override { Call(std::string("DisplayAlerts ") + (v ? "true" : "false")); }
  void Quit() override {
    Call("Quit");
    dead = true;
  }
};

struct FakeLauncher : SpreadsheetLauncher {
  bool installed = true;
  std::string version = "14.0";
  std::vector<std::string> log;
  std::shared_ptr<FakeExcel> running;  // the active object Excel registers
  int created = 0;
  std::function<void(FakeExcel&)> setup;

  std::shared_ptr<SpreadsheetApplication> GetActiveObject(const std::string& className) override {
    log.push_back("GetActiveObject " + className);
    if (!running || running->dead) throw SpreadsheetError("operation unavailable");
    return running;
  }
  std::shared_ptr<SpreadsheetApplication> CreateObject(const std::string& className) override {
    log.push_back("CreateObject " + className);
    if (!installed) throw SpreadsheetError("invalid class string");
    running = std::make_shared<FakeExcel>();
    running->version = version;
    running->log = &log;
    if (setup) setup(*running);
    ++created;
    return running;
  }
};

}  // namespace varno::test
