// The .xls form: a BIFF8 workbook stream ("Workbook") inside an OLE2 compound
// file written with libgsf.
//
// The workbook globals must come before the sheets in the stream, and they hold
// the shared string table, which is complete only when every cell has been
// written. So each sheet's cell table (ROW, cell and DBCELL records, in blocks of
// 32 rows as Excel writes them) goes to a temporary file as the rows come; Save()
// then writes the globals with the string table and copies each sheet behind them,
// knowing every stream offset that the BOUNDSHEET, INDEX and EXTSST records need.
#include <fcntl.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/safe_file.h"
#include "export/spill_buffer.h"
#include "export/string_pool.h"
#include "export/workbook_writer_impl.h"
#include "export/xls_records.h"

namespace varno {
namespace {

using namespace biff;

// How often Save() reports its progress, in bytes.
constexpr uint64_t kProgressStep = 4 << 20;

// Unicode of every Windows-1250 byte, computed once.
const char16_t* UnicodeTable() {
  static const auto table = [] {
    std::vector<char16_t> t(256);
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = static_cast<char16_t>(Cp1250ToUnicode(static_cast<unsigned char>(c)));
    return t;
  }();
  return table.data();
}

// True when every character of the Windows-1250 text is U+00FF or below, so that
// BIFF8's compressed (8-bit) string form holds it.
bool FitsCompressed(std::string_view text, const char16_t* uni) {
  for (unsigned char c : text) {
    if (uni[c] > 0xFF) return false;
  }
  return true;
}

// The RK form of a number (4 bytes instead of 8), when it holds the value exactly.
bool ToRk(double v, uint32_t& rk) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  if ((bits & 0x3FFFFFFFFull) == 0) {  // the upper 30 bits of the double say it all
    rk = static_cast<uint32_t>(bits >> 32);
    return true;
  }
  constexpr double kMin = -536870912.0, kMax = 536870911.0;  // 30-bit signed integers
  if (v >= kMin && v <= kMax && std::trunc(v) == v) {
    rk = (static_cast<uint32_t>(static_cast<int32_t>(v)) << 2) | 2u;
    return true;
  }
  const double h = std::nearbyint(v * 100.0);
  if (h >= kMin && h <= kMax && h / 100.0 == v) {
    rk = (static_cast<uint32_t>(static_cast<int32_t>(h)) << 2) | 3u;
    return true;
  }
  return false;
}

enum class CellType : uint8_t { Number, Text, Blank };

struct Cell {
  uint16_t col;
  uint16_t xf;
  CellType type;
  uint32_t sst;
  double number;
};

struct Sheet {
  std::string name;             // Windows-1250
  std::vector<double> widths;   // characters per column; < 0: not set
  int rowMin = -1, rowMax = -1, colMin = kXlsMaxColumns, colMax = -1;
  // The row being filled.
  int row = -1;
  std::vector<Cell> cells;
  // The 32-row block being filled: its ROW records and cell records.
  int block = -1;
  std::vector<uint8_t> blockRows;
  std::vector<uint8_t> blockCells;
  std::vector<uint32_t> firstCellOffsets;  // of each row's first cell in blockCells
  // The sheet's cell table so far, and where its DBCELL records lie in it.
  SpillBuffer table;
  std::vector<uint64_t> dbcells;

  Sheet(std::string n, const std::string* folder, const std::string* target)
      : name(std::move(n)), table(folder, target) {}
};

class XlsWriter final : public WorkbookWriter {
 public:
  explicit XlsWriter(const WriteTarget& target) : file_(target), folder_(file_.Folder()), target_(target.path) {}

  int AddSheet(std::string_view name) override {
    Usable();
    CheckSheetName(name, names_);
    names_.emplace_back(name);
    sheets_.emplace_back(std::string(name), &folder_, &target_);
    return static_cast<int>(sheets_.size()) - 1;
  }

