/*
 * Writes the table shown in the record browser to a CSV file or a workbook, and gives a block of
 * it as text. The CSV and the text take the cells as the grid displays them, while the workbook
 * reads the typed values from the table underneath. WriteShownTableFile picks the writer by the
 * file name's ending and keeps the wait window open around it.
 */
#include "viewer/browser_export.h"

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/feedback.h"
#include "common/memtable.h"
#include "common/safe_file.h"
#include "common/textutil.h"
#include "export/export_formats.h"
#include "export/workbook_writer.h"
#include "viewer/memtable_model.h"
#include "viewer/qt_text.h"

namespace varno::viewer {

namespace {

constexpr int kStepRows = 4096;  // rows between two moves of the wait window's bar

// The browser's own CSV: the texts the grid shows.
constexpr const char* kCsvFilter = "CSV fájl (*.csv)|*.csv";

// A tab or line break inside a value would split it into more cells or rows when pasted, so each
// becomes one space.
QString ClipboardCell(QString text) {
  for (QChar& c : text)
    if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) c = QLatin1Char(' ');
  return text;
}

void AppendCsvCell(std::string& out, const QString& text) { AppendCsvField(out, text.toStdString(), ';'); }

void WriteCsv(const MemTableModel& model, const WriteTarget& target, Feedback& feedback) {
  ReplacingFile file(target);
  FILE* f = file.Stream();
  std::string buf;
  // Rows gather in memory and are written once about 1 MiB has built up; the forced call writes
  // the rest. A short write throws, so Commit is reached only when every byte was accepted.
  auto flush = [&](bool force) {
    if (!force && buf.size() < (1u << 20)) return;
    if (!buf.empty() && std::fwrite(buf.data(), 1, buf.size(), f) != buf.size()) ThrowWriteError(file.Target(), errno);
    buf.clear();
  };
  const int columns = model.columnCount();
  for (int c = 0; c < columns; ++c) {
    if (c) buf += ';';
    AppendCsvCell(buf, model.headerData(c, Qt::Horizontal).toString());
  }
  buf += '\n';
  for (int r = 0; r < model.rowCount(); ++r) {
    for (int c = 0; c < columns; ++c) {
      if (c) buf += ';';
      AppendCsvCell(buf, model.CellText(r, c));
    }
    buf += '\n';
    flush(false);
    if (r % kStepRows == 0) feedback.WaitStepTo(r);
  }
  flush(true);
  file.Commit();
}

// A sheet name the workbook takes: the characters it refuses dropped, at most 31.
std::string SheetNameFrom(const std::string& text) {
  std::string name;
  for (char c : text) {
    if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20) continue;
    if (name.size() < static_cast<size_t>(kMaxSheetNameLength)) name += c;
  }
  while (!name.empty() && name.front() == '\'') name.erase(0, 1);
  while (!name.empty() && name.back() == '\'') name.pop_back();
  // Apostrophes are trimmed after the cut to length, so one that the cut left at the end goes too.
  // A text with nothing usable in it gives the fixed name.
  return name.empty() ? std::string("Munka1") : name;
}

// Numbers and dates go in as values, not as displayed text, so the sheet can calculate with them.
// A cell without a value is left unwritten.
void WriteCell(WorkbookWriter& w, const MemTable& table, int row, int field, int sheetRow, int column) {
  double number = 0;
  std::string_view text;
  if (!table.ReadCell(row, field, number, text)) return;
  switch (table.Field(field).type) {
    case FieldType::String: w.WriteText(0, sheetRow, column, text); break;
    case FieldType::Date:
    case FieldType::DateTime: w.WriteDate(0, sheetRow, column, number); break;
    case FieldType::Integer:
    case FieldType::Currency: w.WriteNumber(0, sheetRow, column, number); break;
  }
}

void WriteWorkbook(const MemTableModel& model, const std::string& sheetName, const ExportFormat& format,
                   const WriteTarget& target, Feedback& feedback) {
  const MemTable& table = *model.Table();
  const int columns = model.columnCount();
  // Checked before the writer is created, so a table that is too long fails before any output is
  // begun.
  if (model.rowCount() > format.RowsPerSheet)
    throw Error(W("A táblázat több sort tartalmaz, mint amennyi egy munkalapra fér (") +
                std::to_string(format.RowsPerSheet) + W("); mentse CSV fájlba."));
  auto writer = format.NewWriter(target);
  writer->AddSheet(SheetNameFrom(sheetName));
  for (int c = 0; c < columns; ++c) {
    writer->SetColumnWidth(0, c, model.DisplayWidthChars(c) + 2);
    writer->WriteText(0, 0, c, C(model.headerData(c, Qt::Horizontal).toString()), true);
  }
  for (int r = 0; r < model.rowCount(); ++r) {
    // The grid's row number is translated to the table's own. The header has sheet row 0, so grid
    // row 0 lands in sheet row 1.
    const int row = model.RowOfGridRow(r);
    for (int c = 0; c < columns; ++c) WriteCell(*writer, table, row, model.FieldOfColumn(c), r + 1, c);
    if (r % kStepRows == 0) feedback.WaitStepTo(r);
  }
  writer->Save();
}

}  // namespace

std::string ShownTableFilter() {
  std::string filter;
  for (const ExportFormat& f : ExportFormats())
    if (f.BrowserFilterUtf8) filter += W(f.BrowserFilterUtf8) + "|";
  return filter + W(kCsvFilter);
}

// The first format with a browser filter, also used when a file name points to a format the
// browser does not offer.
const ExportFormat& ShownTableFormat() {
  for (const ExportFormat& f : ExportFormats())
    if (f.BrowserFilterUtf8) return f;
  throw Error("The export-format table offers the record browser no format");
}

// All four bounds are inclusive, and the header line comes first even if the range has no rows.
QString ShownTableText(const MemTableModel& model, int top, int bottom, int left, int right, QChar separator) {
  QString out;
  for (int c = left; c <= right; ++c) {
    if (c > left) out += separator;
    out += ClipboardCell(model.headerData(c, Qt::Horizontal).toString());
  }
  out += QLatin1Char('\n');
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      if (c > left) out += separator;
      out += ClipboardCell(model.CellText(r, c));
    }
    out += QLatin1Char('\n');
  }
  return out;
}

void WriteShownTableFile(const MemTableModel& model, const std::string& sheetName, const WriteTarget& target,
                         Feedback& feedback) {
  if (!model.Table()) return;
  feedback.WaitShow(W("A táblázat exportálása"), "", model.rowCount(), true);
  try {
    const std::string& path = target.path;
    // The length test keeps the subtraction from wrapping on short names. Case does not matter:
    // "lista.Csv" is written as CSV.
    const bool csv = path.size() >= 4 && AsciiUpper(path.substr(path.size() - 4)) == ".CSV";
    if (csv) {
      WriteCsv(model, target, feedback);
    } else {
      const ExportFormat& named = FormatOf(KindOfFileName(path));
      WriteWorkbook(model, sheetName, named.BrowserFilterUtf8 ? named : ShownTableFormat(), target, feedback);
    }
  } catch (...) {
    // The wait window is closed on failure as well, and the error goes on to the caller.
    feedback.WaitClose();
    throw;
  }
  feedback.WaitClose();
}

}  // namespace varno::viewer
