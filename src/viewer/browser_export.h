#pragma once
// The record browser's table as text and as a file, as the grid shows it: the
// grid's columns with their titles, its rows in its current order.
#include <QString>
#include <string>

namespace varno {
class Feedback;
struct ExportFormat;
struct WriteTarget;
}

namespace varno::viewer {

class MemTableModel;

// The cells of grid rows top..bottom and columns left..right as the grid shows
// them, with the column titles as the first line; cells parted by `separator`,
// lines ended by "\n". For the clipboard: a tab or line break inside a cell
// becomes a blank.
QString ShownTableText(const MemTableModel& model, int top, int bottom, int left, int right, QChar separator);

// What the export offers: the workbook formats of the export-format table that
// have a browser filter (ExportFormat::BrowserFilterUtf8), in the table's order,
// then the browser's own CSV of the texts the grid shows (not the item table's
// CSV export). The save dialog's filter of them (Windows-1250), and the format a
// name without an extension gets: the first of those formats.
std::string ShownTableFilter();
const ExportFormat& ShownTableFormat();

// Writes every row of the grid to `target` (the file system's bytes). A name ending
// in ".csv" (any letter case) gives a UTF-8 CSV file of the texts the grid shows
// (";" between cells, a cell with ";", a quote or a line break quoted); anything
// else a workbook of one sheet named `sheetName` (Windows-1250; made valid as a
// sheet name) with the titles in bold and typed cells, in the offered format whose
// extension the name ends with, or else in ShownTableFormat(). The file appears
// only when written whole. Throws FileError or Error (texts in Windows-1250), and
// Cancelled when stopped in the wait window.
void WriteShownTableFile(const MemTableModel& model, const std::string& sheetName, const WriteTarget& target,
                         Feedback& feedback);

}  // namespace varno::viewer