  void SetColumnWidth(int sheet, int column, double characters) override {
    Sheet& s = SheetAt(sheet);
    CheckColumn(column, kXlsMaxColumns);
    CheckFinite(characters);
    if (s.widths.size() <= static_cast<size_t>(column)) s.widths.resize(static_cast<size_t>(column) + 1, -1.0);
    s.widths[static_cast<size_t>(column)] = characters;
  }

  void WriteNumber(int sheet, int row, int column, double value) override {
    CheckFinite(value);
    Put(sheet, row, column, Cell{0, kXfGeneral, CellType::Number, 0, value});
  }

  void WriteDate(int sheet, int row, int column, double serial) override {
    CheckFinite(serial);
    uint16_t xf = kXfDate;
    switch (DateFormatOf(serial)) {
      case DateFormat::Date: xf = kXfDate; break;
      case DateFormat::Time: xf = kXfTime; break;
      case DateFormat::DateTime: xf = kXfDateTime; break;
    }
    Put(sheet, row, column, Cell{0, xf, CellType::Number, 0, serial});
  }

  void WriteAmount(int sheet, int row, int column, double value) override {
    CheckFinite(value);
    Put(sheet, row, column, Cell{0, kXfAmount, CellType::Number, 0, value});
  }

  void WriteAmountBlank(int sheet, int row, int column) override {
    Put(sheet, row, column, Cell{0, kXfAmount, CellType::Blank, 0, 0});
  }

  void WriteText(int sheet, int row, int column, std::string_view text, bool bold) override {
    if (text.size() > static_cast<size_t>(kMaxCellTextLength))
      throw Error(W("Túl hosszú szöveg egy cellában (legfeljebb 32767 karakter)."));
    const uint16_t xf = bold ? kXfBold : kXfGeneral;
    if (text.empty()) {
      if (bold) Put(sheet, row, column, Cell{0, xf, CellType::Blank, 0, 0});
      else Position(sheet, row, column);  // checked like any other write
      return;
    }
    Sheet& s = Position(sheet, row, column);
    s.cells.push_back(Cell{static_cast<uint16_t>(column), xf, CellType::Text, strings_.Intern(text), 0});
  }


  int SheetCount() const override { return static_cast<int>(sheets_.size()); }

 protected:
  void DoSave(SaveProgress* progress) override;

 private:
  void Usable() const { CheckUsable(!closed_); }

  Sheet& SheetAt(int sheet) {
    Usable();
    CheckSheetIndex(sheet, sheets_.size());
    return sheets_[static_cast<size_t>(sheet)];
  }

  // The sheet, positioned on `row`: a new row closes the previous one.
  Sheet& Position(int sheet, int row, int column) {
    Sheet& s = SheetAt(sheet);
    CheckColumn(column, kXlsMaxColumns);
    CheckRow(row, kXlsMaxRows, s.row);
    if (row != s.row) {
      EndRow(s);
      if (row / kRowsPerBlock != s.block) {
        EndBlock(s);
        s.block = row / kRowsPerBlock;
      }
      s.row = row;
    }
    return s;
  }

  void Put(int sheet, int row, int column, Cell cell) {
    Sheet& s = Position(sheet, row, column);
    cell.col = static_cast<uint16_t>(column);
    s.cells.push_back(cell);
  }

  void EndRow(Sheet& s);
  void EndBlock(Sheet& s);
  std::vector<uint8_t> Globals(const std::vector<uint64_t>& sheetSizes);
  std::vector<uint8_t> SheetHead(const Sheet& s, uint64_t start);
  std::vector<uint8_t> SheetTail(size_t index);

