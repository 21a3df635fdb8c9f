// The .xlsx package below the cells: ZIP records, ZIP64, chunked packing, texts
// that XML cannot hold as they are.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "common/codepage.h"
#include "common/errors.h"
#include "export/workbook_writer.h"
#include "export/workbook_writer_impl.h"
#include "export/xlsx_text.h"
#include "export/zip_package.h"
#include "export_test_support.h"

using namespace varno;
using namespace varno::test;

namespace {

uint32_t U32(const std::string& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint64_t U64(const std::string& b, size_t at) {
  uint64_t v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}
uint16_t U16(const std::string& b, size_t at) {
  uint16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

// Records of a part of 5 GiB: the values that do not fit 32 bits go into ZIP64
// fields, and only those.
TEST(ZipRecords, SizesAndOffsetsBeyond4GiB) {
  zip::Entry e;
  e.name = "xl/worksheets/sheet1.xml";
  e.crc = 0x12345678;
  e.size = 5ull << 30;
  e.compressed = 700u << 20;  // fits
  e.offset = 6ull << 30;

  const std::string central = zip::CentralHeader(e);
  EXPECT_EQ(U16(central, 6), 45) << "version needed";
  EXPECT_EQ(U32(central, 20), 700u << 20) << "compressed size stays in its field";
  EXPECT_EQ(U32(central, 24), 0xFFFFFFFFu);
  EXPECT_EQ(U32(central, 42), 0xFFFFFFFFu);
  ASSERT_EQ(U16(central, 30), 4 + 16) << "extra field: the size and the offset";
  const size_t extra = 46 + e.name.size();
  EXPECT_EQ(U16(central, extra), 1);
  EXPECT_EQ(U64(central, extra + 4), 5ull << 30);
  EXPECT_EQ(U64(central, extra + 12), 6ull << 30);

  const std::string local = zip::LocalHeader(e, true);
  EXPECT_EQ(U16(local, 4), 45);
  EXPECT_EQ(U32(local, 18), 0xFFFFFFFFu) << "a local ZIP64 field holds both sizes";
  EXPECT_EQ(U32(local, 22), 0xFFFFFFFFu);
  EXPECT_EQ(U64(local, 30 + e.name.size() + 4), 5ull << 30);
  EXPECT_EQ(U64(local, 30 + e.name.size() + 12), 700u << 20);

  e.size = 1000;
  e.offset = 0;
  const std::string small = zip::CentralHeader(e);
  EXPECT_EQ(U16(small, 6), 20);
  EXPECT_EQ(U16(small, 30), 0) << "no extra field";
  EXPECT_EQ(zip::LocalHeader(e, false).size(), 30 + e.name.size());

  EXPECT_EQ(zip::EndRecords(12, 900, 4000).size(), 22u);
  const std::string end = zip::EndRecords(12, 900, 5ull << 30);
  ASSERT_EQ(end.size(), 56u + 20u + 22u);
  EXPECT_EQ(U32(end, 0), 0x06064b50u);
  EXPECT_EQ(U64(end, 48), 5ull << 30);
  EXPECT_EQ(U32(end, 56), 0x07064b50u);
  EXPECT_EQ(U64(end, 64), (5ull << 30) + 900) << "the locator points at the ZIP64 end record";
  EXPECT_EQ(U16(end, 76 + 10), 12) << "the count still fits";
  EXPECT_EQ(U32(end, 76 + 16), 0xFFFFFFFFu);
}

class SmallLimits : public testing::Test {
 protected:
  TempDir dir;
};

// With the ZIP64 threshold at 3,000 bytes and 4 KiB chunks, a workbook of a few
// hundred KB has parts above and below it, a streamed sheet that crosses it half
// way, a sheet that waits for the file while another streams, and the central
// directory beyond it. Every record must be where the values need it, and the
// cells must read back.
TEST_F(SmallLimits, Zip64WhereValuesReachTheThreshold) {
  constexpr uint64_t kThreshold = 3000;
  const ZipLimits small{kThreshold, 4096};
  const std::string path = dir / "zip64.xlsx";
  constexpr int kRows = 3000;
  {
    auto w = NewXlsxWriter(path, small);
    w->AddSheet("small");
    w->AddSheet("big");
    w->AddSheet("side");
    w->WriteText(0, 0, 0, "alone", true);
    for (int r = 0; r < kRows; ++r) {
      w->WriteNumber(1, r, 0, r + 0.5);
      w->WriteText(1, r, 1, "name " + std::to_string(r % 97));
      w->WriteDate(1, r, 3, 40983 + r % 2 * 0.25);  // after a gap: a reference again
      w->WriteText(2, r, 0, "side " + std::to_string(r));
    }
    w->Save();
  }
  EXPECT_EQ(CheckZip(path, kThreshold), "");
  const WorkbookDump d = DumpWorkbook(path);
  ASSERT_EQ(d.sheets, (std::vector<std::string>{"small", "big", "side"}));
  EXPECT_EQ(d.Cell(0, 0, 0)->text, "alone");
  EXPECT_EQ(d.CellCount(1), 3 * kRows);
  EXPECT_EQ(d.CellCount(2), kRows);
  for (int r : {0, 1, 1500, kRows - 1}) {
    SCOPED_TRACE(r);
    ASSERT_NE(d.Cell(1, r, 3), nullptr);
    EXPECT_EQ(d.Cell(1, r, 0)->number, r + 0.5);
    EXPECT_EQ(d.Cell(1, r, 1)->text, "name " + std::to_string(r % 97));
    EXPECT_EQ(d.Cell(1, r, 2), nullptr);
    EXPECT_EQ(d.Cell(1, r, 3)->number, 40983 + r % 2 * 0.25);
    EXPECT_EQ(d.Cell(1, r, 3)->format, r % 2 ? 22 : 14);
    EXPECT_EQ(d.Cell(2, r, 0)->text, "side " + std::to_string(r));
  }
  // The same workbook at the real threshold has no ZIP64 record at all.
  const std::string plain = dir / "plain.xlsx";
  {
    auto w = CreateWorkbookWriter(WorkbookKind::Xlsx, plain);
    w->AddSheet("big");
    for (int r = 0; r < kRows; ++r) w->WriteNumber(0, r, 0, r);
    w->Save();
  }
  EXPECT_EQ(CheckZip(plain), "");
}

// One worker per core, as many as a quarter of the memory pays for, one at the least.
TEST(PackerWorkers, FitTheCoresAndTheMemory) {
  constexpr size_t kChunk = size_t{1} << 20;
  const uint64_t cost = WorkerCost(kChunk);
  EXPECT_GT(cost, kChunk * 2) << "a worker has two chunks in flight";
  EXPECT_LT(cost, uint64_t{16} << 20);
  const struct {
    unsigned cores;
    uint64_t memory;
    unsigned workers;
  } cases[] = {
      {15, uint64_t{64} << 30, 15},  // the cores bound
      {2, uint64_t{64} << 30, 2},
      {15, 4 * cost * 3, 3},  // the memory bounds
      {15, 4 * cost * 4 - 1, 3},
      {15, 4 * cost - 1, 1},  // one at the least
      {15, 0, 1},
      {0, 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PackerWorkers(MachineRoom{c.cores, c.memory}, kChunk), c.workers) << c.cores << " cores, " << c.memory;
  }
  const MachineRoom now = MachineRoomNow();
  EXPECT_GE(now.cores, 1u);
  EXPECT_GE(PackerWorkers(now, kChunk), 1u);
}

// The workers the system refuses to start (from the `refuseFrom`-th on) are done
// without; with none the calling thread packs. Every part still reads back byte
// for byte, also one of random letters that packs to more than the first room a
// chunk gets (packed again with more).
unsigned refuseFrom = 0;
bool RefuseFrom(unsigned index) { return index >= refuseFrom; }

TEST_F(SmallLimits, WorkersTheSystemRefusesAreDoneWithout) {
  std::string rows = "<rows>", letters = "<letters>";
  for (int r = 0; r < 20000; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c><v>" + std::to_string(r % 7) + "</v></c></row>";
  std::mt19937 random(7);
  for (int i = 0; i < 300000; ++i) letters.push_back(static_cast<char>('A' + random() % 52 + (random() % 2) * 6));
  rows += "</rows>";
  letters += "</letters>";
  const struct {
    unsigned refuseFrom;
    unsigned workers;
  } cases[] = {{0, 0}, {1, 1}, {3, 3}, {99, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refuseFrom);
    refuseFrom = c.refuseFrom;
    ZipLimits limits;
    limits.chunkSize = 64 * 1024;
    limits.workers = 4;
    limits.refuseWorker = RefuseFrom;
    const std::string path = dir / ("refused" + std::to_string(c.refuseFrom) + ".zip");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    {
      ZipPackage zip(fd, path, dir.path(), limits);
      EXPECT_EQ(zip.Workers(), c.workers);
      const int a = zip.AddPart("rows.xml"), b = zip.AddPart("letters.xml");
      for (size_t at = 0; at < rows.size() || at < letters.size(); at += 5000) {  // side by side
        if (at < rows.size()) zip.Append(a, std::string_view(rows).substr(at, 5000));
        if (at < letters.size()) zip.Append(b, std::string_view(letters).substr(at, 5000));
      }
      zip.Close();
    }
    ::close(fd);
    EXPECT_EQ(CheckZip(path), "");
    for (const auto& [name, content] : {std::pair{"rows.xml", &rows}, std::pair{"letters.xml", &letters}}) {
      std::string back;
      ASSERT_EQ(varno::test::Run(
                    {"/usr/bin/python3", "-c",
                     "import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))",
                     path, name},
                    &back),
                0);
      EXPECT_TRUE(back == *content) << name << ": " << back.size() << " bytes back of " << content->size();
    }
  }
}

TEST(XlsxText, EscapesWhatXmlCannotHold) {
  const std::pair<std::string, std::string> cases[] = {
      {"a & b <c> \"q\" 'x'", "a &amp; b &lt;c&gt; \"q\" 'x'"},
      {W("árvíztűrő ŐŰ"), "árvíztűrő ŐŰ"},
      {std::string("a\0b", 3), "a_x0000_b"},
      {"\x01\x08\x0B\x0C\x0E\x1F", "_x0001__x0008__x000B__x000C__x000E__x001F_"},
      {"tab\tline\n", "tab\tline\n"},
      {"cr\r\n", "cr_x000D_\n"},  // a reader would turn it into a line feed
      {"_x0041_ _X00aF_ _x005F_", "_x005F_x0041_ _x005F_X00aF_ _x005F_x005F_"},
      {"_x41_ _xZZZZ_ _x0041 x0041_", "_x41_ _xZZZZ_ _x0041 x0041_"},  // not of that shape
  };
  for (const auto& [text, xml] : cases) EXPECT_EQ(XlsxText(text), xml) << Cp1250ToUtf8(text);

  char buf[256];
  for (const std::string text : {"plain", " lead", "trail\n", "\tboth ", "in side", ""}) {
    const char* end = PutSharedString(buf, text);
    const std::string item(static_cast<const char*>(buf), end);
    EXPECT_EQ(item.size(), SharedStringXmlSize(text)) << text;
    const bool preserve = !text.empty() && (text.front() <= ' ' || text.back() <= ' ');
    EXPECT_EQ(item, std::string(preserve ? "<si><t xml:space=\"preserve\">" : "<si><t>") + text + "</t></si>");
  }
  EXPECT_EQ(XmlAttribute("a\"b&c\x01"), "a&quot;b&amp;c");
}

TEST(XlsxWriter, ColumnWidthsComeBeforeTheSecondRow) {
  TempDir dir;
  auto w = CreateWorkbookWriter(WorkbookKind::Xlsx, dir / "w.xlsx");
  w->AddSheet("s");
  w->WriteText(0, 0, 0, "heading", true);
  w->SetColumnWidth(0, 0, 20);  // still in the first row
  w->WriteNumber(0, 1, 0, 1);
  EXPECT_THROW(w->SetColumnWidth(0, 1, 20), Error);
}

}  // namespace
