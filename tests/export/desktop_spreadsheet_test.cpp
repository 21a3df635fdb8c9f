#include "export/desktop_spreadsheet.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "common/codepage.h"
#include "common/feedback.h"
#include "testsupport/recording_ui.h"
#include "export_test_support.h"

using namespace varno;
using namespace varno::test;

namespace {

class DesktopTest : public testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1); }
  // An opener that records its arguments, one per line, and exits with `code`.
  std::string Opener(int code, const std::string& extra = "") {
    const std::string script = dir / "opener";
    WriteAll(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + (dir / "args") + "'\n" +
                         extra + "exit " + std::to_string(code) + "\n");
    ::chmod(script.c_str(), 0755);
    return script;
  }
  // The clock of the opener's wait: it stands still unless a test moves it, so a
  // wait ends when the opener ends, however slow the machine.
  SteadyClock Clock() {
    return [this] { return now; };
  }
  TempDir dir;
  RecordingUserInterface ui;
  Feedback fb{ui};
  std::chrono::steady_clock::time_point now{};
};

// The path reaches the opener as one argument, character for character: no shell
// sees it.
TEST_F(DesktopTest, OpensTheWorkbookWithThePathAsOneArgument) {
  std::filesystem::create_directory(dir / "-a b");
  const std::string book = dir / "-a b/$(touch pwned); 'x' \"y\" `z` *.xlsx";
  WriteAll(book, "wb");
  DesktopLauncher desktop(Opener(0), 5000, {}, Clock());
  SpreadsheetSession session(&desktop);
  EXPECT_TRUE(ShowWorkbook(session, book, fb));
  EXPECT_EQ(ReadAll(dir / "args"), book + "\n");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(session.ExcelVersion, kDesktopSpreadsheetVersion);
  EXPECT_FALSE(std::filesystem::exists(dir / "varno/registry.ini"));
  // A second export goes to the same application object.
  const auto first = session.ExcelApp;
  EXPECT_TRUE(ShowWorkbook(session, book, fb));
  EXPECT_EQ(session.ExcelApp, first);
  EXPECT_EQ(session.ExcelApp->WorkbooksCount(), 2);
}

TEST_F(DesktopTest, NoOpenerMeansNoSpreadsheetProgram) {
  DesktopLauncher desktop(dir / "missing-opener");
  SpreadsheetSession session(&desktop);
  WriteAll(dir / "b.xls", "x");
  EXPECT_FALSE(ShowWorkbook(session, dir / "b.xls", fb));
  EXPECT_EQ(ui.TextsUtf8(), (std::vector<std::string>{"Cannot start Excel/Excel not installed ?",
                                                      "Nem sikerült létrehozni a munkafüzet objektumot."}));
}

// A failing opener: the workbook stays written, and the user is told that it did
// not open, with its path and the opener's last words (or its exit code).
TEST_F(DesktopTest, AFailingOpenerIsToldWithItsReason) {
  const struct {
    int code;
    std::string said;
    std::string reason;
  } cases[] = {
      {3, "printf \"xdg-open: no method available for opening '%s'\\n\\n\" \"$1\" >&2\n",
       ", kilépési kód: 3: xdg-open: no method available for opening '" + (dir / "ő.xls") + "'"},
      {4, "", ", kilépési kód: 4."},
  };
  WriteAll(dir / "ő.xls", "x");
  for (const auto& c : cases) {
    ui.Clear();
    DesktopLauncher desktop(Opener(c.code, c.said), 5000, {}, Clock());
    SpreadsheetSession session(&desktop);
    EXPECT_FALSE(ShowWorkbook(session, dir / "ő.xls", fb));
    EXPECT_EQ(ui.TextsUtf8(), (std::vector<std::string>{
                                  "A munkafüzet elkészült, de nem sikerült megnyitni.\r\n\r\nÚtvonal:\r\n" +
                                  (dir / "ő.xls") + "\r\n\r\nOk: a megnyitó program (" + (dir / "opener") +
                                  ") hibát jelzett" + c.reason}))
        << c.code;
    EXPECT_EQ(session.ExcelApp->WorkbooksCount(), 0);
    EXPECT_EQ(ReadAll(dir / "ő.xls"), "x");
  }
}

// An opener that stays (it waits for the program) is not waited for beyond the
// limit; the workbook counts as opened. This opener stays until the test lets it
// go (or its folder is gone), then fails: waiting for it would turn the result
// into a failure.
TEST_F(DesktopTest, AnOpenerThatStaysIsNotWaitedFor) {
  const std::string go = dir / "go";
  int waits = 0;
  DesktopLauncher desktop(
      Opener(4, "i=0; while [ ! -e '" + go + "' ] && [ -d '" + dir.path() + "' ] && [ $i -lt 6000 ]; do sleep 0.01; " +
                    "i=$((i+1)); done\n"),
      200,
      [&] {
        fb.LetEventsThrough();
        ++waits;
        now += std::chrono::milliseconds(50);
      },
      Clock());
  SpreadsheetSession session(&desktop);
  WriteAll(dir / "b.xls", "x");
  EXPECT_TRUE(ShowWorkbook(session, dir / "b.xls", fb));
  WriteAll(go, "");
  EXPECT_EQ(waits, 4) << "waited exactly the limit of 200 ms";
  EXPECT_GT(ui.eventPasses, 0) << "the windows repaint while waiting";
}

TEST(FindProgram, LooksOnlyInAbsolutePathEntries) {
  TempDir dir;
  const std::string prog = dir / "prog";
  WriteAll(prog, "#!/bin/sh\n");
  ::chmod(prog.c_str(), 0755);
  const char* old = std::getenv("PATH");
  // Copied, because the pointer from getenv may no longer be valid once setenv changes the
  // variable.
  const std::string saved = old ? old : "";
  ::setenv("PATH", ("relative::" + dir.path()).c_str(), 1);
  // PATH holds "relative", an empty entry and the temporary folder; only the last is absolute, and
  // the program is found there.
  EXPECT_EQ(FindProgram("prog"), prog);
  EXPECT_EQ(FindProgram("nothere"), "");
  EXPECT_EQ(FindProgram(prog), prog);
  ::setenv("PATH", saved.c_str(), 1);
}

}  // namespace