  ReplacingFile file_;
  std::string folder_;
  std::string target_;
  std::vector<Sheet> sheets_;
  std::vector<std::string> names_;
  StringPool strings_;
  uint32_t stringRefs_ = 0;  // LABELSST cells written
  bool closed_ = false;
};

void XlsWriter::EndRow(Sheet& s) {
  if (s.cells.empty()) return;
  auto& cells = s.cells;
  // Cells in column order; of two writes to one cell the later one stays.
  std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.col < b.col; });
  size_t kept = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i + 1 < cells.size() && cells[i + 1].col == cells[i].col) continue;
    cells[kept++] = cells[i];
  }
  cells.resize(kept);

  const uint16_t rw = static_cast<uint16_t>(s.row);
  s.firstCellOffsets.push_back(static_cast<uint32_t>(s.blockCells.size()));
  Rec row(s.blockRows, kRow);
  row.U16(rw);
  row.U16(cells.front().col);
  row.U16(static_cast<uint16_t>(cells.back().col + 1));
  row.U16(kRowHeight);
  row.U16(0);
  row.U16(0);
  row.U32(kRowFlags);
  row.End();

  for (const Cell& c : cells) {
    switch (c.type) {
      case CellType::Text: {
        Rec r(s.blockCells, kLabelSst);
        r.U16(rw); r.U16(c.col); r.U16(c.xf); r.U32(c.sst);
        r.End();
        ++stringRefs_;
        break;
      }
      case CellType::Blank: {
        Rec r(s.blockCells, kBlank);
        r.U16(rw); r.U16(c.col); r.U16(c.xf);
        r.End();
        break;
      }
      case CellType::Number: {
        uint32_t rk;
        if (ToRk(c.number, rk)) {
          Rec r(s.blockCells, kRk);
          r.U16(rw); r.U16(c.col); r.U16(c.xf); r.U32(rk);
          r.End();
        } else {
          Rec r(s.blockCells, kNumber);
          r.U16(rw); r.U16(c.col); r.U16(c.xf); r.F64(c.number);
          r.End();
        }
        break;
      }
    }
  }
  if (s.rowMin < 0) s.rowMin = s.row;
  s.rowMax = s.row;
  s.colMin = std::min<int>(s.colMin, cells.front().col);
  s.colMax = std::max<int>(s.colMax, cells.back().col);
  cells.clear();
}

// Writes the block: its ROW records, its cells, then the DBCELL record that
// points back at them.
void XlsWriter::EndBlock(Sheet& s) {
  const size_t rows = s.firstCellOffsets.size();
  if (rows == 0) return;
  s.table.Append(s.blockRows.data(), s.blockRows.size());
  s.table.Append(s.blockCells.data(), s.blockCells.size());
  s.dbcells.push_back(s.table.Size());
  std::vector<uint8_t> db;
  Rec r(db, kDbCell);
  r.U32(static_cast<uint32_t>(s.blockRows.size() + s.blockCells.size()));
  // First offset: from the end of the first ROW record to the first cell; then
  // from each row's first cell to the next row's.
  r.U16(static_cast<uint16_t>((rows - 1) * kRowRecordSize + s.firstCellOffsets[0]));
  for (size_t i = 1; i < rows; ++i) r.U16(static_cast<uint16_t>(s.firstCellOffsets[i] - s.firstCellOffsets[i - 1]));
  r.End();
  s.table.Append(db.data(), db.size());
  s.blockRows.clear();
  s.blockCells.clear();
  s.firstCellOffsets.clear();
}

// A BIFF8 string: the character count (8 or 16 bits), the option byte, then the
// characters in the compressed form when they all fit it, else in UTF-16.
void PutString(Rec& r, std::string_view text, bool shortCount, const char16_t* uni) {
  const bool wide = !FitsCompressed(text, uni);
  if (shortCount) r.U8(static_cast<uint8_t>(text.size()));
  else r.U16(static_cast<uint16_t>(text.size()));
  r.U8(wide ? 1 : 0);
  for (unsigned char c : text) {
    if (wide) r.U16(uni[c]);
    else r.U8(static_cast<uint8_t>(uni[c]));
  }
}

// A record that holds one 16-bit value.
void PutRecord16(std::vector<uint8_t>& b, uint16_t id, uint16_t value) {
  Rec r(b, id);
  r.U16(value);
  r.End();
}

// A record without data.
void PutEmptyRecord(std::vector<uint8_t>& b, uint16_t id) {
  Rec r(b, id);
  r.End();
}

