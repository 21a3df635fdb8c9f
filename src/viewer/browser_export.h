#pragma once
// The record browser's table as text and as a file, as the grid shows it: the
// grid's columns with their titles, its rows in its current order.
#include <QString>
#include <string>

namespace varno {
class Feedback;
struct WriteTarget;
}

namespace varno::viewer {

class MemTableModel;

// The cells of grid rows top..bottom and columns left..right as the grid shows
// them, with the column titles as the first line; cells parted by `separator`,
// lines ended by "\n". For the clipboard: a tab or line break inside a cell
// becomes a blank.
QString ShownTableText(const MemTableModel& model, int top, int bottom, int left, int right, QChar separator);

// Writes every row of the grid to `target` (the file system's bytes). A name ending
// in ".csv" (any letter case) gives a UTF-8 CSV file of the texts the grid shows
// (";" between cells, a cell with ";", a quote or a line break quoted); anything
// else an .xlsx workbook of one sheet named `sheetName` (Windows-1250; made valid
// as a sheet name) with the titles in bold and typed cells. The file appears only
// when written whole. Throws FileError or Error (texts in Windows-1250), and
// Cancelled when stopped in the wait window.
void WriteShownTableFile(const MemTableModel& model, const std::string& sheetName, const WriteTarget& target,
                         Feedback& feedback);

}  // namespace varno::viewer
