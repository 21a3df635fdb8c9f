/*
 * Writes workbooks from empty to full size through CreateWorkbookWriter, reads them back with
 * DumpWorkbook and compares cells, formats, widths and sheet names. The WriterTest cases run once
 * for .xls and once for .xlsx, while the XlsWriter cases aim at record boundaries that BIFF alone
 * has. A case adds its sheets, writes rows in ascending order, calls Save once and then reads the
 * file. The failure cases look at the folder instead: unless Save succeeds, the old file must
 * stand unchanged with no leftover file beside it.
 */
#include "export/workbook_writer.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "common/codepage.h"
#include "common/errors.h"
#include "export_test_support.h"

using namespace varno;
using namespace varno::test;

namespace {

// The extension serves twice: Path appends it to file names and KindName makes it the suffix of
// the test name.
struct KindCase {
  WorkbookKind kind;
  const char* ext;
};

// gtest accepts only letters, digits and underscores here, and the suffixes within one suite must
// differ.
std::string KindName(const testing::TestParamInfo<KindCase>& info) { return info.param.ext; }

class WriterTest : public testing::TestWithParam<KindCase> {
 protected:
  std::string Path(const std::string& name) const { return dir / (name + "." + GetParam().ext); }
  bool Xls() const { return GetParam().kind == WorkbookKind::Xls; }
  // The width a reader reports for `chars` characters: BIFF stores 1/256 characters,
  // libxlsxwriter adds Excel's cell padding of 5 pixels at 7 pixels a character
  // and keeps 1/256 characters.
  double ReportedWidth(double chars) const {
    // Example for .xlsx: 30 characters are 210 pixels, 215 with the padding; 215 / 7 * 256 =
    // 7862.86 is cut to 7862, and 7862 / 256 gives 30.7109375.
    return Xls() ? chars : std::floor((std::floor(chars * 7 + 0.5) + 5) / 7 * 256) / 256;
  }
  // gtest builds a new fixture for each test and kind, so the folder listings compared below hold
  // only what that one test made.
  TempDir dir;
};

// Held as UTF-8, the form the dump returns; WriteText takes code page 1250, hence the W() around
// it when it is written.
const std::string kAccents = "árvíztűrő tükörfúrógép ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP";

TEST_P(WriterTest, CellsFormatsWidthsAndSheetNamesReadBack) {
  const std::string path = Path("content");
  {
    auto w = CreateWorkbookWriter(GetParam().kind, path);
    EXPECT_EQ(w->AddSheet(W("Adatlap")), 0);
    EXPECT_EQ(w->AddSheet(W("Fk_tételek_1")), 1);
    EXPECT_EQ(w->AddSheet(W("Ősz ő")), 2);  // beyond Latin-1: the UTF-16 form in .xls
    // Widths come before the rows because the .xlsx writer refuses them once a sheet's second row
    // has begun. Column 2 of sheet 0 gets a width but no cell, and the width must still be stored.
    w->SetColumnWidth(0, 0, 30);
    w->SetColumnWidth(0, 1, 80);
    w->SetColumnWidth(0, 2, 10);
    w->SetColumnWidth(1, 3, 17);
    w->SetColumnWidth(1, 4, 17);
    w->SetColumnWidth(1, 7, 50);
    w->WriteText(0, 0, 0, W("XML adatok"), true);
    w->WriteText(0, 1, 0, W("Séma verzió:"));
    w->WriteText(0, 1, 1, "2.0.0.0");
    w->WriteText(0, 3, 1, W(kAccents));
    w->WriteText(0, 4, 1, "<a & b> \"q\" 'x'\ttab\nline");
    w->WriteText(0, 5, 1, "");           // no cell
    w->WriteText(0, 6, 0, "", true);     // a bold blank
    // Sheet 1 is filled side by side with sheet 2.
    const double numbers[] = {1234.5, 42, -7, 0.1, 123.45, 1e15, -0.25, 536870912, 3.14159265358979};
    for (int c = 0; c < 9; ++c) w->WriteNumber(1, 1, c, numbers[c]);
    w->WriteText(2, 0, 0, W("ő"));
    // The whole part of a serial counts days and the fraction is the time of day: 14.5 / 24 =
    // 0.604 is 14:30. The writer picks the format from these parts, so the three cells come back
    // with formats 14, 22 and 20.
    w->WriteDate(1, 2, 0, 40983);                    // 2012-03-15
    w->WriteDate(1, 2, 1, 40983 + 14.5 / 24);         // 2012-03-15 14:30
    w->WriteDate(1, 2, 2, 0.5);                       // 12:00
    w->WriteNumber(1, 3, 5, 1);
    w->WriteText(1, 3, 2, "first");
    w->WriteText(1, 3, 2, "second");  // a second write to a cell replaces the first
    w->WriteNumber(1, 3, 0, 9);      // columns of a row in any order
    w->WriteAmount(1, 4, 0, 1234.5678);  // shown with two decimals, kept with four
    // Unlike the empty plain text in row 5 of sheet 0, this leaves a cell: type 'b' carrying the
    // amount format 4.
    w->WriteAmountBlank(1, 4, 1);        // to be typed in
    w->Save();
  }
  const WorkbookDump d = DumpWorkbook(path);
  ASSERT_EQ(d.sheets, (std::vector<std::string>{"Adatlap", "Fk_tételek_1", "Ősz ő"}));

  // One cell as the dump must show it: 's' is text, 'n' a number, 'd' a date and 'b' a blank that
  // has only formatting. The loop compares text for 's' alone and number for 'n' and 'd' alone;
  // elsewhere these fields are fillers.
  struct Expect {
    int sheet, row, col;
    char type;
    std::string text;
    double number;
    int format;
    bool bold;
  };
  // The number of rows here is compared with the number of cells in the file, so a write added
  // above needs its row in this table.
  const Expect expected[] = {
      {0, 0, 0, 's', "XML adatok", 0, 0, true},
      {0, 1, 0, 's', "Séma verzió:", 0, 0, false},
      {0, 1, 1, 's', "2.0.0.0", 0, 0, false},
      {0, 3, 1, 's', kAccents, 0, 0, false},
      {0, 4, 1, 's', "<a & b> \"q\" 'x'\ttab\nline", 0, 0, false},
      {0, 6, 0, 'b', "", 0, 0, true},
      {1, 1, 0, 'n', "", 1234.5, 0, false},
      {1, 1, 1, 'n', "", 42, 0, false},
      {1, 1, 2, 'n', "", -7, 0, false},
      {1, 1, 3, 'n', "", 0.1, 0, false},
      {1, 1, 4, 'n', "", 123.45, 0, false},
      {1, 1, 5, 'n', "", 1e15, 0, false},
      {1, 1, 6, 'n', "", -0.25, 0, false},
      {1, 1, 7, 'n', "", 536870912, 0, false},
      {1, 1, 8, 'n', "", 3.14159265358979, 0, false},
      {1, 2, 0, 'd', "", 40983, 14, false},
      {1, 2, 1, 'd', "", 40983 + 14.5 / 24, 22, false},
      {1, 2, 2, 'd', "", 0.5, 20, false},
      {1, 3, 0, 'n', "", 9, 0, false},
      {1, 3, 2, 's', "second", 0, 0, false},
      {1, 3, 5, 'n', "", 1, 0, false},
      {1, 4, 0, 'n', "", 1234.5678, 4, false},
      {1, 4, 1, 'b', "", 0, 4, false},
      {2, 0, 0, 's', "ő", 0, 0, false},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(testing::Message() << "sheet " << e.sheet << " row " << e.row << " col " << e.col);
    const DumpCell* c = d.Cell(e.sheet, e.row, e.col);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, e.type);
    if (e.type == 's') {
      EXPECT_EQ(c->text, e.text);
    }
    // Numbers exactly; dates to the millisecond (openpyxl goes through datetime).
    if (e.type == 'n') {
      EXPECT_EQ(c->number, e.number);
    }
    if (e.type == 'd') {
      // A millisecond is about 1.16e-8 of a day, so the tolerance admits some 0.86 ms.
      EXPECT_NEAR(c->number, e.number, 1e-8);
    }
    EXPECT_EQ(c->format, e.format);
    EXPECT_EQ(c->bold, e.bold);
  }
  // Each listed cell was found above, so equal counts also rule out extra ones. The cell written
  // twice counts once.
  EXPECT_EQ(d.cells.size(), std::size(expected)) << "no cell for an empty text";