// The workbook's opening records: interface and writer, code page, the sheet tab
// order, protection (none), the book window and the calculation settings.
void PutBookSettings(std::vector<uint8_t>& g, size_t sheetCount) {
  PutRecord16(g, kInterfaceHdr, kCodepageUtf16);
  PutRecord16(g, kMms, 0);
  PutEmptyRecord(g, kInterfaceEnd);
  {
    // User name: none; the record is space-padded to its fixed size.
    Rec r(g, kWriteAccess);
    r.U16(0);
    r.U8(0);
    for (int i = 3; i < kWriteAccessSize; ++i) r.U8(' ');
    r.End();
  }
  PutRecord16(g, kCodepage, kCodepageUtf16);
  PutRecord16(g, kDsf, 0);
  {
    Rec r(g, kTabId);
    for (size_t i = 0; i < sheetCount; ++i) r.U16(static_cast<uint16_t>(i + 1));
    r.End();
  }
  PutRecord16(g, kFnGroupCount, 14);
  PutRecord16(g, kWindowProtect, 0);
  PutRecord16(g, kProtect, 0);
  PutRecord16(g, kPassword, 0);
  PutRecord16(g, kProt4Rev, 0);
  PutRecord16(g, kProt4RevPass, 0);
  PutRecord16(g, kBackup, 0);
  PutRecord16(g, kHideObj, 0);
  {
    Rec r(g, kWindow1);
    r.U16(0x01E0); r.U16(0x005A); r.U16(0x3FCF); r.U16(0x2A4E);  // position and size, twips
    r.U16(0x0038);  // horizontal and vertical scroll bars, sheet tabs
    r.U16(0);       // active sheet
    r.U16(0);       // first visible tab
    r.U16(1);       // selected sheets
    r.U16(0x0258);  // tab bar width, per mille
    r.End();
  }
  PutRecord16(g, kDateMode, 0);  // the 1900 date system
  PutRecord16(g, kPrecision, 1);
  PutRecord16(g, kRefreshAll, 0);
  PutRecord16(g, kBookBool, 0);
}

// Fonts 0-3 (Excel's four standard fonts), then 5 in bold: there is no font 4.
void PutFonts(std::vector<uint8_t>& g, const char16_t* uni) {
  for (int i = 0; i < 5; ++i) {
    const bool bold = i == 4;
    Rec r(g, kFont);
    r.U16(200);                    // 10 pt, in twentieths of a point
    r.U16(bold ? 0x0001 : 0x0000); // bit 0 marks bold for readers of the older layout
    r.U16(0x7FFF);                 // automatic colour
    r.U16(bold ? 700 : 400);
    r.U16(0);                      // no super- or subscript
    r.U8(0);                       // no underline
    r.U8(2);                       // swiss family
    r.U8(0);                       // ANSI character set
    r.U8(0);
    PutString(r, "Arial", true, uni);
    r.End();
  }
}

void PutXf(std::vector<uint8_t>& g, uint16_t font, uint16_t format, bool style, uint8_t used) {
  Rec r(g, kXf);
  r.U16(font);
  r.U16(format);
  r.U16(style ? 0xFFF5 : 0x0001);  // locked; a style has no parent, a cell has Normal
  r.U8(0x20);                      // general horizontal, bottom vertical alignment
  r.U8(0);                         // no rotation
  r.U8(0);                         // no indent
  r.U8(used);                      // attributes that differ from the parent style
  r.U32(0);                        // no borders
  r.U32(0);
  r.U16(0x20C0);                   // pattern colours: window foreground and background
  r.End();
}

