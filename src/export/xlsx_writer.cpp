// The .xlsx form: an Office Open XML package written by our own ZIP writer.
//
// Each sheet is one XML part whose rows are written into the package as they come
// (see ZipPackage: packed on worker threads, streamed into the temporary file).
// A row carries its number, and so does its first cell and any cell after a gap;
// the others are placed by counting, as the format allows.
// Texts go through the shared-string table, so a name repeated on every row is
// stored once; the table is written at Save(). Numbers are written in their
// shortest exact form. The styles of a book (XlsxBook) and its charts' parts are
// written at Save() too.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/safe_file.h"
#include "export/string_pool.h"
#include "export/workbook_writer_impl.h"
#include "export/xlsx_book.h"
#include "export/xlsx_chart.h"
#include "export/xlsx_text.h"
#include "export/zip_package.h"

namespace varno {
namespace {

// Cell formats (indexes into cellXfs of styles.xml) every book has; AddStyle adds
// more behind them.
enum Style : uint16_t { kGeneral = 0, kBold = 1, kDate = 2, kTime = 3, kDateTime = 4, kAmount = 5 };

const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char kMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Ends in "/", so that the last step of a type, such as "drawing" or "worksheet", can be appended
// directly.
const char kRelTypes[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The cell formats of styles.xml: the six above, then the ones of AddStyle.
class Styles {
 public:
  // Equal formats share one index, including the six fixed ones: a bold style of size 11 without
  // number format, border or wrapping becomes {0, 1, 0, false}, which is already at index 1, so
  // the result is kBold and nothing is added.
  int Add(const CellStyle& style) {
    const Xf xf{FormatId(style.numberFormat), FontId(style.bold, style.fontSize), style.bottomBorder ? 1 : 0,
                style.wrapAtTop};
    for (size_t i = 0; i < xfs_.size(); ++i)
      if (xfs_[i] == xf) return static_cast<int>(i);
    // Needed only for a new entry, since an equal one found above has set the flag before.
    if (xf.border > 0) bottomBorder_ = true;
    xfs_.push_back(xf);
    return static_cast<int>(xfs_.size()) - 1;
  }
  size_t Count() const { return xfs_.size(); }

  // The elements stand in the order the schema prescribes. The font, border and format numbers in
  // the cell formats are positions in the lists written before them, so those lists must be
  // written in the order they were filled.
  std::string Xml() const {
    std::string x = kXmlHead;
    x += "<styleSheet xmlns=\"";
    x += kMainNs;
    x += "\">";
    if (!formats_.empty()) {
      x += "<numFmts count=\"" + std::to_string(formats_.size()) + "\">";
      for (size_t i = 0; i < formats_.size(); ++i)
        x += "<numFmt numFmtId=\"" + std::to_string(kFirstFormat + i) + "\" formatCode=\"" + XmlAttribute(formats_[i]) +
             "\"/>";
      x += "</numFmts>";
    }
    x += "<fonts count=\"" + std::to_string(fonts_.size()) + "\">";
    for (const Font& f : fonts_)
      x += std::string("<font>") + (f.bold ? "<b/>" : "") + "<sz val=\"" + std::to_string(f.size) +
           "\"/><name val=\"Calibri\"/><family val=\"2\"/></font>";
    // Spreadsheet programs reserve the first two fills for "none" and "gray125", so both are
    // written although the cell formats use only fill 0.
    x += "</fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"gray125\"/></fill></fills>";
    // Border 1 is the one with the bottom line. It is written only when some format refers to it,
    // which bottomBorder_ records.
    x += bottomBorder_ ? "<borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/></border>"
                         "<border><left/><right/><top/><bottom style=\"thin\"><color auto=\"1\"/></bottom><diagonal/>"
                         "</border></borders>"
                       : "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>";
    x += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
    x += "<cellXfs count=\"" + std::to_string(xfs_.size()) + "\">";
    for (const Xf& f : xfs_) {
      x += "<xf numFmtId=\"" + std::to_string(f.format) + "\" fontId=\"" + std::to_string(f.font) +
           "\" fillId=\"0\" borderId=\"" + std::to_string(f.border) + "\" xfId=\"0\"";
      // The apply attributes tell the reader that the cell format uses its own value here and not
      // that of the "Normal" style.
      if (f.format != 0) x += " applyNumberFormat=\"1\"";
      if (f.font != 0) x += " applyFont=\"1\"";
      if (f.border != 0) x += " applyBorder=\"1\"";
      x += f.wrapAtTop ? " applyAlignment=\"1\"><alignment vertical=\"top\" wrapText=\"1\"/></xf>" : "/>";
    }
    x += "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
         "<dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";
    return x;
  }

 private:
  // Lower numbers are left to the formats built into spreadsheet programs. The code at position i
  // of formats_ has the number 164 + i.
  static constexpr int kFirstFormat = 164;  // of the formats a book defines
  struct Font {
    bool bold;
    int size;
    bool operator==(const Font&) const = default;
  };
  struct Xf {
    int format, font, border;
    bool wrapAtTop;
    bool operator==(const Xf&) const = default;
  };

  // An empty code means format 0, General. The third different code gets 164 + 2 = 166, and asking
  // for it again returns 166 without a new entry.
  int FormatId(const std::string& code) {
    if (code.empty()) return 0;
    const auto it = std::find(formats_.begin(), formats_.end(), code);
    if (it != formats_.end()) return kFirstFormat + static_cast<int>(it - formats_.begin());
    formats_.push_back(code);
    return kFirstFormat + static_cast<int>(formats_.size()) - 1;
  }
  int FontId(bool bold, int size) {
    const Font f{bold, size};
    const auto it = std::find(fonts_.begin(), fonts_.end(), f);
    if (it != fonts_.end()) return static_cast<int>(it - fonts_.begin());
    fonts_.push_back(f);
    return static_cast<int>(fonts_.size()) - 1;
  }

  std::vector<std::string> formats_;
  // The xfs_ below refer to these two by position: font 0 is plain, font 1 bold. More fonts may
  // only be added behind them.
  std::vector<Font> fonts_{{false, 11}, {true, 11}};
  bool bottomBorder_ = false;
  // In the order of the enum Style: index 2 is kDate with format 14, index 3 kTime with 20, index
  // 4 kDateTime with 22. The write methods put the enum values straight into cells, so a changed
  // order here would restyle them.
  std::vector<Xf> xfs_{{0, 0, 0, false},  {0, 1, 0, false},  {14, 0, 0, false},
                       {20, 0, 0, false}, {22, 0, 0, false}, {kAmountFormat, 0, 0, false}};
};

// The three targets are fixed names, so a part must be added under each: the constructor adds
// docProps/core.xml, DoSave the other two.
const char kPackageRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
    "Target=\"docProps/core.xml\"/>"
    "<Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
    "Target=\"docProps/app.xml\"/>"
    "</Relationships>";

const char kAppRest[] =
    "<DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop><LinksUpToDate>false</LinksUpToDate>"
    "<SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.0000</AppVersion>"
    "</Properties>";

// The extended properties. A book with charts names the program whose chart
// defaults it follows: readers take the defaults of a chart's missing elements
// (minor tick marks, rounded corners, ...) from the program that wrote it.
std::string AppProperties(bool charts) {
  return std::string(kXmlHead) +
         "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
         "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">" +
         (charts ? "<Application>Microsoft Excel</Application>" : "") + kAppRest;
}

// Stops short of the end tag of the worksheet, because SheetEnd may still put a drawing element in
// between, and that has to follow the page margins.
const char kSheetEnd[] =
    "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
    "footer=\"0.3\"/>";

// The most bytes one cell takes in a row: <c r="XFD1048576" s="65535" t="s"><v>,
// a number of at most 24 characters, </v></c>.
constexpr size_t kMaxCellXml = 84;

std::string CoreProperties() {
  char when[32];
  const std::time_t now = std::time(nullptr);
  // The time is broken down in UTC because the "Z" at the end of the format says so. The text
  // takes 20 characters and its terminator, well within the buffer.
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return std::string(kXmlHead) +
         "<cp:coreProperties "
         "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
         "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
         "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" +
         when + "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + when +
         "</dcterms:modified></cp:coreProperties>";
}

// Copies without a terminator or a bounds check and returns the new end. EndRow reserves enough
// room for the whole row before it makes such calls.
inline char* Put(char* p, std::string_view s) {
  std::memcpy(p, s.data(), s.size());
  return p + s.size();
}

// The largest uint32_t, 4294967295, has exactly 10 digits, so the conversion cannot run out of
// room.
inline char* PutUint(char* p, uint32_t v) { return std::to_chars(p, p + 10, v).ptr; }

// The shortest text that reads back as exactly `v`.
inline char* PutNumber(char* p, double v) {
  // Whole numbers go through an integer to be written plainly: 100000 gives "100000", where the
  // shortest form of a double would be "1e+05". Below 1e15 the conversion to int64_t is exact.
  // Negative zero is left to the other branch, as an integer would lose its sign.
  if (v == std::trunc(v) && std::fabs(v) < 1e15 && !(v == 0 && std::signbit(v)))
    return std::to_chars(p, p + 24, static_cast<int64_t>(v)).ptr;
  return std::to_chars(p, p + 24, v).ptr;
}

// The pixels of a column `chars` characters of the default font wide (7 pixels a
// digit and 5 pixels of padding).
constexpr double kDigit = 7, kPadding = 5;
// 8.43 characters give floor(59.01 + 0.5) + 5 = 64 pixels, the default width. Under one character
// the padding shrinks in proportion: 0.5 gives floor(6.5) = 6. Both formulas meet at one character
// with 12 pixels. Zero or less means no width.
double ColumnPixels(double chars) {
  if (chars <= 0) return 0;
  return chars < 1 ? std::floor(chars * (kDigit + kPadding) + 0.5) : std::floor(chars * kDigit + 0.5) + kPadding;
}
constexpr double kDefaultColumnPixels = 64;  // 8.43 characters

// The width Excel keeps for `chars` characters, in 1/256 of a character.
double StoredWidth(double chars) { return std::floor(ColumnPixels(chars) / kDigit * 256.0) / 256.0; }

// Blank is a cell that has a style but no value.
enum class Kind : uint8_t { Number, Text, Blank };

// One cell of the row being filled. `text` counts only for Kind::Text and `number` only for
// Kind::Number; the texts themselves stay in the string pool, which keeps the cells small and
// cheap to sort.
struct Cell {
  uint32_t column;
  Kind kind;
  uint16_t style;
  uint32_t text;  // shared-string index
  double number;
};

// The text written last into a column, to skip the lookup when it repeats.
struct Recent {
  std::string text;
  uint32_t index = 0;
  bool set = false;
};

// A copy of the chart and its cell, kept until Save() because ChartParts builds the parts only
// then.
struct PlacedChart {
  int row, column;
  Chart chart;
};

// A sheet goes from open to begun to ended and never back. `cells` holds a single row, the one
// numbered `row`; earlier rows are already in the package under the handle `part`.
struct Sheet {
  std::string name;  // Windows-1250
  int part;
  int row = -1;        // the row being filled
  bool begun = false;  // the head of the part (with the widths and panes) is written
  bool ended = false;  // ... and its end
  // A sorted map, as the column elements have to be written in ascending order.
  std::map<int, double> widths;
  int frozenRows = 0, frozenColumns = 0;
  std::vector<Cell> cells;
  std::vector<Recent> recent;
  std::vector<PlacedChart> charts;
};

class XlsxWriter final : public XlsxBook {
 public:
  XlsxWriter(const WriteTarget& target, const ZipLimits& limits) : file_(target), target_(target.path) {
    // The package writes to the descriptor of the stream that file_ owns, so file_ has to exist
    // before it.
    zip_ = std::make_unique<ZipPackage>(fileno(file_.Stream()), target_, file_.Folder(), limits);
    AddWholePart("_rels/.rels", std::string(kXmlHead) + kPackageRels);
    AddWholePart("docProps/core.xml", CoreProperties());
  }

  int AddSheet(std::string_view name) override {
    Usable();
    CheckSheetName(name, names_);
    names_.emplace_back(name);
    Sheet s;
    s.name = std::string(name);
    // The number in the part's name is the sheet's index plus one. WorkbookRels, ContentTypes and
    // ChartParts build the same name again from the index, so the rule must change in all of them
    // together.
    s.part = zip_->AddPart("xl/worksheets/sheet" + std::to_string(sheets_.size() + 1) + ".xml");
    sheets_.push_back(std::move(s));
    return static_cast<int>(sheets_.size()) - 1;
  }

  void SetColumnWidth(int sheet, int column, double characters) override {
    Sheet& s = SheetAt(sheet);
    CheckColumn(column, kXlsxMaxColumns);
    CheckFinite(characters);
    // The widths stand in the head of the part, ahead of the rows. Begin writes that head when the
    // first row with cells is sent out, and from then on a width would come too late.
    if (s.begun) throw Error(W("Az oszlopszélesség a munkalap második sora után már nem állítható be."));
    // The value was checked to be finite before, since clamp would let a NaN through.
    s.widths[column] = std::clamp(characters, 0.0, 255.0);
  }

  void FreezePanes(int sheet, int rows, int columns) override {
    Sheet& s = SheetAt(sheet);
    CheckRow(rows, kXlsxMaxRows, 0);
    CheckColumn(columns, kXlsxMaxColumns);
    // The panes are part of the same head as the widths and share the limit. Zero rows and zero
    // columns mean no pane.
    if (s.begun) throw Error(W("A rögzített ablaktábla a munkalap második sora után már nem állítható be."));
    s.frozenRows = rows;
    s.frozenColumns = columns;
  }

  void InsertChart(int sheet, int row, int column, const Chart& chart) override {
    // An ended sheet is refused because the reference to its drawing is written together with its
    // end. The rows may already be under way, as the chart itself goes into parts of its own.
    Sheet& s = OpenSheet(sheet);
    CheckRow(row, kXlsxMaxRows, 0);
    CheckColumn(column, kXlsxMaxColumns);
    s.charts.push_back(PlacedChart{row, column, chart});
  }

  int AddStyle(const CellStyle& style) override {
    Usable();
    const int id = styles_.Add(style);
    // A cell keeps its style in 16 bits, so a larger index could not be stored.
    if (id > UINT16_MAX) throw Error(W("Túl sok cellaformátum."));
    return id;
  }

  void WriteNumber(int sheet, int row, int column, double value) override {
    WriteNumber(sheet, row, column, value, kGeneral);
  }

  void WriteNumber(int sheet, int row, int column, double value, int style) override {
    // Value and style are checked before Position, which may send the previous row out; a refused
    // value thus leaves the sheet as it was.
    CheckFinite(value);
    CheckStyle(style);
    Position(sheet, row, column)
        .cells.push_back(Cell{static_cast<uint32_t>(column), Kind::Number, static_cast<uint16_t>(style), 0, value});
  }

  void WriteDate(int sheet, int row, int column, double serial) override {
    CheckFinite(serial);
    uint16_t style = kDate;
    switch (DateFormatOf(serial)) {
      case DateFormat::Date: style = kDate; break;
      case DateFormat::Time: style = kTime; break;
      case DateFormat::DateTime: style = kDateTime; break;
    }
    Position(sheet, row, column).cells.push_back(Cell{static_cast<uint32_t>(column), Kind::Number, style, 0, serial});
  }

  void WriteAmount(int sheet, int row, int column, double value) override {
    CheckFinite(value);
    Position(sheet, row, column).cells.push_back(Cell{static_cast<uint32_t>(column), Kind::Number, kAmount, 0, value});
  }

  void WriteAmountBlank(int sheet, int row, int column) override {
    // The empty cell is still written, to keep the amount format in its place.
    Position(sheet, row, column).cells.push_back(Cell{static_cast<uint32_t>(column), Kind::Blank, kAmount, 0, 0});
  }

  void WriteText(int sheet, int row, int column, std::string_view text, bool bold) override {
    WriteText(sheet, row, column, text, bold ? kBold : kGeneral);
  }

  // An empty text gives no cell, or a blank one with a style other than General.
  void WriteText(int sheet, int row, int column, std::string_view text, int styleId) override {
    // Windows-1250 has one byte per character, so the size of the text is its number of
    // characters.
    if (text.size() > static_cast<size_t>(kMaxCellTextLength))
      throw Error(W("Túl hosszú szöveg egy cellában (legfeljebb 32767 karakter)."));
    CheckStyle(styleId);
    // Called before the test for an empty text, so even a text that gives no cell moves the sheet
    // on to `row` and sends the previous row out.
    Sheet& s = Position(sheet, row, column);
    const uint16_t style = static_cast<uint16_t>(styleId);
    if (text.empty()) {
      if (style != kGeneral) s.cells.push_back(Cell{static_cast<uint32_t>(column), Kind::Blank, style, 0, 0});
      return;
    }
    // Grows to the highest column that has received a text; the slots in between stay unset.
    if (s.recent.size() <= static_cast<size_t>(column)) s.recent.resize(static_cast<size_t>(column) + 1);
    Recent& r = s.recent[static_cast<size_t>(column)];
    // A text equal to the last one in this column reuses its index without asking the pool. The
    // index goes into the cell as it is, so WriteSharedStrings must write the pool in index order.
    if (!r.set || r.text != text) {
      r.index = strings_.Intern(text);
      r.text.assign(text);
      r.set = true;
    }
    s.cells.push_back(Cell{static_cast<uint32_t>(column), Kind::Text, style, r.index, 0});
  }

  // Ending a sheet early closes its part at once. DoSave then skips it, and OpenSheet refuses any
  // further write to it.
  void EndSheet(int sheet) override {
    Sheet& s = OpenSheet(sheet);
    End(s);
    zip_->EndPart(s.part);
  }

  int SheetCount() const override { return static_cast<int>(sheets_.size()); }

 protected:
  void DoSave(SaveProgress* progress) override;

 private:
  void Usable() const { CheckUsable(!closed_); }
  void CheckStyle(int style) const {
    if (style < 0 || static_cast<size_t>(style) >= styles_.Count())
      throw Error(W("Nincs ilyen cellaformátum: ") + std::to_string(style));
  }

  // The reference points into sheets_, so it holds only until the next AddSheet.
  Sheet& SheetAt(int sheet) {
    Usable();
    CheckSheetIndex(sheet, sheets_.size());
    return sheets_[static_cast<size_t>(sheet)];
  }

  // A sheet that can still be written to.
  Sheet& OpenSheet(int sheet) {
    Sheet& s = SheetAt(sheet);
    if (s.ended) throw Error(W("A munkalap már le van zárva: ") + std::to_string(sheet));
    return s;
  }

  // The sheet, positioned on `row`: a new row sends the previous one out.
  Sheet& Position(int sheet, int row, int column) {
    // Only one row is held in memory, so a change of row writes the held one first. Cells within a
    // row may come in any order, since EndRow sorts them.
    Sheet& s = OpenSheet(sheet);
    CheckColumn(column, kXlsxMaxColumns);
    CheckRow(row, kXlsxMaxRows, s.row);
    if (row != s.row) {
      EndRow(s);
      s.row = row;
    }
    return s;
  }

  // For parts whose whole content is at hand: opened, filled and ended in one go.
  void AddWholePart(const std::string& name, const std::string& content) {
    const int part = zip_->AddPart(name);
    zip_->Append(part, content);
    zip_->EndPart(part);
  }

  void Begin(Sheet& s);
  void EndRow(Sheet& s);
  void End(Sheet& s);
  std::string WorkbookXml() const;
  std::string WorkbookRels() const;
  std::string ContentTypes() const;
  std::string SharedStringsHead() const;
  void WriteSharedStrings(const std::string& head);
  std::string SheetEnd(const Sheet& s) const;
  // The parts of the charts (name and content): per sheet with charts its
  // relationships, its drawing and the drawing's relationships, and each chart.
  std::vector<std::pair<std::string, std::string>> ChartParts() const;
  bool HasCharts() const {
    return std::any_of(sheets_.begin(), sheets_.end(), [](const Sheet& s) { return !s.charts.empty(); });
  }

  ReplacingFile file_;
  std::string target_;
  std::unique_ptr<ZipPackage> zip_;  // (after file_: it goes first)
  std::vector<Sheet> sheets_;
  // The names in the order of the sheets, against which AddSheet checks a new one.
  std::vector<std::string> names_;
  StringPool strings_;
  Styles styles_;
  uint64_t stringRefs_ = 0;  // text cells written
  bool closed_ = false;
};

// Writes everything ahead of the rows, in the order the schema asks for: views, default row
// height, column widths, then the opening of the sheet data. It runs once per sheet, from EndRow
// or, for a sheet without cells, from End.
void XlsxWriter::Begin(Sheet& s) {
  s.begun = true;
  std::string h = kXmlHead;
  h += "<worksheet xmlns=\"";
  h += kMainNs;
  h += "\" xmlns:r=\"";
  h += kRelNs;
  h += "\"><sheetViews><sheetView ";
  // The first sheet is the one shown as selected when the book opens.
  if (&s == &sheets_.front()) h += "tabSelected=\"1\" ";
  h += "workbookViewId=\"0\"";
  if (s.frozenRows > 0 || s.frozenColumns > 0) {
    // The pane right and below the frozen ones scrolls; each pane has its selection.
    const int r = s.frozenRows, c = s.frozenColumns;
    // With 1 row and 2 columns frozen, the splits are 2 and 1, the scrolling pane starts at C2 and
    // is "bottomRight", and the other two panes get their selections at C1 and A2. With 1 row
    // alone, the pane starts at A2 and is "bottomLeft".
    h += "><pane";
    if (c > 0) h += " xSplit=\"" + std::to_string(c) + "\"";
    if (r > 0) h += " ySplit=\"" + std::to_string(r) + "\"";
    const char* active = r > 0 && c > 0 ? "bottomRight" : r > 0 ? "bottomLeft" : "topRight";
    h += " topLeftCell=\"" + CellReference(r, c) + "\" activePane=\"" + active + "\" state=\"frozen\"/>";
    if (r > 0 && c > 0) {
      h += "<selection pane=\"topRight\" activeCell=\"" + CellReference(0, c) + "\" sqref=\"" + CellReference(0, c) +
           "\"/><selection pane=\"bottomLeft\" activeCell=\"" + CellReference(r, 0) + "\" sqref=\"" +
           CellReference(r, 0) + "\"/>";
    }
    h += std::string("<selection pane=\"") + active + "\"/></sheetView>";
  } else {
    h += "/>";
  }
  h += "</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
  if (!s.widths.empty()) {
    h += "<cols>";
    char buf[32];
    for (const auto& [column, chars] : s.widths) {
      // Column numbers count from 1 in the file, and each width gets an element of its own with
      // equal first and last column.
      const std::string c = std::to_string(column + 1);
      h += "<col min=\"" + c + "\" max=\"" + c + "\" width=\"";
      // A width of 10 characters is 75 pixels; 75 / 7 * 256 is 2742.86, cut to 2742, and 2742 /
      // 256 = 10.7109375 is written.
      h.append(buf, std::to_chars(buf, buf + sizeof buf, StoredWidth(chars)).ptr);
      h += "\" customWidth=\"1\"/>";
    }
    h += "</cols>";
  }
  h += "<sheetData>";
  zip_->Append(s.part, h);
}

void XlsxWriter::EndRow(Sheet& s) {
  // A row without cells leaves no trace in the part, and does not begin it either.
  if (s.cells.empty()) return;
  if (!s.begun) Begin(s);
  std::vector<Cell>& cells = s.cells;
  // Cells in column order; of two writes to one cell the later one stays.
  if (!std::is_sorted(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.column <= b.column; })) {
    // The test above passes only strictly rising columns, so a repeated column comes here too. The
    // sort has to be stable: the order of equal columns is the order of writing, which decides the
    // cell that stays.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.column < b.column; });
    size_t kept = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      // Columns 3, 1, 3 are sorted to 1, 3, 3. The first 3 is skipped because another follows, and
      // the one written last is kept. As `kept` never passes i, no unread cell is overwritten.
      if (i + 1 < cells.size() && cells[i + 1].column == cells[i].column) continue;
      cells[kept++] = cells[i];
    }
    cells.resize(kept);
  }
  char rowDigits[12];
  // The digits are made once and reused for the row number and for each cell reference.
  const size_t rowLength = static_cast<size_t>(PutUint(rowDigits, static_cast<uint32_t>(s.row) + 1) - rowDigits);
  const std::string_view rowText(rowDigits, rowLength);
  // An upper bound for the whole row: kMaxCellXml for each cell, and 32 bytes for the row's own
  // tags, which take 23 with a seven-digit number. Anything new written per cell must fit into it,
  // as the calls below check nothing. Commit then takes only what was really written.
  char* const start = zip_->Reserve(s.part, cells.size() * kMaxCellXml + 32);
  char* p = Put(start, "<row r=\"");
  p = Put(p, rowText);
  p = Put(p, "\">");
  // A cell right after the one before it goes without its reference (readers count
  // the columns on): that takes a third off the sheet's XML and its packed size.
  uint32_t next = UINT32_MAX;
  for (const Cell& c : cells) {
    // `next` starts at a value no column has, so the first cell always gets its reference. For
    // columns 0, 1 and 4 of row 2, the cells carry A2, nothing and E2.
    if (c.column == next) {
      p = Put(p, "<c");
    } else {
      p = Put(p, "<c r=\"");
      p = PutColumn(p, static_cast<int>(c.column));
      p = Put(p, rowText);
      *p++ = '"';
    }
    next = c.column + 1;
    if (c.style != kGeneral) {
      p = Put(p, " s=\"");
      p = PutUint(p, c.style);
      *p++ = '"';
    }
    switch (c.kind) {
      // The tag is complete, so `continue` passes over the closing of the value after the switch.
      case Kind::Blank: p = Put(p, "/>"); continue;
      case Kind::Text:
        p = Put(p, " t=\"s\"><v>");
        p = PutUint(p, c.text);
        // Counted here and not in WriteText, so that a text replaced by a later write to its cell
        // is left out.
        ++stringRefs_;
        break;
      case Kind::Number:
        p = Put(p, "><v>");
        p = PutNumber(p, c.number);
        break;
    }
    p = Put(p, "</v></c>");
  }
  p = Put(p, "</row>");
  zip_->Commit(s.part, p);
  // Clearing keeps the allocated memory for the next row.
  cells.clear();
}

std::string XlsxWriter::WorkbookXml() const {
  std::string x = kXmlHead;
  x += "<workbook xmlns=\"";
  x += kMainNs;
  x += "\" xmlns:r=\"";
  x += kRelNs;
  x += "\"><workbookPr/><bookViews><workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\" "
       "windowHeight=\"9660\"/></bookViews><sheets>";
  for (size_t i = 0; i < sheets_.size(); ++i) {
    // The relationship id of a sheet is its position counted from 1. This holds because
    // WorkbookRels numbers the sheets before everything else.
    const std::string n = std::to_string(i + 1);
    x += "<sheet name=\"" + XmlAttribute(sheets_[i].name) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
  }
  x += "</sheets></workbook>";
  return x;
}

// A relationships part; each target gets the id "rId<k+1>".
std::string Relationships(const std::string& type, const std::vector<std::string>& targets) {
  // Serves both the sheets ("drawing") and the drawings ("chart"). Since ids follow the order of
  // `targets`, the charts must be listed in the order of the anchors given to DrawingXml.
  std::string x = kXmlHead;
  x += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (size_t k = 0; k < targets.size(); ++k)
    x += "<Relationship Id=\"rId" + std::to_string(k + 1) + "\" Type=\"" + kRelTypes + type + "\" Target=\"" +
         targets[k] + "\"/>";
  return x + "</Relationships>";
}

// The last row and the end of the sheet's part go in.
void XlsxWriter::End(Sheet& s) {
  // The order matters: the held row first, then the head if no row has caused it to be written,
  // then the end. A sheet without cells thus still becomes a complete part. The package part stays
  // open; EndSheet or DoSave ends it.
  EndRow(s);
  if (!s.begun) Begin(s);
  zip_->Append(s.part, SheetEnd(s));
  s.ended = true;
}

std::string XlsxWriter::SheetEnd(const Sheet& s) const {
  // "rId1" is the only relationship in the sheet's own relationships part, which ChartParts writes
  // under the same condition.
  return std::string(kSheetEnd) + (s.charts.empty() ? "" : "<drawing r:id=\"rId1\"/>") + "</worksheet>";
}

std::vector<std::pair<std::string, std::string>> XlsxWriter::ChartParts() const {
  std::vector<std::pair<std::string, std::string>> parts;
  if (HasCharts()) parts.emplace_back("xl/theme/theme1.xml", ThemeXml());
  // Drawings are numbered over the sheets that have charts, charts over the whole book. With two
  // charts on sheet 1 and one on sheet 3, drawing1 shows chart1 and chart2, drawing2 shows chart3,
  // and the sheet relationships are named after sheet1 and sheet3.
  int drawing = 0, chart = 0;
  for (size_t i = 0; i < sheets_.size(); ++i) {
    const Sheet& s = sheets_[i];
    if (s.charts.empty()) continue;
    const std::string d = std::to_string(++drawing);
    parts.emplace_back("xl/worksheets/_rels/sheet" + std::to_string(i + 1) + ".xml.rels",
                       Relationships("drawing", {"../drawings/drawing" + d + ".xml"}));
    // Gives AnchorOf the width of a column in pixels: the one set for it, or else the default. The
    // lambda refers to the sheet and is used only within this pass.
    auto pixels = [&s](int column) {
      const auto it = s.widths.find(column);
      return it == s.widths.end() ? kDefaultColumnPixels : ColumnPixels(it->second);
    };
    std::vector<ChartAnchor> anchors;
    std::vector<std::string> targets;
    for (const PlacedChart& c : s.charts) {
      const std::string name = "chart" + std::to_string(++chart) + ".xml";
      // One anchor and one target per chart, added in the same pass, so that the k-th anchor meets
      // the relationship of its own chart.
      anchors.push_back(AnchorOf(c.chart, c.row, c.column, pixels));
      targets.push_back("../charts/" + name);
      parts.emplace_back("xl/charts/" + name, ChartXml(c.chart));
    }
    parts.emplace_back("xl/drawings/drawing" + d + ".xml", DrawingXml(anchors));
    parts.emplace_back("xl/drawings/_rels/drawing" + d + ".xml.rels", Relationships("chart", targets));
  }
  return parts;
}

std::string XlsxWriter::WorkbookRels() const {
  std::string x = kXmlHead;
  x += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  const std::string type = kRelTypes;
  // A running id, as the theme and the strings may be absent. Two sheets take rId1 and rId2;
  // without charts the styles get rId3 and the strings rId4, with charts the theme takes rId3 and
  // both move up by one.
  size_t id = 0;
  for (size_t i = 0; i < sheets_.size(); ++i)
    x += "<Relationship Id=\"rId" + std::to_string(++id) + "\" Type=\"" + type + "worksheet\" Target=\"worksheets/sheet" +
         std::to_string(i + 1) + ".xml\"/>";
  if (HasCharts())
    x +=
        "<Relationship Id=\"rId" + std::to_string(++id) + "\" Type=\"" + type + "theme\" Target=\"theme/theme1.xml\"/>";
  x += "<Relationship Id=\"rId" + std::to_string(++id) + "\" Type=\"" + type + "styles\" Target=\"styles.xml\"/>";
  // The shared strings appear here, in ContentTypes and in DoSave under the same condition. If the
  // three differed, the package would name a part that is not there or hold one that nothing
  // names.
  if (strings_.Count() > 0)
    x += "<Relationship Id=\"rId" + std::to_string(++id) + "\" Type=\"" + type +
         "sharedStrings\" Target=\"sharedStrings.xml\"/>";
  x += "</Relationships>";
  return x;
}

std::string XlsxWriter::ContentTypes() const {
  const std::string office = "application/vnd.openxmlformats-officedocument.";
  std::string x = kXmlHead;
  x += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
  // The default for "xml" is too general for a reader to tell the parts apart, so each such part
  // gets its exact type. Relationship parts are covered by the default of their extension.
  auto over = [&](const std::string& part, const std::string& type) {
    x += "<Override PartName=\"" + part + "\" ContentType=\"" + type + "\"/>";
  };
  over("/xl/workbook.xml", office + "spreadsheetml.sheet.main+xml");
  for (size_t i = 0; i < sheets_.size(); ++i)
    over("/xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", office + "spreadsheetml.worksheet+xml");
  over("/xl/styles.xml", office + "spreadsheetml.styles+xml");
  if (strings_.Count() > 0) over("/xl/sharedStrings.xml", office + "spreadsheetml.sharedStrings+xml");
  if (HasCharts()) over("/xl/theme/theme1.xml", office + "theme+xml");
  // Counts exactly as ChartParts does, so that the names listed here are those of the parts
  // written there.
  int drawings = 0, charts = 0;
  for (const Sheet& s : sheets_) {
    if (s.charts.empty()) continue;
    over("/xl/drawings/drawing" + std::to_string(++drawings) + ".xml", office + "drawing+xml");
    for (size_t k = 0; k < s.charts.size(); ++k)
      over("/xl/charts/chart" + std::to_string(++charts) + ".xml", office + "drawingml.chart+xml");
  }
  over("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
  over("/docProps/app.xml", office + "extended-properties+xml");
  x += "</Types>";
  return x;
}

// Valid only after each sheet's last row is out, because EndRow is what raises stringRefs_. The
// first count is of cells, the second of different texts.
std::string XlsxWriter::SharedStringsHead() const {
  return std::string(kXmlHead) + "<sst xmlns=\"" + kMainNs + "\" count=\"" + std::to_string(stringRefs_) +
         "\" uniqueCount=\"" + std::to_string(strings_.Count()) + "\">";
}

void XlsxWriter::WriteSharedStrings(const std::string& head) {
  const int part = zip_->AddPart("xl/sharedStrings.xml");
  zip_->Append(part, head);
  for (size_t i = 0; i < strings_.Count(); ++i) {
    const std::string_view text = strings_.At(i);
    // Reserved by the cheap upper bound; the exact length is known once PutSharedString returns
    // its end.
    char* const start = zip_->Reserve(part, MaxSharedStringXml(text));
    zip_->Commit(part, PutSharedString(start, text));
  }
  zip_->Append(part, "</sst>");
  zip_->EndPart(part);
}

void XlsxWriter::DoSave(SaveProgress* progress) {
  Usable();
  // Must come before closed_ is set, as AddSheet itself refuses to work on a closed book.
  if (sheets_.empty()) AddSheet(W("Munka1"));  // a workbook has at least one sheet
  closed_ = true;
  std::vector<int> sheetParts;
  for (Sheet& s : sheets_) {
    // The parts of sheets ended by EndSheet are closed already; the remaining ones are collected
    // and ended together.
    if (s.ended) continue;
    End(s);
    sheetParts.push_back(s.part);
  }
  zip_->EndParts(sheetParts);

  // The remaining contents are built before any of them is written, since StartProgress needs the
  // total size in advance: the bytes already in the package plus everything still to come.
  const std::string workbook = WorkbookXml(), rels = WorkbookRels(), types = ContentTypes(), styles = styles_.Xml();
  const std::vector<std::pair<std::string, std::string>> chartParts = ChartParts();
  const std::string app = AppProperties(HasCharts());
  uint64_t total = zip_->UnpackedBytes() + workbook.size() + rels.size() + types.size() + styles.size() + app.size();
  for (const auto& part : chartParts) total += part.second.size();
  const std::string sstHead = SharedStringsHead();
  if (strings_.Count() > 0) {
    total += sstHead.size() + std::strlen("</sst>");
    // The texts are only measured here, not built, so a large table is not held in memory a second
    // time.
    for (size_t i = 0; i < strings_.Count(); ++i) total += SharedStringXmlSize(strings_.At(i));
  }
  zip_->StartProgress(progress, total);
  if (strings_.Count() > 0) WriteSharedStrings(sstHead);
  AddWholePart("xl/workbook.xml", workbook);
  AddWholePart("xl/_rels/workbook.xml.rels", rels);
  AddWholePart("xl/styles.xml", styles);
  for (const auto& [name, content] : chartParts) AddWholePart(name, content);
  AddWholePart("docProps/app.xml", app);
  AddWholePart("[Content_Types].xml", types);
  // The archive is completed before file_ commits. If anything above throws, Commit is not
  // reached.
  zip_->Close();
  file_.Commit();
}

}  // namespace

// Both functions make the same class; they differ only in the interface the caller receives.
std::unique_ptr<WorkbookWriter> NewXlsxWriter(const WriteTarget& target, const ZipLimits& limits) {
  return std::make_unique<XlsxWriter>(target, limits);
}

std::unique_ptr<XlsxBook> CreateXlsxBook(const WriteTarget& target, const ZipLimits& limits) {
  return std::make_unique<XlsxWriter>(target, limits);
}

}  // namespace varno
