/*
 * Checks how a finished workbook is shown in Excel, using a fake Excel that logs the automation
 * calls made to it. ExcelStep() runs the sequence under test: ShowWorkbook() fills the session
 * with the application object, the version and FileBlockChanged, and SetFileBlock() then puts the
 * registry value back from what the session holds, so the order of the two matters. The tests
 * compare that log, the messages caught by the recording user interface and the XL2Worksheets
 * value before, during and after the opening. The registry is a file in the test's temporary
 * folder, found through XDG_CONFIG_HOME.
 */
#include "export/excel_automation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "common/codepage.h"
#include "common/feedback.h"
#include "testsupport/recording_ui.h"
#include "common/safe_file.h"
#include "common/user_registry.h"
#include "export_test_support.h"
#include "fake_excel.h"

using namespace varno;
using namespace varno::test;

namespace {

// Each test gets its own folder, registry file and session. The environment variable is
// process-wide, so SetUp() sets it anew, also after a test that pointed it elsewhere.
class ExcelAutomationTest : public testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    // The blank in the name is carried through: Open gets the full path, Activate the bare file
    // name.
    book = dir / "Fkt export.xlsx";
    WriteAll(book, "workbook");
  }

  std::string RegistryFile() const { return dir / "varno/registry.ini"; }
  // XL2Worksheets of a version, as the registry file holds it.
  std::optional<uint32_t> Block(const std::string& version) {
    // nullopt means that the value is absent, which the tests tell apart from a stored 0.
    return UserRegistryFile().ReadInteger(FileBlockKey(version), "XL2Worksheets");
  }
  // The Excel step of an export, as the export driver runs it.
  bool ExcelStep(const std::string& path) {
    // Must come first: it sets the version and the flag that the next condition reads. Its result
    // is kept, so putting the block back cannot change what the step returns.
    const bool shown = ShowWorkbook(session, path, fb);
    if (FileBlockVersion(session.ExcelVersion) && session.FileBlockChanged)
      SetFileBlock(session, session.ExcelVersion, false, fb);
    return shown;
  }
  // Converts the recorded messages to UTF-8 to match the literals in the tests, and checks on the
  // way that each is an error captioned "Hiba". These checks are EXPECTs because gtest's ASSERTs
  // work only in functions returning void.
  std::vector<std::string> Errors() const {
    std::vector<std::string> texts;
    for (const auto& m : ui.messages) {
      EXPECT_EQ(m.kind, MessageKind::Error);
      EXPECT_EQ(Cp1250ToUtf8(m.caption), "Hiba");
      texts.push_back(Cp1250ToUtf8(m.text));
    }
    return texts;
  }

  TempDir dir;
  // Order matters here: fb takes ui and session takes excel, so the object taken is constructed
  // earlier and destroyed later than its user.
  RecordingUserInterface ui;
  Feedback fb{ui};
  FakeLauncher excel;
  // The registry: the per-user file under XDG_CONFIG_HOME.
  SpreadsheetSession session{&excel};
  std::string book;
};

TEST_F(ExcelAutomationTest, NoExcelInstalled) {
  excel.installed = false;
  EXPECT_FALSE(ExcelStep(book));
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Cannot start Excel/Excel not installed ?",
                                                "Nem sikerült létrehozni a munkafüzet objektumot."}));
  EXPECT_EQ(ui.WaitMessagesUtf8(), std::vector<std::string>{"Munkafüzet megnyitása"});
  EXPECT_FALSE(fb.WaitShown());
  EXPECT_FALSE(std::filesystem::exists(RegistryFile())) << "the registry is not touched";
  // No application was created, so no version was read, and the second half of ExcelStep() does
  // not run.
  EXPECT_EQ(session.ExcelVersion, "");
  EXPECT_FALSE(session.ExcelApp);
}

// XL2Worksheets as found, as seen during Open, and as left behind. An untouched registry is not
// the same as an absent value: version 16.0 with 1 before must keep its 1.
struct BlockCase {
  const char* version;
  std::optional<uint32_t> before;
  std::optional<uint32_t> whileOpening;  // nullopt: the registry is never touched
  std::optional<uint32_t> after;
};

class FileBlockSequence : public ExcelAutomationTest, public testing::WithParamInterface<BlockCase> {};