// 15 style XFs (Normal, then the 14 that Excel always writes), the cell XFs, and
// the Normal style on XF 0.
void PutXfsAndStyle(std::vector<uint8_t>& g) {
  PutXf(g, 0, 0, true, 0x00);
  for (int i = 1; i <= 14; ++i) PutXf(g, i <= 2 ? 1 : (i <= 4 ? 2 : 0), 0, true, 0xF4);
  PutXf(g, 0, 0, false, 0x00);                                                 // 15 General
  PutXf(g, kFontBold, 0, false, kUsedFont);                                    // 16 bold
  PutXf(g, 0, static_cast<uint16_t>(DateFormat::Date), false, kUsedFormat);    // 17
  PutXf(g, 0, static_cast<uint16_t>(DateFormat::DateTime), false, kUsedFormat);  // 18
  PutXf(g, 0, static_cast<uint16_t>(DateFormat::Time), false, kUsedFormat);    // 19
  PutXf(g, 0, kAmountFormat, false, kUsedFormat);                              // 20
  Rec r(g, kStyle);
  r.U16(0x8000);  // built-in style on XF 0
  r.U8(0);        // Normal
  r.U8(0xFF);
  r.End();
}

// One BOUNDSHEET per sheet. Returns where in `g` each sheet's stream offset goes,
// to be filled in once the globals' size is known.
std::vector<size_t> PutSheetDirectory(std::vector<uint8_t>& g, const std::vector<Sheet>& sheets, const char16_t* uni) {
  std::vector<size_t> offsetAt;
  for (const Sheet& s : sheets) {
    Rec r(g, kBoundSheet);
    offsetAt.push_back(g.size());
    r.U32(0);  // stream offset of the sheet's BOF
    r.U8(0);   // visible
    r.U8(0);   // worksheet
    PutString(r, s.name, true, uni);
    r.End();
  }
  return offsetAt;
}

void PutCountry(std::vector<uint8_t>& g) {
  Rec r(g, kCountry);
  r.U16(1);
  r.U16(36);  // Hungary
  r.End();
}

// Where EXTSST finds every `perBucket`-th string of the shared string table.
struct SstIndex {
  struct Bucket { uint32_t pos; uint16_t offset; };
  size_t perBucket = 8;
  std::vector<Bucket> buckets;
};

// Shared strings, split over CONTINUE records. A string's header goes together
// with its first character; a string that goes on in the next record continues
// with an option byte; UTF-16 characters are never cut in two.
SstIndex PutSharedStrings(std::vector<uint8_t>& g, const StringPool& strings, uint32_t refs, const char16_t* uni) {
  const size_t unique = strings.Count();
  SstIndex index;
  index.perBucket = std::clamp<size_t>((unique + 127) / 128, 8, 0xFFFF);
  size_t recStart = g.size();
  PutU16(g, kSst);
  PutU16(g, 0);
  PutU32(g, refs);
  PutU32(g, static_cast<uint32_t>(unique));
  size_t used = 8;
  auto close = [&] { PatchU16(g, recStart + 2, static_cast<uint16_t>(used)); };
  auto next = [&] {
    close();
    recStart = g.size();
    PutU16(g, kContinue);
    PutU16(g, 0);
    used = 0;
  };
  for (size_t i = 0; i < unique; ++i) {
    const std::string_view text = strings.At(i);
    const bool wide = !FitsCompressed(text, uni);
    const size_t charSize = wide ? 2 : 1;
    const size_t atom = 3 + (text.empty() ? 0 : charSize);
    if (used + atom > kMaxRecordData) next();
    if (i % index.perBucket == 0 && index.buckets.size() < kMaxExtSstBuckets)
      index.buckets.push_back({static_cast<uint32_t>(g.size()), static_cast<uint16_t>(g.size() - recStart)});
    PutU16(g, static_cast<uint16_t>(text.size()));
    g.push_back(wide ? 1 : 0);
    used += 3;
    size_t k = 0;
    while (k < text.size()) {
      const size_t room = (kMaxRecordData - used) / charSize;
      if (room == 0) {
        next();
        g.push_back(wide ? 1 : 0);
        used = 1;
        continue;
      }
      const size_t n = std::min(room, text.size() - k);
      for (size_t j = k; j < k + n; ++j) {
        const char16_t u = uni[static_cast<unsigned char>(text[j])];
        if (wide) PutU16(g, u);
        else g.push_back(static_cast<uint8_t>(u));
      }
      used += n * charSize;
      k += n;
    }
  }
  close();
  return index;
}

