/*
 * Checks how document bytes become lines and how lines become values. The reader tests write real
 * files into a temporary folder, since Open takes a path, and compare lines, line numbers and
 * error texts. The scan tests need no file: they pass literal lines to the functions that cut,
 * decode and convert a value. Both groups are table driven, with the case name, path or input
 * printed on most failures so that the row can be found. Error texts are Windows-1250, so expected
 * messages go through W() or the caught text is turned back to UTF-8.
 */
#include "varnoxml/line_reader.h"
#include "varnoxml/line_scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "common/codepage.h"
#include "common/errors.h"
#include "testsupport/temp_dir.h"

using namespace varno;
using varno::test::TempDir;

namespace {

// Reads the file to its end and checks the end state on the way: a failed ReadLine empties the
// view, a repeated call fails again, and LineNumber equals the number of lines delivered. Text
// after the last line break counts as a line.
std::vector<std::string> ReadAll(const std::string& path) {
  LineReader r;
  r.Open(path);
  std::vector<std::string> out;
  std::string_view line;
  while (r.ReadLine(line)) out.emplace_back(line);
  EXPECT_TRUE(line.empty());
  EXPECT_FALSE(r.ReadLine(line));  // stays at the end
  EXPECT_EQ(r.LineNumber(), static_cast<int64_t>(out.size()));
  return out;
}

}  // namespace

// A CR is dropped directly before an LF or as the last byte of the file; anywhere else it is data.
// A final line end opens no further line, so "a\nbb\n" gives two lines, not three.
TEST(LineReader, LineEnds) {
  struct Case {
    const char* name;
    // A std::string with an explicit length, because a NUL byte would end a plain literal early.
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty file", "", {}},
      {"CR LF", "a\r\nbb\r\n", {"a", "bb"}},
      {"LF", "a\nbb\n", {"a", "bb"}},
      {"mixed, last line without end", "a\r\nb\nc", {"a", "b", "c"}},
      {"CR at the very end", "a\r\nb\r", {"a", "b"}},
      {"lone CR inside a line", "a\rb\n", {"a\rb"}},
      {"empty lines", "\n\r\n\n", {"", "", ""}},
      {"NUL bytes and high bytes", std::string("x\0y\n\xFF\xFE\n", 7), {std::string("x\0y", 3), "\xFF\xFE"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    EXPECT_EQ(ReadAll(dir.Write("f.txt", c.bytes)), c.lines) << c.name;
  }
}

TEST(LineReader, LinesAcrossBlocks) {
  // A CR LF split between two blocks, and the longest line allowed (with its
  // CR) running over the next block border.
  const size_t block = LineReader::kBlockSize;
  // With block - 3 letters plus "xy", the CR is at offset block - 1, the last byte of the first
  // block, and the LF at offset block, the first byte of the second.
  const std::string first(block - 3, 'a');
  // The limit counts the text only: exactly kMaxLineLength bytes pass although CR LF follows.
  const std::string longest(LineReader::kMaxLineLength, 'b');
  std::string bytes = first + "xy\r\n" + longest + "\r\n" + "tail";
  TempDir dir;
  auto lines = ReadAll(dir.Write("big.txt", bytes));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], first + "xy");
  EXPECT_EQ(lines[1], longest);
  EXPECT_EQ(lines[2], "tail");
}

namespace {

// A file of `prefix`, then `gap` zero bytes left as a hole (nothing is written
// for them), then `suffix`.
std::string WriteWithHole(const TempDir& dir, const std::string& name, const std::string& prefix, off_t gap,
                          const std::string& suffix) {
  const std::string path = dir.Write(name, prefix);
  // Opened without O_TRUNC, so the prefix stays in front of the hole.
  const int fd = ::open(path.c_str(), O_WRONLY);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::pwrite(fd, suffix.data(), suffix.size(), static_cast<off_t>(prefix.size()) + gap),
            static_cast<ssize_t>(suffix.size()));
  // Writing zero bytes does not extend a file, so without a suffix ftruncate has to set the size.
  if (suffix.empty()) {
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(prefix.size()) + gap), 0);
  }
  ::close(fd);
  return path;
}

