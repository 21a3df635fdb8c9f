/*
 * Builds the XML parts behind a sheet's charts as plain strings: the theme, one chart part per
 * Chart, and the drawing that places the charts on the sheet. Nothing here does I/O or keeps
 * state, so the caller packs the strings and writes the relationships between the parts.
 * AnchorOf() turns a chart's pixel size into cells and offsets, and DrawingXml() takes those
 * anchors and refers to the charts by position. ChartXml() puts the series and axes together from
 * small helpers, appending elements in the sequence the schema prescribes; a strict reader rejects
 * a part whose elements are out of order.
 */
#include "export/xlsx_chart.h"

#include <cmath>
#include <cstdio>

#include "export/xlsx_text.h"

namespace varno {
namespace {

// Declares UTF-8, while titles, series names and sheet names arrive in Windows-1250, so they enter
// the XML through XmlAttribute() and not by plain concatenation.
const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// There are 914400 EMU to an inch: 914400 / 96 pixels = 9525, and 914400 / 72 points = 12700
// below.
constexpr double kEmuPerPixel = 9525;
constexpr double kEmuPerPoint = 12700;
// At 96 pixels to the inch: 15 * 96 / 72 = 20.
constexpr double kRowPixels = 20;  // the default 15 points
constexpr double kChartWidth = 480, kChartHeight = 288;

// The two axes of every chart.
const char kCategoryAxisId[] = "50010001";
// The plot names both ids and each axis names the other as the one it crosses, so the two must
// differ. They can repeat from chart to chart because each chart is a part of its own.
const char kValueAxisId[] = "50010002";

// Six upper-case hex digits, padded with zeros: 0xFF gives "0000FF". The mask drops anything above
// 24 bits, which keeps the text at six digits and the terminator within the buffer.
std::string Rgb(uint32_t color) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(color & 0xFFFFFF));
  return buf;
}

std::string SolidFill(uint32_t color) { return "<a:solidFill><a:srgbClr val=\"" + Rgb(color) + "\"/></a:solidFill>"; }

// <a:ln> of a line: none, or its colour and width.
std::string Line(const ChartLine& line) {
  if (line.none) return "<a:ln><a:noFill/></a:ln>";
  std::string x = "<a:ln";
  // The attribute takes whole EMU, hence the rounding: 1.5 points become 19050. With a width of 0
  // it is left out, and the program picks the width.
  if (line.width > 0) x += " w=\"" + std::to_string(std::llround(line.width * kEmuPerPoint)) + "\"";
  return x + ">" + SolidFill(line.color) + "</a:ln>";
}

std::string Reference(const ChartRange& r) {
  // The name is quoted for the formula first and escaped for XML second; the quotes belong to the
  // formula, so the escaping has to cover them too.
  return XmlAttribute(SheetReference(r.sheet)) + "!" + CellReference(r.firstRow, r.column, true) + ":" +
         CellReference(r.lastRow, r.column, true);
}

// `index` serves as both identity and drawing order, so it must be unique within the chart. The
// chart's kind is not known here: markers and smoothing belong to line series, so a Column chart's
// series should leave both at their defaults.
std::string Series(const ChartSeries& s, int index) {
  const std::string k = std::to_string(index);
  std::string x = "<c:ser><c:idx val=\"" + k + "\"/><c:order val=\"" + k + "\"/>";
  if (!s.name.empty()) x += "<c:tx><c:v>" + XmlAttribute(s.name) + "</c:v></c:tx>";
  if (s.styledLine) x += "<c:spPr>" + Line(s.line) + "</c:spPr>";
  switch (s.marker) {
    // Writes no element, which leaves the choice of marker to the program; None has to be spelled
    // out to suppress it.
    case ChartSeries::Marker::Default: break;
    case ChartSeries::Marker::None: x += "<c:marker><c:symbol val=\"none\"/></c:marker>"; break;
    case ChartSeries::Marker::Square:
      // The size goes out as given, and the format accepts 2 to 72, so whoever picks Square sets
      // markerSize as well. The edge repeats the fill colour at the default width.
      x += "<c:marker><c:symbol val=\"square\"/><c:size val=\"" + std::to_string(s.markerSize) + "\"/><c:spPr>" +
           SolidFill(s.markerColor) + Line(ChartLine{false, s.markerColor, 0}) + "</c:spPr></c:marker>";
      break;
  }
  // A minus bar of 100 percent is as long as the value itself: a point at 40 gets a bar from 40
  // down to 0.
  if (s.barsToAxis)
    x += "<c:errBars><c:errDir val=\"y\"/><c:errBarType val=\"minus\"/><c:errValType val=\"percentage\"/>"
         "<c:noEndCap val=\"1\"/><c:val val=\"100\"/><c:spPr>" +
         Line(s.bars) + "</c:spPr></c:errBars>";
  // Just the formula is written, without a cached copy of the numbers, so the program takes the
  // values from the cells when it opens the book.
  x += "<c:cat><c:numRef><c:f>" + Reference(s.categories) + "</c:f></c:numRef></c:cat>";
  x += "<c:val><c:numRef><c:f>" + Reference(s.values) + "</c:f></c:numRef></c:val>";
  if (s.smooth) x += "<c:smooth val=\"1\"/>";
  return x + "</c:ser>";
}