void PutExtSst(std::vector<uint8_t>& g, const SstIndex& index) {
  Rec r(g, kExtSst);
  r.U16(static_cast<uint16_t>(index.perBucket));
  for (const SstIndex::Bucket& b : index.buckets) {
    r.U32(b.pos);
    r.U16(b.offset);
    r.U16(0);
  }
  r.End();
}

std::vector<uint8_t> XlsWriter::Globals(const std::vector<uint64_t>& sheetSizes) {
  const char16_t* uni = UnicodeTable();
  std::vector<uint8_t> g;
  g.reserve(4096);
  WriteBof(g, kBofGlobals);
  PutBookSettings(g, sheets_.size());
  PutFonts(g, uni);
  PutXfsAndStyle(g);
  PutRecord16(g, kUsesElfs, 0);
  const std::vector<size_t> offsetAt = PutSheetDirectory(g, sheets_, uni);
  PutCountry(g);
  PutExtSst(g, PutSharedStrings(g, strings_, stringRefs_, uni));
  PutEmptyRecord(g, kEof);

  // The sheets follow the globals in order.
  uint64_t pos = g.size();
  for (size_t i = 0; i < sheets_.size(); ++i) {
    if (pos > 0xFFFFFFFFull) ThrowWriteError(target_, W("a munkafüzet túl nagy az .xls formához"));
    PatchU32(g, offsetAt[i], static_cast<uint32_t>(pos));
    pos += sheetSizes[i];
  }
  return g;
}

// The sheet's calculation, print and page setup records.
void PutSheetSettings(std::vector<uint8_t>& b) {
  PutRecord16(b, kCalcMode, 1);     // automatic
  PutRecord16(b, kCalcCount, 100);
  PutRecord16(b, kRefMode, 1);      // A1 references
  PutRecord16(b, kIteration, 0);
  { Rec r(b, kDelta); r.F64(0.001); r.End(); }
  PutRecord16(b, kSaveRecalc, 1);
  PutRecord16(b, kPrintHeaders, 0);
  PutRecord16(b, kPrintGridLines, 0);
  PutRecord16(b, kGridSet, 1);
  { Rec r(b, kGuts); r.U32(0); r.U32(0); r.End(); }
  { Rec r(b, kDefaultRowHeight); r.U16(0); r.U16(kRowHeight); r.End(); }
  PutRecord16(b, kWsBool, 0x04C1);
  PutEmptyRecord(b, kHeader);  // no page header or footer
  PutEmptyRecord(b, kFooter);
  PutRecord16(b, kHCenter, 0);
  PutRecord16(b, kVCenter, 0);
  Rec r(b, kSetup);
  r.U16(9);       // A4
  r.U16(100);     // scale
  r.U16(1);       // first page number
  r.U16(1);       // fit to width
  r.U16(1);       // fit to height
  r.U16(0x0044);  // portrait not set by the user; no printer data
  r.U16(0x012C);  // 300 dpi
  r.U16(0x012C);
  r.F64(0.5);     // header margin, inches
  r.F64(0.5);     // footer margin
  r.U16(1);       // copies
  r.End();
}

// Column widths in 1/256 of a character; neighbouring equal widths share a record.
void PutColumnWidths(std::vector<uint8_t>& b, const std::vector<double>& widths) {
  for (size_t c = 0; c < widths.size();) {
    if (widths[c] < 0) {
      ++c;
      continue;
    }
    size_t last = c;
    while (last + 1 < widths.size() && widths[last + 1] == widths[c]) ++last;
    const double units = std::clamp(std::round(widths[c] * 256.0), 0.0, 65535.0);
    Rec r(b, kColInfo);
    r.U16(static_cast<uint16_t>(c));
    r.U16(static_cast<uint16_t>(last));
    r.U16(static_cast<uint16_t>(units));
    r.U16(kXfGeneral);
    r.U16(0x0002);  // width set by the user
    r.U16(0);
    r.End();
    c = last + 1;
  }
}