// The process's highest resident size so far, in kilobytes on Linux. It never falls, so callers
// compare two readings and see only growth beyond the earlier peak.
long PeakKilobytes() {
  rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

// A line longer than the format could need is an error as soon as its first
// kMaxLineLength + 1 bytes are read: the rest of it is never held.
TEST(LineReader, OverlongLineIsAnErrorNamingItsNumber) {
  // Held as off_t so that 2048 * mb, which is 2147483648, does not overflow a 32-bit int.
  const off_t mb = off_t{1} << 20;
  struct Case {
    const char* name;
    std::string prefix;
    off_t gap;
    std::string suffix;
    int goodLines;
  } cases[] = {
      {"one byte too long", "<a>\n", static_cast<off_t>(LineReader::kMaxLineLength) + 1, "\r\n", 1},
      {"one byte too long, last line", "", static_cast<off_t>(LineReader::kMaxLineLength) + 1, "", 0},
      {"a value of 200 MB", "<?xml?>\n  <Nev>", 200 * mb, "</Nev>\n<b>\n", 1},
      {"2 GB of zeros without a line break", "", 2048 * mb, "", 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string path = WriteWithHole(dir, "hosszu.xml", c.prefix, c.gap, c.suffix);
    const long peakBefore = PeakKilobytes();
    LineReader r;
    r.Open(path);
    std::string_view line;
    for (int i = 0; i < c.goodLines; ++i) ASSERT_TRUE(r.ReadLine(line)) << c.name;
    try {
      r.ReadLine(line);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), W("A fájl ") + std::to_string(c.goodLines + 1) +
                                           W(". sora hosszabb 1048576 bájtnál, a fájl nem olvasható be: ") + path)
          << c.name;
    }
    // The bound is 64 MB, so buffering the whole 200 MB line would fail here.
    EXPECT_LT(PeakKilobytes() - peakBefore, 64 * 1024) << c.name;
    std::remove(path.c_str());
  }
}

TEST(LineReader, OnlyRegularFilesAreOpened) {
  // Neither a FIFO nor a device makes Open wait or read: both are refused.
  TempDir dir;
  const std::string fifo = dir / "cso.xml";
  // Nothing opens the writing end, so a blocking open for reading would hang the test instead of
  // failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::pair<std::string, std::string> cases[] = {
      {fifo, W("A megadott útvonal nem közönséges fájlt jelöl (hanem eszközt vagy csővezetéket), ezért nem olvasható "
               "be: ") + fifo},
      {"/dev/zero", W("A megadott útvonal nem közönséges fájlt jelöl (hanem eszközt vagy csővezetéket), ezért nem "
                      "olvasható be: /dev/zero")},
      {dir.path() + "/", W("A megadott útvonal egy mappát jelöl, nem fájlt: ") + dir.path() + "/"},
  };
  for (const auto& [path, message] : cases) {
    LineReader r;
    try {
      r.Open(path);
      ADD_FAILURE() << path << ": opened";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
    EXPECT_FALSE(r.IsOpen());
  }
}

TEST(LineReader, OpenFailureIsAFileErrorWithAHungarianReason) {
  // One reader serves both cases, so a failed Open must leave it usable for the next attempt.
  LineReader r;
  // The second case needs /etc/hostname to exist as a file; without it the system would report a
  // missing path instead.
  const std::pair<std::string, const char*> cases[] = {
      {"/nonexistent/folder/x.xml", "a fájl nem létezik"},
      {"/etc/hostname/x.xml", "az útvonal egyik tagja nem mappa"},
  };
  for (const auto& [path, reason] : cases) {
    try {
      r.Open(path);
      ADD_FAILURE() << path << " opened";
    } catch (const FileError& e) {
      EXPECT_EQ(Cp1250ToUtf8(e.what()), "A fájl nem nyitható meg olvasásra: " + path + " (" + reason + ")");
    }
    std::string_view line;
    // After a failed Open, ReadLine reports the end and does not throw.
    EXPECT_FALSE(r.ReadLine(line));
  }
}