  // Keyed by sheet and column, as in the dump.
  const std::pair<std::pair<int, int>, double> widths[] = {
      {{0, 0}, 30}, {{0, 1}, 80}, {{0, 2}, 10}, {{1, 3}, 17}, {{1, 4}, 17}, {{1, 7}, 50}};
  for (const auto& [where, chars] : widths) {
    ASSERT_TRUE(d.widths.count(where)) << where.first << "/" << where.second;
    // One step of 1/256 character is about 0.0039, so a width that is off by a single step fails.
    EXPECT_NEAR(d.widths.at(where), ReportedWidth(chars), 1e-6) << where.first << "/" << where.second;
  }
  // Columns whose width was not set must not be reported.
  EXPECT_EQ(d.widths.size(), std::size(widths));
  if (Xls()) {
    EXPECT_EQ(CheckBiff(path), "");
  }
}

TEST_P(WriterTest, RefusesWhatTheFormCannotHold) {
  auto w = CreateWorkbookWriter(GetParam().kind, Path("limits"));
  const int maxRows = Xls() ? kXlsMaxRows : kXlsxMaxRows;
  const int maxCols = Xls() ? kXlsMaxColumns : kXlsxMaxColumns;
  EXPECT_EQ(w->AddSheet("a"), 0);
  // The sheet "a" added just before makes both "a" and "A" duplicates, since names are compared
  // without regard to case. The last name has 34 characters, over the limit of 31.
  for (const char* bad : {"", "a", "A", "x[1]", "a:b", "a*b", "a?b", "a/b", "a\\b", "'ab", "ab'",
                          "0123456789012345678901234567890123"}) {
    EXPECT_THROW(w->AddSheet(bad), Error) << bad;
  }
  // Index 1 also shows that the refused names used up no sheet number.
  EXPECT_EQ(w->AddSheet("0123456789012345678901234567890"), 1);  // 31 characters
  // Only sheets 0 and 1 exist by now.
  EXPECT_THROW(w->WriteNumber(2, 0, 0, 1), Error);
  EXPECT_THROW(w->WriteNumber(-1, 0, 0, 1), Error);
  EXPECT_THROW(w->WriteNumber(0, maxRows, 0, 1), Error);
  EXPECT_THROW(w->WriteNumber(0, 0, maxCols, 1), Error);
  EXPECT_THROW(w->WriteNumber(0, 0, 0, NAN), Error);
  EXPECT_THROW(w->WriteDate(0, 0, 0, INFINITY), Error);
  EXPECT_THROW(w->WriteText(0, 0, 0, std::string(kMaxCellTextLength + 1, 'x')), Error);
  // The last cell the form can hold. It succeeds after all the refusals, so a refused write
  // neither spoils the writer nor moves its current row; it also makes row 5 below a step
  // backwards.
  w->WriteNumber(0, maxRows - 1, maxCols - 1, 1);
  EXPECT_THROW(w->WriteNumber(0, 5, 0, 1), Error) << "rows come in ascending order";
  w->Save();
  // The row is still the current one and columns may come in any order, so only the earlier Save
  // can be the reason for the refusal.
  EXPECT_THROW(w->WriteNumber(0, maxRows - 1, 0, 1), Error) << "nothing after Save";
  EXPECT_THROW(w->Save(), Error);
  if (Xls()) {  // (openpyxl would walk every cell of the 1,048,576 x 16,384 range)
    const WorkbookDump d = DumpWorkbook(Path("limits"));
    ASSERT_EQ(d.sheets.size(), 2u);
    ASSERT_NE(d.Cell(0, maxRows - 1, maxCols - 1), nullptr);
    // The single cell is the one in the far corner; the refused writes left none.
    EXPECT_EQ(d.CellCount(0), 1);
    EXPECT_EQ(CheckBiff(Path("limits")), "");
  }
}