TEST_P(FileBlockSequence, AroundTheOpening) {
  const BlockCase& c = GetParam();
  excel.version = c.version;
  if (c.before) {
    ASSERT_TRUE(UserRegistryFile().WriteInteger(FileBlockKey(c.version), "XL2Worksheets", *c.before));
  }
  // Taken after the starting value is written, so that for the untouched versions the file can be
  // compared byte for byte, or its absence confirmed.
  const bool existed = std::filesystem::exists(RegistryFile());
  const std::string contentBefore = existed ? ReadAll(RegistryFile()) : "";
  std::optional<uint32_t> seen;
  // Reads the value from inside the fake's Open; by the end of the step it has already been put
  // back.
  excel.setup = [&](FakeExcel& app) { app.onOpen = [&] { seen = Block(c.version); }; };

  EXPECT_TRUE(ExcelStep(book));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(session.ExcelVersion, c.version);
  EXPECT_TRUE(excel.running->visible);
  // The whole log is compared, so an extra call or a changed order fails too. Excel is made
  // visible last, once the workbook is active.
  EXPECT_EQ(excel.log, (std::vector<std::string>{"CreateObject Excel.Application", "Version",
                                                 "Open " + book + " 3 false", "Activate Fkt export.xlsx",
                                                 "Visible true"}));
  if (c.whileOpening) {
    EXPECT_EQ(seen, c.whileOpening);
    EXPECT_EQ(Block(c.version), c.after);
  } else {
    EXPECT_EQ(std::filesystem::exists(RegistryFile()), existed);
    if (existed) {
      EXPECT_EQ(ReadAll(RegistryFile()), contentBefore);
    }
  }
}