// The cells' range: first row, last row + 1, first column, last column + 1.
void PutDimensions(std::vector<uint8_t>& b, const Sheet& s) {
  const bool empty = s.rowMin < 0;
  Rec r(b, kDimensions);
  r.U32(empty ? 0 : static_cast<uint32_t>(s.rowMin));
  r.U32(empty ? 0 : static_cast<uint32_t>(s.rowMax + 1));
  r.U16(empty ? 0 : static_cast<uint16_t>(s.colMin));
  r.U16(empty ? 0 : static_cast<uint16_t>(s.colMax + 1));
  r.U16(0);
  r.End();
}

std::vector<uint8_t> XlsWriter::SheetHead(const Sheet& s, uint64_t start) {
  std::vector<uint8_t> h;
  WriteBof(h, kBofWorksheet);
  // INDEX comes next and points at DEFCOLWIDTH and at each DBCELL. Its size
  // depends only on the number of blocks, so the records behind it are written
  // first and the offsets computed from their sizes.
  const size_t indexSize = 4 + 16 + 4 * s.dbcells.size();
  std::vector<uint8_t> rest;
  PutSheetSettings(rest);
  const uint64_t defColWidthPos = start + h.size() + indexSize + rest.size();
  PutRecord16(rest, kDefColWidth, 8);
  PutColumnWidths(rest, s.widths);
  PutDimensions(rest, s);
  const uint64_t tableStart = start + h.size() + indexSize + rest.size();
  {
    const bool empty = s.rowMin < 0;
    Rec r(h, kIndex);
    r.U32(0);
    r.U32(empty ? 0 : static_cast<uint32_t>(s.rowMin));
    r.U32(empty ? 0 : static_cast<uint32_t>(s.rowMax + 1));
    r.U32(static_cast<uint32_t>(defColWidthPos));
    for (uint64_t db : s.dbcells) r.U32(static_cast<uint32_t>(tableStart + db));
    r.End();
  }
  h.insert(h.end(), rest.begin(), rest.end());
  return h;
}

std::vector<uint8_t> XlsWriter::SheetTail(size_t index) {
  std::vector<uint8_t> t;
  {
    Rec r(t, kWindow2);
    // Grid lines, headings, zeros, default grid colour, outline symbols; the
    // first sheet is the selected and shown one.
    r.U16(index == 0 ? 0x06B6 : 0x00B6);
    r.U16(0);     // first visible row
    r.U16(0);     // first visible column
    r.U16(0x40);  // grid colour: automatic
    r.U16(0);
    r.U16(0);     // page break preview zoom: default
    r.U16(0);     // normal zoom: default
    r.U32(0);
    r.End();
  }
  { Rec r(t, kEof); r.End(); }
  return t;
}

// libgsf objects of one save. Closing order matters: the stream, then the
// compound file, then the file output. If anything failed on the way, an error is
// set on the file output first, so that nothing more is written and libgsf lets go
// of everything properly.
struct GsfSave {
  GsfOutput* sink = nullptr;
  GsfOutfile* ole = nullptr;
  GsfOutput* stream = nullptr;
  bool closed = false;

  ~GsfSave() {
    if (!closed) {
      if (sink != nullptr && gsf_output_error(sink) == nullptr) gsf_output_set_error(sink, 0, "abandoned");
      Close();
    }
    if (stream != nullptr) g_object_unref(stream);
    if (ole != nullptr) g_object_unref(ole);
    if (sink != nullptr) g_object_unref(sink);
  }

  // True when every close succeeded.
  bool Close() {
    closed = true;
    bool ok = true;
    if (stream != nullptr && !gsf_output_is_closed(stream)) ok = gsf_output_close(stream) && ok;
    if (ole != nullptr && !gsf_output_is_closed(GSF_OUTPUT(ole))) ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    if (sink != nullptr && !gsf_output_is_closed(sink)) ok = gsf_output_close(sink) && ok;
    return ok;
  }