TEST_P(WriterTest, AWorkbookWithoutSheetsGetsOneEmptySheet) {
  auto w = CreateWorkbookWriter(GetParam().kind, Path("empty"));
  w->Save();
  const WorkbookDump d = DumpWorkbook(Path("empty"));
  EXPECT_EQ(d.sheets, std::vector<std::string>{"Munka1"});
  EXPECT_TRUE(d.cells.empty());
  if (Xls()) {
    EXPECT_EQ(CheckBiff(Path("empty")), "");
  }
}

// Replacing a file keeps its permissions and follows a symbolic link; a writer
// dropped without Save leaves nothing behind.
TEST_P(WriterTest, ReplacesTheOldFileOnlyOnSave) {
  const std::string target = Path("book");
  // The mode 0640 set next differs both from the usual 0644 and from a private 0600, so the check
  // after Save can tell a kept mode from a default one.
  WriteAll(target, "old content");
  ::chmod(target.c_str(), 0640);
  // The link lives in its own folder, apart from its target. A listing of the test folder
  // therefore shows two entries, the target and "links".
  std::filesystem::create_directory(dir / "links");
  const std::string link = dir / ("links/link." + std::string(GetParam().ext));
  std::filesystem::create_symlink(target, link);
  {
    auto w = CreateWorkbookWriter(GetParam().kind, link);
    w->AddSheet("x");
    w->WriteNumber(0, 0, 0, 1);
    EXPECT_EQ(ReadAll(target), "old content") << "nothing changes before Save";
  }
  EXPECT_EQ(ReadAll(target), "old content") << "a dropped writer changes nothing";
  EXPECT_EQ(ListDir(dir.path()).size(), 2u) << "and leaves no temporary file";
  {
    auto w = CreateWorkbookWriter(GetParam().kind, link);
    // The value 2 instead of 1 tells this workbook from the dropped one when it is read back.
    w->AddSheet("x");
    w->WriteNumber(0, 0, 0, 2);
    w->Save();
  }
  // is_symlink looks at the link itself, so this fails if Save put a regular file in the link's
  // place.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  const WorkbookDump d = DumpWorkbook(target);
  ASSERT_NE(d.Cell(0, 0, 0), nullptr);
  EXPECT_EQ(d.Cell(0, 0, 0)->number, 2);
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"book." + std::string(GetParam().ext), "links"}));

  // A new file gets the usual permissions, not those of a private temporary file.
  const mode_t mask = ::umask(022);
  {
    auto w = CreateWorkbookWriter(GetParam().kind, Path("fresh"));
    w->Save();
  }
  ::umask(mask);
  // The umask belongs to the whole process and is put back before this assertion, which may leave
  // the test. With 022 a new file's 0666 becomes 0644.
  ASSERT_EQ(::stat(Path("fresh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// The message of a failure names the target path.
void ExpectFileError(const std::function<void()>& f, const std::string& path) {
  // Exceptions other than FileError pass through and are reported by gtest as a failure of the
  // calling test.
  try {
    f();
    ADD_FAILURE() << "no error for " << path;
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    // rfind with position 0 can match only at the very start, so this checks a prefix: any other
    // message gives npos. The literal goes through W() because messages are in code page 1250.
    EXPECT_EQ(std::string(e.what()).rfind(W("A fájl mentése nem sikerült: "), 0), 0u) << e.what();
  }
}

TEST_P(WriterTest, MissingFolderAndFolderAsTarget) {
  const std::string missing = dir / ("nincs/book." + std::string(GetParam().ext));
  // Creating the writer must already fail, before a cell is written or Save is called.
  ExpectFileError([&] { CreateWorkbookWriter(GetParam().kind, missing); }, missing);
  std::filesystem::create_directory(Path("folder"));
  ExpectFileError([&] { CreateWorkbookWriter(GetParam().kind, Path("folder")); }, Path("folder"));
  EXPECT_TRUE(std::filesystem::is_directory(Path("folder")));
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"folder." + std::string(GetParam().ext)});
}

// Runs `body` as an ordinary user (root writes anywhere) in a child process and
// returns its exit code.
int AsOrdinaryUser(const std::function<int()>& body) {
  // The child works on a copy of the memory, so an assertion failing there would not reach the
  // parent; only the exit code comes back. _exit ends the child without running the exit handlers
  // and destructors it copied.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The group has to change first, because without root the process may no longer change it. A
    // process that is not root to begin with skips both calls.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // -1 stands for a child ended by a signal, which no exit code from 0 to 255 can be mistaken for.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 0 when writing `target` fails with a FileError naming it.
int RefusedWithItsName(WorkbookKind kind, const std::string& target) {
  // Creation and Save are both inside the try, as either may be the one that refuses. Code 3 is
  // left out because AsOrdinaryUser uses it.
  try {
    auto w = CreateWorkbookWriter(kind, target);
    w->Save();
    return 1;
  } catch (const FileError& e) {
    return std::string(e.what()).find(target) != std::string::npos ? 0 : 2;
  } catch (...) {
    // An exception leaving the body would unwind into the child's copy of the test runner instead
    // of ending as an exit code.
    return 4;
  }
}

TEST_P(WriterTest, UnwritableFolderOrWriteProtectedFile) {
  const std::string ext = GetParam().ext;
  // First case: the file itself is writable, but its folder accepts no new or renamed entries.
  const std::string folder = dir / "ro";
  std::filesystem::create_directory(folder);
  const std::string target = folder + "/book." + ext;
  WriteAll(target, "old");
  ::chmod(target.c_str(), 0666);
  ::chmod(folder.c_str(), 0555);
  EXPECT_EQ(AsOrdinaryUser([&] { return RefusedWithItsName(GetParam().kind, target); }), 0)
      << "1: no error, 2: path not named, 3: could not drop root";
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(ListDir(folder), std::vector<std::string>{"book." + ext});

  const std::string open = dir / "rw";
  std::filesystem::create_directory(open);
  ::chmod(open.c_str(), 0777);
  // Second case, the reverse: the folder would allow the file to be replaced by a rename, which
  // does not ask for the file's own permissions. The write protection must be respected all the
  // same.
  const std::string protectedFile = open + "/book." + ext;
  WriteAll(protectedFile, "old");
  ::chmod(protectedFile.c_str(), 0444);
  EXPECT_EQ(AsOrdinaryUser([&] { return RefusedWithItsName(GetParam().kind, protectedFile); }), 0);
  EXPECT_EQ(ReadAll(protectedFile), "old");
  EXPECT_EQ(ListDir(open), std::vector<std::string>{"book." + ext});
}

// A write that fails half-way (the disk fills up): simulated with a file size
// limit, which makes every write beyond it fail as a full disk would.
TEST_P(WriterTest, WriteErrorKeepsTheOldFileAndLeavesNothingBehind) {
  const std::string target = Path("book");
  WriteAll(target, "old content");
  auto w = CreateWorkbookWriter(GetParam().kind, target);
  w->AddSheet("data");
  // Text that does not compress away: the file must really outgrow the limit.
  uint64_t seed = 12345;
  std::string text(40, ' ');
  for (int r = 0; r < 20000; ++r) {
    for (char& ch : text) {
      // The multiplication wraps modulo 2^64, as unsigned arithmetic does. The shift by 59 keeps
      // the top five bits, a number from 0 to 31 added to 'a'.
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      ch = static_cast<char>('a' + (seed >> 59));
    }
    w->WriteText(0, r, 0, text);
    w->WriteNumber(0, r, 1, r * 1.1);
  }
  struct rlimit old;
  ::getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  // 262,144 bytes. The texts alone carry five random bits a character: 40 characters are 25 bytes
  // and 20,000 rows 500,000 bytes, beyond the limit however well they are packed. Only the soft
  // limit is lowered, so it can be raised again without privileges.
  small.rlim_cur = 256 * 1024;
  // By default this signal ends the process. Ignored, it lets the write return the error EFBIG,
  // which Save has to report.
  auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &small);
  // Kept for checking after the limit and the signal handler are restored, since both apply to the
  // whole test process.
  std::string message;
  try {
    w->Save();
  } catch (const FileError& e) {
    message = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_NE(message.find(target), std::string::npos) << "error: '" << message << "'";
  EXPECT_NE(message.find(W("a fájl túl nagy")), std::string::npos) << message;
  // The writer goes before the folder is listed, because its clean-up may wait until then.
  w.reset();
  EXPECT_EQ(ReadAll(target), "old content");
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"book." + std::string(GetParam().ext)});
}

