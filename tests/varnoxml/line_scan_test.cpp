#include "varnoxml/line_reader.h"
#include "varnoxml/line_scan.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "doc_fixture.h"

using namespace varno;
using varno::test::TempDir;

namespace {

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

TEST(LineReader, LineEnds) {
  struct Case {
    const char* name;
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
  // Lines that straddle the block border, one longer than a whole block, and a CR
  // LF split between two blocks.
  const size_t block = LineReader::kBlockSize;
  const std::string first(block - 3, 'a');
  const std::string huge(block * 2 + 17, 'b');
  std::string bytes = first + "xy\r\n" + huge + "\n" + "tail";
  TempDir dir;
  auto lines = ReadAll(dir.Write("big.txt", bytes));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], first + "xy");
  EXPECT_EQ(lines[1], huge);
  EXPECT_EQ(lines[2], "tail");
}

TEST(LineReader, OpenFailureIsAFileError) {
  LineReader r;
  EXPECT_THROW(r.Open("/nonexistent/folder/x.xml"), FileError);
  std::string_view line;
  EXPECT_FALSE(r.ReadLine(line));
}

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
    EXPECT_EQ(ElementValue(c.line, TagPattern(c.name)), c.value) << c.line;
  }
  EXPECT_TRUE(HasElement("<SztTetID>5</SztTetID>", TagPattern("Szt")));
  EXPECT_TRUE(IsSectionStart("  <Cegadatok>", TagPattern("Cegadatok")));
  EXPECT_TRUE(IsSectionStart("<Cegadatok><Nev>x</Nev>", TagPattern("Cegadatok")));
  EXPECT_FALSE(IsSectionStart("<Naplok>4</Naplok>", TagPattern("Naplok")));
  EXPECT_FALSE(IsSectionStart("<naplok>", TagPattern("Naplok")));  // case-sensitive
}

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
  EXPECT_EQ(v, "");
  v = "\xC5\x91r";
  ValueToCp1250(v, "WINDOWS-1250");  // byte for byte
  EXPECT_EQ(v, "\xC5\x91r");
  EXPECT_TRUE(ContainsNoCaseAscii("<?XML version", "<?xml"));
  EXPECT_FALSE(ContainsNoCaseAscii("<?xm", "<?xml"));
}
