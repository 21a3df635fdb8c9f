#pragma once
// The .xlsx form with what a report needs beyond WorkbookWriter: cell styles of
// its own (a number format, a bold or larger font, a line under the cell, text
// wrapped at the top), frozen panes, and native charts drawn from its cells.
//
// Sheets stream as in WorkbookWriter: a sheet's column widths and frozen panes go
// in front of its rows, so they are set before its second row starts; charts may
// be added at any time before Save().
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/safe_file.h"
#include "export/workbook_writer.h"
#include "export/zip_package.h"

namespace varno {

struct CellStyle {
  std::string numberFormat;  // a format code ("#,##0.00"); empty: General
  bool bold = false;
  int fontSize = 11;          // points
  bool bottomBorder = false;  // a thin line under the cell
  bool wrapAtTop = false;     // text wrapped, at the top of the cell
  bool operator==(const CellStyle&) const = default;
};

// Cells of one column of a sheet, rows 0-based and inclusive.
struct ChartRange {
  std::string sheet;  // Windows-1250
  int firstRow = 0, lastRow = 0, column = 0;
};

// A line of a chart (a series' line, a marker's edge, error bars).
struct ChartLine {
  bool none = false;   // not drawn
  uint32_t color = 0;  // RGB
  double width = 0;    // points; 0: the program's default
};

struct ChartSeries {
  std::string name;  // Windows-1250
  ChartRange categories, values;
  bool styledLine = false;  // `line` draws the series (otherwise the default line)
  ChartLine line;
  enum class Marker { Default, None, Square } marker = Marker::Default;
  int markerSize = 0;        // for Square
  uint32_t markerColor = 0;  // fill and edge of a Square
  bool barsToAxis = false;   // error bars from each point down to the axis (minus 100 %), no end caps
  ChartLine bars;            // ... drawn with this line
  bool smooth = false;
};

struct Chart {
  enum class Kind { Column, Line } kind = Kind::Column;  // clustered columns; straight or smooth lines
  std::string title;                                     // Windows-1250
  std::vector<ChartSeries> series;
  std::string valueFormat;        // number format of the value axis
  std::optional<double> valueMin;  // where the value axis starts; the program's choice when none
  double xScale = 1, yScale = 1;  // of the default 480 x 288 pixels
  // The legend is at the bottom.
};

class XlsxBook : public WorkbookWriter {
 public:
  // The id of `style` for the writes below (the same style gives the same id).
  virtual int AddStyle(const CellStyle& style) = 0;
  // Cells as WorkbookWriter writes them, with a style of AddStyle.
  virtual void WriteNumber(int sheet, int row, int column, double value, int style) = 0;
  virtual void WriteText(int sheet, int row, int column, std::string_view text, int style) = 0;
  using WorkbookWriter::WriteNumber;
  using WorkbookWriter::WriteText;
  // The top `rows` and the left `columns` stay in view; before the second row.
  virtual void FreezePanes(int sheet, int rows, int columns) = 0;
  // A chart whose top left corner is the top left corner of the cell.
  virtual void InsertChart(int sheet, int row, int column, const Chart& chart) = 0;
  // The sheet is complete: it is packed to its end now, and nothing more can be
  // written to it (varno::Error). Save() ends the sheets that are not.
  virtual void EndSheet(int sheet) = 0;
};

// The book at `target`, as CreateWorkbookWriter(WorkbookKind::Xlsx) makes it.
std::unique_ptr<XlsxBook> CreateXlsxBook(const WriteTarget& target, const ZipLimits& limits = {});

}  // namespace varno