// Control characters and text shaped like the .xlsx escape read back as they
// were written, in both forms.
TEST_P(WriterTest, ControlCharactersAndEscapeLookalikesReadBack) {
  // The first text needs its explicit length, as a plain literal would end at the zero byte. The
  // others are split after hex escapes, which take in all hex digits that follow: "\x01b" would be
  // one character.
  const std::string texts[] = {
      std::string("Magyarorsz\xE1g\0" "9021 Gy\xF5r", 17), "a\x01" "b\x08" "c\x0B" "d\x0C" "e\x0E" "f\x1F", "cr\r\nlf",
      "_x0041_ and _x005F_", " lead and trail ",
  };
  const std::string path = Path("control");
  {
    auto w = CreateWorkbookWriter(GetParam().kind, path);
    w->AddSheet("s");
    int row = 0;
    for (const std::string& t : texts) w->WriteText(0, row++, 0, t);
    w->Save();
  }
  const WorkbookDump d = DumpWorkbook(path);
  for (size_t i = 0; i < std::size(texts); ++i) {
    const DumpCell* c = d.Cell(0, static_cast<int>(i), 0);
    ASSERT_NE(c, nullptr) << i;
    EXPECT_EQ(c->text, Cp1250ToUtf8(texts[i])) << i;
  }
  if (!Xls()) {
    EXPECT_EQ(CheckZip(path), "");
  }
}