// Pixels to EMU, and what is left of `pixels` past whole cells of `size(i)`.
struct Walk {
  int cell;
  int64_t offset;
};
// Steps over whole cells from `first` while the rest still covers one. With 64-pixel columns, 480
// pixels pass 7 columns (448) and leave 32, an offset of 304800 EMU in the eighth. An exact fit
// ends at offset 0 of the next cell. `size` is called twice for each cell passed, so it must
// answer the same both times, and it must keep yielding positive sizes for the loop to end.
Walk WalkCells(int first, double pixels, const std::function<double(int)>& size) {
  int cell = first;
  while (pixels >= size(cell)) pixels -= size(cell++);
  return {cell, std::llround(pixels * kEmuPerPixel)};
}

// The office theme: the colours and line styles a chart draws with where it names
// none of its own, and the fonts of its texts.
const char kTheme[] =
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office Theme\">"
    "<a:themeElements><a:clrScheme name=\"Office\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/>"
    "</a:dk1><a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"1F497D\"/>"
    "</a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2><a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1>"
    "<a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2><a:accent3><a:srgbClr val=\"9BBB59\"/></a:accent3>"
    "<a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4><a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5>"
    "<a:accent6><a:srgbClr val=\"F79646\"/></a:accent6><a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink>"
    "<a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink></a:clrScheme><a:fontScheme name=\"Office\">"
    "<a:majorFont><a:latin typeface=\"Cambria\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
    "<a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont>"
    "</a:fontScheme><a:fmtScheme name=\"Office\"><a:fillStyleLst><a:solidFill>"
    "<a:schemeClr val=\"phClr\"/></a:solidFill><a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\">"
    "<a:schemeClr val=\"phClr\"><a:tint val=\"50000\"/><a:satMod val=\"300000\"/></a:schemeClr></a:gs>"
    "<a:gs pos=\"35000\"><a:schemeClr val=\"phClr\"><a:tint val=\"37000\"/><a:satMod val=\"300000\"/>"
    "</a:schemeClr></a:gs><a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"><a:tint val=\"15000\"/>"
    "<a:satMod val=\"350000\"/></a:schemeClr></a:gs></a:gsLst><a:lin ang=\"16200000\" scaled=\"1\"/>"
    "</a:gradFill><a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\">"
    "<a:shade val=\"51000\"/><a:satMod val=\"130000\"/></a:schemeClr></a:gs><a:gs pos=\"80000\">"
    "<a:schemeClr val=\"phClr\"><a:shade val=\"93000\"/><a:satMod val=\"130000\"/></a:schemeClr></a:gs>"
    "<a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"><a:shade val=\"94000\"/><a:satMod val=\"135000\"/>"
    "</a:schemeClr></a:gs></a:gsLst><a:lin ang=\"16200000\" scaled=\"0\"/></a:gradFill></a:fillStyleLst>"
    "<a:lnStyleLst><a:ln w=\"9525\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill>"
    "<a:schemeClr val=\"phClr\"><a:shade val=\"95000\"/><a:satMod val=\"105000\"/></a:schemeClr>"
    "</a:solidFill><a:prstDash val=\"solid\"/></a:ln><a:ln w=\"25400\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:prstDash val=\"solid\"/></a:ln>"
    "<a:ln w=\"38100\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr val=\"phClr\"/>"
    "</a:solidFill><a:prstDash val=\"solid\"/></a:ln></a:lnStyleLst><a:effectStyleLst><a:effectStyle>"
    "<a:effectLst><a:outerShdw blurRad=\"40000\" dist=\"20000\" dir=\"5400000\" rotWithShape=\"0\">"
    "<a:srgbClr val=\"000000\"><a:alpha val=\"38000\"/></a:srgbClr></a:outerShdw></a:effectLst>"
    "</a:effectStyle><a:effectStyle><a:effectLst>"
    "<a:outerShdw blurRad=\"40000\" dist=\"23000\" dir=\"5400000\" rotWithShape=\"0\">"
    "<a:srgbClr val=\"000000\"><a:alpha val=\"35000\"/></a:srgbClr></a:outerShdw></a:effectLst>"
    "</a:effectStyle><a:effectStyle><a:effectLst>"
    "<a:outerShdw blurRad=\"40000\" dist=\"23000\" dir=\"5400000\" rotWithShape=\"0\">"
    "<a:srgbClr val=\"000000\"><a:alpha val=\"35000\"/></a:srgbClr></a:outerShdw></a:effectLst>"
    "<a:scene3d><a:camera prst=\"orthographicFront\"><a:rot lat=\"0\" lon=\"0\" rev=\"0\"/></a:camera>"
    "<a:lightRig rig=\"threePt\" dir=\"t\"><a:rot lat=\"0\" lon=\"0\" rev=\"1200000\"/></a:lightRig>"
    "</a:scene3d><a:sp3d><a:bevelT w=\"63500\" h=\"25400\"/></a:sp3d></a:effectStyle></a:effectStyleLst>"
    "<a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\">"
    "<a:tint val=\"40000\"/><a:satMod val=\"350000\"/></a:schemeClr></a:gs><a:gs pos=\"40000\">"
    "<a:schemeClr val=\"phClr\"><a:tint val=\"45000\"/><a:shade val=\"99000\"/><a:satMod val=\"350000\"/>"
    "</a:schemeClr></a:gs><a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"><a:shade val=\"20000\"/>"
    "<a:satMod val=\"255000\"/></a:schemeClr></a:gs></a:gsLst><a:path path=\"circle\">"
    "<a:fillToRect l=\"50000\" t=\"-80000\" r=\"50000\" b=\"180000\"/></a:path></a:gradFill>"
    "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\">"
    "<a:tint val=\"80000\"/><a:satMod val=\"300000\"/></a:schemeClr></a:gs><a:gs pos=\"100000\">"
    "<a:schemeClr val=\"phClr\"><a:shade val=\"30000\"/><a:satMod val=\"200000\"/></a:schemeClr></a:gs>"
    "</a:gsLst><a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" b=\"50000\"/></a:path>"
    "</a:gradFill></a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/>"
    "<a:extraClrSchemeLst/></a:theme>";

}  // namespace

