/*
 * Checks how the event list is written to a text file and how the export command wraps that write.
 * The lower tests call WriteFindingsFile directly and compare the bytes on disk, while the last
 * one goes through ExportEvents with a recording user interface that supplies the file answers and
 * keeps the messages. A direct write reports trouble by exception, whereas the export turns a
 * failed write into a message and a false result.
 */
#include "checker/findings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/feedback.h"
#include "testsupport/recording_ui.h"
#include "testsupport/temp_dir.h"

using namespace varno::checker;
using varno::test::TempDir;

namespace {

// Writes without anybody watching.
void Write(const std::string& path, const EventLines& lines) {
  varno::RecordingUserInterface ui;
  varno::Feedback fb(ui);
  WriteFindingsFile(path, lines, fb);
}

// Binary mode keeps the CR LF pairs as they are on disk, so the tests can compare line ends
// exactly.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FindingsFile, LinesEndedByCrLfAsHeld) {
  const TempDir dir;
  const std::string path = dir / "esemenyek.txt";
  const EventLines lines = {"Info - " + varno::W("Ellenőrzött fájl: a.xml"), "", "Hiba - x"};
  Write(path, lines);
  // Bytes F5, F6 and E1 are the Windows-1250 letters of the first line, so the text reaches the
  // file without another conversion. The empty event still yields its own CR LF.
  EXPECT_EQ(ReadAll(path), "Info - Ellen\xF5rz\xF6tt f\xE1jl: a.xml\r\n\r\nHiba - x\r\n");
  Write(path, {});  // replaces the file
  EXPECT_EQ(ReadAll(path), "");
}

TEST(FindingsFile, AFailedWriteLeavesNoFileAndNamesIt) {
  const TempDir dir;
  const std::string path = dir / "nincs_ilyen_mappa/x.txt";
  try {
    Write(path, {"a"});
    FAIL();
  } catch (const varno::FileError& e) {
    EXPECT_NE(std::string(e.what()).find("x.txt"), std::string::npos);
  }
  // Neither the target nor its ".part~" companion may remain after the error.
  EXPECT_NE(access(path.c_str(), F_OK), 0);
  EXPECT_NE(access((path + ".part~").c_str(), F_OK), 0);
}

// A cancel while the lines are written keeps the file that was there and
// leaves no temporary file.
TEST(FindingsFile, CancelKeepsTheOldFile) {
  const TempDir dir;
  const std::string path = dir / "esemenyek.txt";
  {
    std::ofstream(path, std::ios::binary) << "old";
  }
  const EventLines lines(20000, "Hiba - x");
  varno::RecordingUserInterface ui;
  // The zero interval and the zero check count let the cancel strike during the write, before the
  // old content is replaced.
  varno::Feedback fb(ui, std::chrono::milliseconds(0));
  ui.cancelAfterChecks = 0;
  EXPECT_THROW(WriteFindingsFile(path, lines, fb), varno::Cancelled);
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_NE(access((path + ".part~").c_str(), F_OK), 0);
}

TEST(FindingsFile, ProposedNameAndExtension) {
  const std::pair<const char*, const char*> names[] = {
      {"C:\\adat\\minta.2012.xml", "minta.2012_20240506_070809"},
      {"c:minta.xml", "minta_20240506_070809"},
      {"\\\\szerver\\megosztas\\kesz.xml", "kesz_20240506_070809"},
      {"/home/ellenor/minta.2012.xml", "minta.2012_20240506_070809"},
      {"adat\\minta.xml", "minta_20240506_070809"},
      {"/home/ellenor/minta", "_20240506_070809"},
      {"/home/a.b/minta", "_20240506_070809"},
      {"minta.xml", "minta_20240506_070809"},
      {"", "_20240506_070809"},
  };
  // Both slash kinds and a drive colon end the folder part, and only the last extension goes:
  // minta.2012.xml keeps "minta.2012". A name without a dot contributes nothing before the
  // underscore, even if a folder has one.
  for (const auto& [path, name] : names) EXPECT_EQ(ProposedExportName(path, "20240506_070809"), name) << path;

  const std::pair<const char*, const char*> extensions[] = {
      {"jelentes.txt", "jelentes.txt"},     {"jelentes.TXT", "jelentes.TXT.txt"},
      {"jelentes", "jelentes.txt"},         {"/a.txt/jelentes", "/a.txt/jelentes.txt"},
      {"jelentes.txt.bak", "jelentes.txt.bak.txt"},
  };
  // The comparison is case-sensitive and looks at the end only, so "jelentes.TXT" gains a second
  // extension.
  for (const auto& [chosen, saved] : extensions) EXPECT_EQ(WithTxtExtension(chosen), saved) << chosen;
}

}  // namespace

namespace {

TEST(ExportEvents, ProposedNameExtensionAndOutcome) {
  varno::RecordingUserInterface ui;
  varno::Feedback fb(ui);
  const TempDir dir;
  const EventLines events = {"Info - a", "", "Hiba - b"};

  ui.fileAnswers = {dir / "jelentes.TXT"};
  EXPECT_TRUE(ExportEvents("/home/ellenor/minta.2012.xml", events, "20240506_070809", fb));
  ASSERT_EQ(ui.fileRequests.size(), 1u);
  EXPECT_EQ(ui.fileRequests[0].initialFile, "minta.2012_20240506_070809");
  EXPECT_EQ(ui.fileRequests[0].filter, varno::W("Szöveges fájl (*.txt)|*.txt"));
  EXPECT_EQ(ui.fileRequests[0].initialDir, "");
  EXPECT_EQ(ReadAll(dir / "jelentes.TXT.txt"), "Info - a\r\n\r\nHiba - b\r\n");
  EXPECT_EQ(ui.TextsUtf8(), std::vector<std::string>{"Az exportálás sikeresen befejeződött."});

  ui.Clear();
  ui.fileAnswers = {""};  // cancelled
  EXPECT_FALSE(ExportEvents("a.xml", events, "x", fb));
  EXPECT_TRUE(ui.messages.empty());

  // No Clear is needed before this step, because the cancelled export left the message list empty.
  ui.fileAnswers = {dir / "nincs/jelentes.txt"};
  EXPECT_FALSE(ExportEvents("a.xml", events, "x", fb));
  EXPECT_EQ(ui.TextsUtf8(), std::vector<std::string>{"A fájlt nem sikerült létrehozni."});
}

}  // namespace