// Progress of Save from 0 to the total; an exception thrown from it cancels the
// save: the old file stays and nothing else is left behind.
class RecordingProgress : public SaveProgress {
 public:
  void Packed(uint64_t done, uint64_t total) override {
    // Recorded before the throw, so the report that cancels is in the list too.
    calls.emplace_back(done, total);
    if (cancelAt > 0 && done >= cancelAt) throw Error("cancelled");
  }
  std::vector<std::pair<uint64_t, uint64_t>> calls;
  // 0 means no cancelling. With 1, the opening report of 0 bytes passes and the next one throws.
  uint64_t cancelAt = 0;
};

TEST_P(WriterTest, SaveReportsProgressAndCanBeCancelled) {
  // About 12 MB to pack at Save: distinct texts, kept in the shared strings until then.
  auto fill = [](WorkbookWriter& w) {
    w.AddSheet("s");
    std::string text(100, 'x');
    for (int r = 0; r < 60000; ++r) {
      for (int c = 0; c < 2; ++c) {
        const std::string n = std::to_string(r + c * 60000);
        // As many characters are replaced as are put in, so the text stays 100 characters long.
        text.replace(0, n.size(), n);
        w.WriteText(0, r, c, text);
      }
      w.WriteNumber(0, r, 2, r);
    }
  };
  const std::string target = Path("book");
  WriteAll(target, "old content");
  {
    RecordingProgress progress;
    progress.cancelAt = 1;
    auto w = CreateWorkbookWriter(GetParam().kind, target);
    // Outside EXPECT_THROW, so an error while filling is not taken for the cancelled save.
    fill(*w);
    EXPECT_THROW(w->Save(&progress), Error);
    ASSERT_EQ(progress.calls.size(), 2u) << "a report at the start and one a few MB on, which cancels";
    EXPECT_EQ(progress.calls[0].first, 0u);
  }
  EXPECT_EQ(ReadAll(target), "old content");
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"book." + std::string(GetParam().ext)});

  RecordingProgress progress;
  {
    auto w = CreateWorkbookWriter(GetParam().kind, target);
    fill(*w);
    w->Save(&progress);
  }
  ASSERT_GE(progress.calls.size(), 4u);
  const uint64_t total = progress.calls.front().second;
  EXPECT_GT(total, 8u << 20);
  EXPECT_EQ(progress.calls.front().first, 0u);
  EXPECT_EQ(progress.calls.back(), std::make_pair(total, total));
  for (size_t i = 1; i < progress.calls.size(); ++i) {
    EXPECT_EQ(progress.calls[i].second, total);
    // Strictly ascending: no amount is reported twice, not even the total at the end.
    EXPECT_GT(progress.calls[i].first, progress.calls[i - 1].first);
    EXPECT_LE(progress.calls[i].first - progress.calls[i - 1].first, 8u << 20) << "every few MB";
  }
  const WorkbookDump d = DumpWorkbook(target);
  ASSERT_NE(d.Cell(0, 59999, 2), nullptr);
  EXPECT_EQ(d.Cell(0, 59999, 2)->number, 59999);
  // Row 0, column 1 was written with the number 0 + 1 * 60000.
  EXPECT_EQ(d.Cell(0, 0, 1)->text.substr(0, 6), "60000x");
}