// A 1 comes back as 2: the block is restored, not the old number. A 0 found at the start leaves
// FileBlockChanged unset, so ExcelStep() does not write 2 over it.
INSTANTIATE_TEST_SUITE_P(
    Versions, FileBlockSequence,
    testing::Values(BlockCase{"14.0", std::nullopt, 0u, 2u},  // absent, 0 while opening, 2 after
                    BlockCase{"15.0", std::nullopt, 0u, 2u},
                    BlockCase{"15.0", 0u, 0u, 0u},             // 0 before: stays 0
                    BlockCase{"14.0", 1u, 0u, 2u},
                    BlockCase{"16.0", std::nullopt, std::nullopt, std::nullopt},  // never touched
                    BlockCase{"16.0", 1u, std::nullopt, std::nullopt},
                    BlockCase{"12.0", std::nullopt, std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<BlockCase>& info) {
      // Builds names such as v14_0_before_none. gtest does not accept a dot in a parameter name,
      // and the starting value keeps the cases of one version apart.
      std::string name = std::string("v") + info.param.version + "_before_" +
                         (info.param.before ? std::to_string(*info.param.before) : "none");
      for (char& ch : name) ch = ch == '.' ? '_' : ch;
      return name;
    });

TEST_F(ExcelAutomationTest, SecondExportOpensInTheRunningExcel) {
  ASSERT_TRUE(ExcelStep(book));
  const std::string second = dir / "masodik.xls";
  WriteAll(second, "x");
  excel.log.clear();
  ASSERT_TRUE(ExcelStep(second));
  EXPECT_EQ(excel.created, 1);
  // The held application is first asked for its workbook count. It has one, so the running Excel
  // is fetched instead of a new one being created.
  EXPECT_EQ(excel.log, (std::vector<std::string>{"Count", "GetActiveObject Excel.Application", "Version",
                                                 "Open " + second + " 3 false", "Activate masodik.xls",
                                                 "Visible true"}));
  EXPECT_EQ(excel.running->workbooks, (std::vector<std::string>{"Fkt export.xlsx", "masodik.xls"}));
}

TEST_F(ExcelAutomationTest, ANewExcelWhenTheHeldOneHasNoWorkbookOrNoLongerAnswers) {
  ASSERT_TRUE(ExcelStep(book));
  // With a count of 0 the next step creates another application, though the held one still
  // answers.
  excel.running->workbooks.clear();  // the user closed every workbook, Excel runs on
  ASSERT_TRUE(ExcelStep(book));
  EXPECT_EQ(excel.created, 2);
  excel.running->dead = true;  // the user closed Excel
  excel.log.clear();
  ASSERT_TRUE(ExcelStep(book));
  EXPECT_EQ(excel.created, 3);
  // A count that fails is taken to mean that Excel is gone: a new one is created and the user is
  // told nothing.
  EXPECT_EQ(excel.log.front(), "Count");
  EXPECT_EQ(excel.log[1], "CreateObject Excel.Application");
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ExcelAutomationTest, WorkbookRemovedBeforeOpening) {
  const std::string gone = dir / "eltunt.xlsx";
  EXPECT_FALSE(ExcelStep(gone));
  // The missing file is noticed before Open is called, which is why the log below has no Open
  // entry.
  EXPECT_EQ(Errors(), std::vector<std::string>{"A megadott munkafüzet nem található az adott útvonalon.\r\n\r\n"
                                               "Útvonal:\r\n" + gone});
  // The close that follows finds no such workbook and changes nothing.
  EXPECT_EQ(excel.log, (std::vector<std::string>{"CreateObject Excel.Application", "Version",
                                                 "Activate eltunt.xlsx"}));
  EXPECT_TRUE(session.ExcelApp);
  EXPECT_FALSE(fb.WaitShown());
  EXPECT_EQ(Block("14.0"), 2u) << "the driver puts the block back";
}

// Excel opened the workbook but reported an error: the user is told, with the
// path and the program's reason; the workbook is closed again and, with no
// workbook left, Excel quits and the block goes back (the driver then puts it
// back once more).
TEST_F(ExcelAutomationTest, FailedOpeningClosesTheWorkbookAndQuitsExcel) {
  excel.setup = [](FakeExcel& app) { app.openThenFail = true; };
  EXPECT_FALSE(ExcelStep(book));
  EXPECT_EQ(Errors(), (std::vector<std::string>{"A munkafüzet elkészült, de nem sikerült megnyitni.\r\n\r\n"
                                                "Útvonal:\r\n" + book + "\r\n\r\nOk: opened with errors"}));
  // Alerts are switched off before Quit, so that Excel does not stop to ask the user something
  // while it closes.
  EXPECT_EQ(excel.log, (std::vector<std::string>{"CreateObject Excel.Application", "Version",
                                                 "Open " + book + " 3 false", "Activate Fkt export.xlsx", "Close",
                                                 "Count", "DisplayAlerts false", "Quit"}));
  EXPECT_FALSE(session.ExcelApp);
  EXPECT_EQ(Block("14.0"), 2u);
  EXPECT_TRUE(session.FileBlockChanged) << "putting the block back does not reset the flag";
}

// A refused opening is told (the workbook is written); a refused activation of an
// opened workbook is not: the workbook is there for the user.
TEST_F(ExcelAutomationTest, RefusedOpeningIsToldAndRefusedActivationIsSilent) {
  excel.setup = [](FakeExcel& app) { app.refuseOpen = true; };
  EXPECT_FALSE(ExcelStep(book));
  EXPECT_EQ(excel.log.back(), "Activate Fkt export.xlsx") << "the close finds nothing to close";
  EXPECT_EQ(Errors(), (std::vector<std::string>{"A munkafüzet elkészült, de nem sikerült megnyitni.\r\n\r\n"
                                                "Útvonal:\r\n" + book + "\r\n\r\nOk: cannot open"}));
  ui.Clear();
  excel.setup = [](FakeExcel& app) { app.refuseActivate = true; };
  // Without a held application the second half starts as a first export would, with no count
  // asked.
  session.ExcelApp.reset();
  excel.log.clear();
  EXPECT_FALSE(ExcelStep(book));
  EXPECT_EQ(excel.log.back(), "Activate Fkt export.xlsx") << "Excel stays as it was: no close, not shown";
  EXPECT_FALSE(excel.running->visible);
  EXPECT_EQ(excel.running->workbooks.size(), 1u);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ExcelAutomationTest, KeyThatCannotBeCreated) {
  // An ordinary file takes the place of the configuration folder, so no folder can be made below
  // it.
  WriteAll(dir / "file", "");
  ::setenv("XDG_CONFIG_HOME", (dir / "file").c_str(), 1);  // the settings folder cannot exist
  // A block that cannot be lifted does not stop the opening.
  EXPECT_TRUE(ExcelStep(book));
  EXPECT_EQ(Errors(), (std::vector<std::string>{"A munkalap blokkolást nem sikerült feloldani.",
                                                "A munkalap blokkolást nem sikerült feloldani."}))
      << "once when lifting, once when putting back";
  // The flag is set although the write failed. That is what makes ExcelStep() try to put the value
  // back, and so the message comes twice.
  EXPECT_TRUE(session.FileBlockChanged);
}

TEST_F(ExcelAutomationTest, SetFileBlockResultAndValues) {
  const std::string key = FileBlockKey("14.0");
  EXPECT_EQ(key, "SOFTWARE\\Microsoft\\Office\\14.0\\Excel\\Security\\FileBlock");
  // The four results below follow one rule: true when the value found was not 0, whichever way the
  // call sets it. Absent gives true, 0 gives false twice, and 2 gives true.
  EXPECT_TRUE(SetFileBlock(session, "14.0", true, fb)) << "absent: must be put back";
  EXPECT_EQ(Block("14.0"), 0u);
  EXPECT_FALSE(SetFileBlock(session, "14.0", true, fb)) << "already 0: nothing to put back";
  EXPECT_FALSE(SetFileBlock(session, "14.0", false, fb));
  EXPECT_EQ(Block("14.0"), 2u);
  EXPECT_TRUE(SetFileBlock(session, "14.0", false, fb));
  EXPECT_EQ(Block("14.0"), 2u);
  EXPECT_EQ(Block("15.0"), std::nullopt) << "versions are separate keys";
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