  // The first error libgsf recorded, as the reason of a FileError; empty when none.
  // A failed write of the file output carries the system's error number.
  std::string Error() const {
    for (GsfOutput* o : {sink, ole ? GSF_OUTPUT(ole) : nullptr, stream}) {
      if (o == nullptr) continue;
      const GError* e = gsf_output_error(o);
      if (e == nullptr) continue;
      if (o == sink && e->code > 0) return FileErrorReason(e->code);
      return e->message != nullptr && *e->message ? Utf8ToCp1250(e->message) : W("írási hiba");
    }
    return {};
  }
};

void XlsWriter::DoSave(SaveProgress* progress) {
  Usable();
  if (sheets_.empty()) AddSheet(W("Munka1"));  // a workbook has at least one sheet
  closed_ = true;
  for (Sheet& s : sheets_) {
    EndRow(s);
    EndBlock(s);
  }
  // Sizes first (the head's size does not depend on where the sheet starts).
  std::vector<uint64_t> sizes;
  for (size_t i = 0; i < sheets_.size(); ++i)
    sizes.push_back(SheetHead(sheets_[i], 0).size() + sheets_[i].table.Size() + SheetTail(i).size());
  const std::vector<uint8_t> globals = Globals(sizes);

  static std::once_flag gsfReady;
  std::call_once(gsfReady, [] { gsf_init(); });

  GsfSave gsf;
  gsf.sink = gsf_output_stdio_new_FILE(file_.TempPath().c_str(), file_.Stream(), TRUE);
  if (gsf.sink == nullptr) ThrowWriteError(target_, ENOMEM);
  gsf.ole = gsf_outfile_msole_new(gsf.sink);  // 512-byte sectors
  if (gsf.ole == nullptr) ThrowWriteError(target_, W("az OLE2 fájl nem hozható létre"));
  gsf.stream = gsf_outfile_new_child(gsf.ole, "Workbook", FALSE);
  if (gsf.stream == nullptr) ThrowWriteError(target_, W("az OLE2 fájl nem hozható létre"));

  uint64_t total = globals.size();
  for (uint64_t n : sizes) total += n;
  uint64_t done = 0, nextReport = 0;
  if (progress != nullptr) progress->Packed(0, total);
  auto write = [&](const uint8_t* p, size_t n) {
    while (n > 0) {  // in pieces, so that the progress moves within a big record block
      const size_t piece = std::min<size_t>(n, 1 << 20);
      if (!gsf_output_write(gsf.stream, piece, p)) {
        const std::string why = gsf.Error();
        ThrowWriteError(target_, why.empty() ? W("írási hiba") : why);
      }
      p += piece;
      n -= piece;
      done += piece;
      if (progress != nullptr && done >= nextReport && done < total) {
        progress->Packed(done, total);
        nextReport = done + kProgressStep;
      }
    }
  };
  write(globals.data(), globals.size());
  uint64_t pos = globals.size();
  for (size_t i = 0; i < sheets_.size(); ++i) {
    const std::vector<uint8_t> head = SheetHead(sheets_[i], pos);
    write(head.data(), head.size());
    sheets_[i].table.CopyTo(write);
    const std::vector<uint8_t> tail = SheetTail(i);
    write(tail.data(), tail.size());
    pos += sizes[i];
  }
  // A stream under 4,096 bytes would go to the compound file's small-block area,
  // where Excel does not look for the workbook: pad it with zeros after the last EOF.
  if (pos < kMinStreamSize) {
    const std::vector<uint8_t> zeros(kMinStreamSize - pos, 0);
    write(zeros.data(), zeros.size());
  }
  // libgsf reports a failed disk write only when the compound file is closed, and
  // then only on the file output.
  if (progress != nullptr) progress->Packed(total, total);
  const bool ok = gsf.Close();
  const std::string why = gsf.Error();
  if (!ok || !why.empty()) ThrowWriteError(target_, why.empty() ? W("írási hiba") : why);
  file_.Commit();
}

}  // namespace

std::unique_ptr<WorkbookWriter> NewXlsWriter(const WriteTarget& target) {
  return std::make_unique<XlsWriter>(target);
}

}  // namespace varno