// Runs each TEST_P above for both forms, under names that end in /xls and /xlsx.
INSTANTIATE_TEST_SUITE_P(Forms, WriterTest,
                         testing::Values(KindCase{WorkbookKind::Xls, "xls"}, KindCase{WorkbookKind::Xlsx, "xlsx"}),
                         KindName);

TEST(DateFormatOf, ChoosesByWholeAndFraction) {
  EXPECT_EQ(DateFormatOf(40983), DateFormat::Date);
  EXPECT_EQ(DateFormatOf(40983.604166666664), DateFormat::DateTime);
  EXPECT_EQ(DateFormatOf(0.604166666664), DateFormat::Time);
}

// Shared strings longer than one record: split over CONTINUE records at every
// kind of boundary (8-bit and UTF-16 strings, headers near the end of a record,
// strings longer than a whole record).
TEST(XlsWriter, SharedStringsSplitOverContinueRecords) {
  TempDir dir;
  const std::string path = dir / "sst.xls";
  std::vector<std::string> texts;
  for (int i = 0; i < 700; ++i) {
    // "ő" lies beyond Latin-1 and forces the UTF-16 form; "é" fits in 8 bits. Every third text is
    // wide, so both forms meet the record ends.
    const bool wide = i % 3 == 0;
    std::string t = std::to_string(i) + (wide ? W("ő") : W("é"));
    // 37 and 255 have no common factor, so the lengths run through all values from 0 to 254 before
    // they repeat: i = 1 gives 37, i = 7 gives 259 - 255 = 4.
    t.append(static_cast<size_t>((i * 37) % 255), wide ? '\xF5' /* ő */ : 'x');
    texts.push_back(t);
  }
  // A BIFF8 record holds at most 8,224 bytes of data, so 20,000 bytes here and 9,000 UTF-16
  // characters (18,000 bytes) below each need more than two.
  texts.push_back(std::string(20000, 'y'));
  std::string longWide;
  for (int i = 0; i < 9000; ++i) longWide += i % 2 ? 'a' : '\xF5';
  texts.push_back(longWide);
  // A short text last shows that reading finds its place again after the long ones.
  texts.push_back("tail");
  {
    auto w = CreateWorkbookWriter(WorkbookKind::Xls, path);
    w->AddSheet("s");
    int row = 0;
    for (const std::string& t : texts) w->WriteText(0, row++, 0, t);
    // Repeated texts are stored once and referenced again.
    for (int i = 0; i < 50; ++i) w->WriteText(0, row++, 1, texts[static_cast<size_t>(i)]);
    w->Save();
  }
  EXPECT_EQ(CheckBiff(path), "");
  const WorkbookDump d = DumpWorkbook(path);
  for (size_t i = 0; i < texts.size(); ++i) {
    const DumpCell* c = d.Cell(0, static_cast<int>(i), 0);
    ASSERT_NE(c, nullptr) << i;
    EXPECT_EQ(c->text, Cp1250ToUtf8(texts[i])) << i;
  }
  for (int i = 0; i < 50; ++i) {
    // The repeats follow the 703 texts, in rows 703 to 752 of column 1.
    const DumpCell* c = d.Cell(0, static_cast<int>(texts.size()) + i, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->text, Cp1250ToUtf8(texts[static_cast<size_t>(i)]));
  }
}