// The value starts one character after "<" plus the name and stops at the line's first end tag. In
// the first case "<Nev" is at 4, so the value starts at 9 and ends before the tag at 13, giving
// "Kft.". With no end tag, or one before the start, the result is empty, the same as for an empty
// element.
TEST(LineScan, ElementValue) {
  struct Case {
    const char* line;
    const char* name;
    const char* value;
  } cases[] = {
      {"    <Nev>Kft.</Nev>", "Nev", "Kft."},
      {"<Nev></Nev>", "Nev", ""},
      {"<Nev/>", "Nev", ""},                       // self-closing
      {"<Nev>Kft.", "Nev", ""},                    // end tag missing
      {"</Nev><Nev>x</Nev>", "Nev", ""},            // first end tag before the start
      {"<Nev> a </Nev>", "Nev", " a "},             // cut, not trimmed
      {"<SztTetID>5</SztTetID>", "Szt", ""},        // prefix found, no end tag of the name
      {"<Nev>a</Nev><Nev>b</Nev>", "Nev", "a"},     // first occurrence
      {"<Nev", "Nev", ""},                         // nothing after the name
      {"x", "Nev", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ElementValue(c.line, c.name), c.value) << c.line;
    // The overload taking a prepared TagPattern must agree with the one taking a name.
    EXPECT_EQ(ElementValue(c.line, TagPattern(c.name)), c.value) << c.line;
  }
  // The name is matched as a prefix, so Szt is found in an SztTetID line even though ElementValue
  // gives nothing for it.
  EXPECT_TRUE(HasElement("<SztTetID>5</SztTetID>", TagPattern("Szt")));
  EXPECT_TRUE(IsSectionStart("  <Cegadatok>", TagPattern("Cegadatok")));
  EXPECT_TRUE(IsSectionStart("<Cegadatok><Nev>x</Nev>", TagPattern("Cegadatok")));
  // An end tag of the same name on the line makes it a value, not a section start; this keeps a
  // count such as 4 from being entered as a section. End tags of other elements do not matter, as
  // the line above shows.
  EXPECT_FALSE(IsSectionStart("<Naplok>4</Naplok>", TagPattern("Naplok")));
  EXPECT_FALSE(IsSectionStart("<naplok>", TagPattern("Naplok")));  // case-sensitive
}

// Outer blanks, tabs and CRs go, and three entities are replaced in the order &lt;, &amp;, &#39;.
// So "&amp;#39;" first becomes "&#39;" and then an apostrophe, while "&amp;lt;" stops at "&lt;"
// because that step has already run.
TEST(LineScan, DecodeXMLText) {
  const std::pair<const char*, const char*> cases[] = {
      {"  \t abc \r", "abc"},
      {"   ", ""},
      {"a &lt; b", "a < b"},
      {"A &amp; B", "A & B"},
      {"O&#39;Brien", "O'Brien"},
      {"&amp;#39;", "'"},                 // the order of the replacements matters
      {"&amp;lt;", "&lt;"},
      {"&gt; &quot; &reg; &apos;", "&gt; &quot; &reg; &apos;"},  // kept as written
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DecodeXMLText(in), out) << in;
}

TEST(LineScan, ValueEncoding) {
  std::string v = "\xC5\x91r";  // "őr" in UTF-8
  ValueToCp1250(v, "UTF-8");
  EXPECT_EQ(v, W("őr"));
  v = "\xF5r";  // Windows-1250 "őr" in a UTF-8 document: not UTF-8
  ValueToCp1250(v, "UTF-8");
  // Invalid UTF-8 empties the whole value, with no error and no partial text.
  EXPECT_EQ(v, "");
  v = "\xC5\x91r";
  ValueToCp1250(v, "WINDOWS-1250");  // byte for byte
  EXPECT_EQ(v, "\xC5\x91r");
  EXPECT_TRUE(ContainsNoCaseAscii("<?XML version", "<?xml"));
  // A text shorter than the pattern is simply no match.
  EXPECT_FALSE(ContainsNoCaseAscii("<?xm", "<?xml"));
}