std::string ThemeXml() { return std::string(kXmlHead) + kTheme; }

// A sheet name as a formula needs it. ASCII letters, digits, '_' and '.' pass bare unless a digit
// comes first; everything else, including accented letters and the empty name, is put in
// apostrophes with inner ones doubled. Data_1 stays as it is, 2024 becomes '2024', and Bob's
// becomes 'Bob''s'. The result is still Windows-1250 and not yet escaped for XML.
std::string SheetReference(const std::string& cp1250) {
  bool plain = !cp1250.empty() && !(cp1250[0] >= '0' && cp1250[0] <= '9');
  for (char c : cp1250)
    plain =
        plain && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.');
  if (plain) return cp1250;
  std::string quoted = "'";
  for (char c : cp1250) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

std::string ChartXml(const Chart& chart) {
  std::string x = kXmlHead;
  x += "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
       "<c:lang val=\"en-US\"/><c:chart>";
  if (!chart.title.empty())
    x += "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr/></a:pPr><a:r><a:rPr lang=\"en-US\"/>"
         "<a:t>" +
         XmlAttribute(chart.title) + "</a:t></a:r></a:p></c:rich></c:tx><c:layout/></c:title>";
  const bool column = chart.kind == Chart::Kind::Column;
  x += "<c:plotArea><c:layout/>";
  x += column ? "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>"
              : "<c:lineChart><c:grouping val=\"standard\"/>";
  // The position in the vector becomes the series' index, from which the program also picks the
  // theme colour of a series without a line of its own.
  for (size_t k = 0; k < chart.series.size(); ++k) x += Series(chart.series[k], static_cast<int>(k));
  // Belongs to line charts alone, and comes after the series and before the axis ids.
  if (!column) x += "<c:marker val=\"1\"/>";
  x += std::string("<c:axId val=\"") + kCategoryAxisId + "\"/><c:axId val=\"" + kValueAxisId + "\"/>";
  x += column ? "</c:barChart>" : "</c:lineChart>";
  x += std::string("<c:catAx><c:axId val=\"") + kCategoryAxisId +
       "\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:axPos val=\"b\"/>"
       "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"" +
       kValueAxisId +
       "\"/><c:crosses val=\"autoZero\"/><c:auto val=\"1\"/><c:lblAlgn val=\"ctr\"/><c:lblOffset val=\"100\"/>"
       "</c:catAx>";
  // Without a format the axis is linked to its source and follows the cells' own format. A given
  // one is written with sourceLinked 0, since a linked axis would ignore it.
  const std::string format = chart.valueFormat.empty() ? "General" : XmlAttribute(chart.valueFormat);
  // The scaling's minimum follows its orientation (and a maximum, never set here).
  std::string minimum;
  // Tests for presence, not for a nonzero value, so a minimum of 0 is written too.
  if (chart.valueMin) {
    char number[32];
    // 17 significant digits bring back the same double when read; the longest such text has 24
    // characters and fits the buffer.
    std::snprintf(number, sizeof number, "%.17g", *chart.valueMin);
    minimum = std::string("<c:min val=\"") + number + "\"/>";
  }
  x += std::string("<c:valAx><c:axId val=\"") + kValueAxisId + "\"/><c:scaling><c:orientation val=\"minMax\"/>" +
       minimum + "</c:scaling><c:axPos val=\"l\"/><c:majorGridlines/><c:numFmt formatCode=\"" +
       format + "\" sourceLinked=\"" + (chart.valueFormat.empty() ? "1" : "0") +
       "\"/><c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"" + kCategoryAxisId +
       "\"/><c:crosses val=\"autoZero\"/><c:crossBetween val=\"between\"/></c:valAx></c:plotArea>";
  // plotVisOnly keeps the cells of hidden rows and columns out of the chart.
  x += "<c:legend><c:legendPos val=\"b\"/><c:layout/></c:legend><c:plotVisOnly val=\"1\"/></c:chart>"
       "<c:printSettings><c:headerFooter/><c:pageMargins b=\"0.75\" l=\"0.7\" r=\"0.7\" t=\"0.75\" header=\"0.3\" "
       "footer=\"0.3\"/><c:pageSetup/></c:printSettings></c:chartSpace>";
  return x;
}

// `columnPixels` gives the width of a column by its 0-based index and has to match the widths the
// sheet is written with, or the chart comes out wider or narrower than asked. Rows count as 20
// pixels each: from row 2 at scale 1, 288 pixels pass 14 rows and leave 8, so the chart ends in
// row 16 at offset 76200.
ChartAnchor AnchorOf(const Chart& chart, int row, int column, const std::function<double(int)>& columnPixels) {
  ChartAnchor a;
  a.fromColumn = column;
  a.fromRow = row;
  const Walk across = WalkCells(column, kChartWidth * chart.xScale, columnPixels);
  const Walk down = WalkCells(row, kChartHeight * chart.yScale, [](int) { return kRowPixels; });
  a.toColumn = across.cell;
  a.toColumnOffset = across.offset;
  a.toRow = down.cell;
  a.toRowOffset = down.offset;
  return a;
}

// The order of `anchors` is a contract: anchor k refers to relationship rId(k+1), so the drawing's
// relationships must list the charts in the same order.
std::string DrawingXml(const std::vector<ChartAnchor>& anchors) {
  std::string x = kXmlHead;
  x += "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";
  for (size_t k = 0; k < anchors.size(); ++k) {
    const ChartAnchor& a = anchors[k];
    auto corner = [](const char* tag, int column, int64_t columnOffset, int row, int64_t rowOffset) {
      return std::string("<xdr:") + tag + "><xdr:col>" + std::to_string(column) + "</xdr:col><xdr:colOff>" +
             std::to_string(columnOffset) + "</xdr:colOff><xdr:row>" + std::to_string(row) + "</xdr:row><xdr:rowOff>" +
             std::to_string(rowOffset) + "</xdr:rowOff></xdr:" + tag + ">";
    };
    // Both corners are tied to cells, so the chart moves and stretches with them. It starts
    // exactly at a cell's corner, hence the zero offsets.
    x += "<xdr:twoCellAnchor>" + corner("from", a.fromColumn, 0, a.fromRow, 0) +
         corner("to", a.toColumn, a.toColumnOffset, a.toRow, a.toRowOffset);
    // Shape ids start at 2 and names at 1, so the first chart is id 2, "Chart 1". The frame's own
    // position and size stay zero because the anchor determines them.
    x +=
        "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"" + std::to_string(k + 2) +
        "\" name=\"Chart " + std::to_string(k + 1) +
        "\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" "
        "cy=\"0\"/></xdr:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
        "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"rId" +
        std::to_string(k + 1) + "\"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/>" +
        "</xdr:twoCellAnchor>";
  }
  return x + "</xdr:wsDr>";
}

}  // namespace varno