// A row block of 32 full-width rows holds more than 64 KiB of cells: the DBCELL
// offsets must still point at each row's first cell.
TEST(XlsWriter, WideRowBlocks) {
  TempDir dir;
  const std::string path = dir / "wide.xls";
  {
    auto w = CreateWorkbookWriter(WorkbookKind::Xls, path);
    w->AddSheet("wide");
    // 40 rows make one full block and a second one of 8 rows. A BIFF NUMBER record takes 18 bytes
    // with its header, so 32 rows of 256 such cells are 147,456 bytes.
    for (int r = 0; r < 40; ++r)
      for (int c = 0; c < kXlsMaxColumns; ++c) w->WriteNumber(0, r, c, r + c / 1000.0 + 0.0001);
    w->Save();
  }
  EXPECT_EQ(CheckBiff(path), "");
  const WorkbookDump d = DumpWorkbook(path);
  ASSERT_NE(d.Cell(0, 39, 255), nullptr);
  EXPECT_EQ(d.Cell(0, 39, 255)->number, 39 + 255 / 1000.0 + 0.0001);
}

// A full .xls sheet: 65,536 rows, 2,048 row blocks, an INDEX record near its
// maximum size.
TEST(XlsWriter, FullSheetOf65536Rows) {
  TempDir dir;
  const std::string path = dir / "full.xls";
  {
    auto w = CreateWorkbookWriter(WorkbookKind::Xls, path);
    w->AddSheet("Fk_tetelek_1");
    for (int r = 0; r < kXlsMaxRows; ++r) {
      w->WriteNumber(0, r, 0, r);
      w->WriteText(0, r, 1, "t" + std::to_string(r % 1000));
      // Odd rows get a quarter of a day, 06:00, and so the format 22; even rows hold whole days
      // with format 14.
      w->WriteDate(0, r, 2, 40000 + r % 365 + (r % 2 ? 0.25 : 0));
      w->WriteNumber(0, r, 3, r + 0.1);
    }
    EXPECT_THROW(w->WriteNumber(0, kXlsMaxRows, 0, 1), Error);
    w->Save();
  }
  EXPECT_EQ(CheckBiff(path), "");
  const WorkbookDump d = DumpWorkbook(path);
  EXPECT_EQ(d.CellCount(0), 4 * kXlsMaxRows);
  // Rows 31 and 32 lie on either side of the first block boundary, 65534 and 65535 at the end of
  // the sheet.
  for (int r : {0, 1, 31, 32, 33, 40000, 65534, 65535}) {
    SCOPED_TRACE(r);
    ASSERT_NE(d.Cell(0, r, 3), nullptr);
    EXPECT_EQ(d.Cell(0, r, 0)->number, r);
    EXPECT_EQ(d.Cell(0, r, 1)->text, "t" + std::to_string(r % 1000));
    EXPECT_EQ(d.Cell(0, r, 2)->number, 40000 + r % 365 + (r % 2 ? 0.25 : 0));
    EXPECT_EQ(d.Cell(0, r, 2)->format, r % 2 ? 22 : 14);
    EXPECT_EQ(d.Cell(0, r, 3)->number, r + 0.1);
  }
}

}  // namespace
