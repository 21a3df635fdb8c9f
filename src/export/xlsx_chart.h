#pragma once
// The DrawingML parts of the charts of an .xlsx book: the chart part itself and
// the drawing of a sheet that places its charts over the cells.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "export/xlsx_book.h"

namespace varno {

// The chart part (xl/charts/chartN.xml); its cell ranges are references into the
// book's sheets, so the chart follows the cells.
std::string ChartXml(const Chart& chart);

// Where a chart lies: its corners as a cell and an offset into it (EMU).
struct ChartAnchor {
  int fromColumn = 0, fromRow = 0;
  int toColumn = 0, toRow = 0;
  int64_t toColumnOffset = 0, toRowOffset = 0;
};

// The anchor of `chart` with its top left corner at the top left of the cell
// (row, column), over columns `columnPixels(c)` wide and rows of the default
// height.
ChartAnchor AnchorOf(const Chart& chart, int row, int column, const std::function<double(int)>& columnPixels);

// The drawing part of a sheet (xl/drawings/drawingN.xml): the k-th anchor shows
// the chart of relationship "rId<k+1>".
std::string DrawingXml(const std::vector<ChartAnchor>& anchors);

// The theme part (xl/theme/theme1.xml) of a book with charts: the colours, lines
// and fonts they take by default.
std::string ThemeXml();

// A sheet name as a formula writes it: quoted when it holds anything but ASCII
// letters, digits, "_" and ".", or starts with a digit (UTF-8 from Windows-1250).
std::string SheetReference(const std::string& cp1250);

}  // namespace varno
