/*
 * Holds the rules the workbook forms share: the date format for a serial, the checks of values,
 * sheet names and positions, and the choice of a writer by kind. The checks throw and change
 * nothing, so a caller that runs them before touching a sheet keeps its state intact.
 */
#include "export/workbook_writer.h"

#include <algorithm>
#include <cmath>

#include "common/codepage.h"
#include "common/errors.h"
#include "export/export_formats.h"
#include "export/workbook_writer_impl.h"

namespace varno {

DateFormat DateFormatOf(double serial) {
  const double whole = std::floor(serial);
  const bool hasTime = serial != whole;
  // 45000.0 gives Date, 0.75 gives Time and 45000.75 gives DateTime; 0 has no time of day either
  // and gives Date.
  if (!hasTime) return DateFormat::Date;
  return whole == 0 ? DateFormat::Time : DateFormat::DateTime;
}

void CheckFinite(double value) {
  if (!std::isfinite(value)) throw Error(W("Érvénytelen számérték egy cellában."));
}

void CheckSheetName(std::string_view name, const std::vector<std::string>& existing) {
  const std::string shown(name);
  if (name.empty()) throw Error(W("Üres munkalapnév."));
  if (name.size() > static_cast<size_t>(kMaxSheetNameLength))
    throw Error(W("Túl hosszú munkalapnév (legfeljebb 31 karakter): ") + shown);
  // The cast matters where char is signed: accented Windows-1250 bytes would be negative and pass
  // for control characters.
  const bool control = std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  if (control || name.find_first_of("[]:*?/\\") != std::string_view::npos)
    throw Error(W("Tiltott karakter a munkalapnévben: ") + shown);
  if (name.front() == '\'' || name.back() == '\'')
    throw Error(W("A munkalapnév nem kezdődhet és nem végződhet aposztróffal: ") + shown);
  // Compared in upper case, so "Adat" and "ADAT" count as the same name.
  const std::string upper = UpperCase(name);
  for (const std::string& other : existing) {
    if (UpperCase(other) == upper) throw Error(W("Már van ilyen nevű munkalap: ") + shown);
  }
}

void CheckUsable(bool usable) {
  if (!usable) throw Error(W("A munkafüzet már le van zárva."));
}

void CheckSheetIndex(int sheet, size_t sheetCount) {
  if (sheet < 0 || static_cast<size_t>(sheet) >= sheetCount)
    throw Error(W("Nincs ilyen munkalap: ") + std::to_string(sheet));
}

void CheckColumn(int column, int maxColumns) {
  if (column < 0 || column >= maxColumns)
    throw Error(W("Az oszlop kívül esik a munkalapon: ") + std::to_string(column + 1));
}

void CheckRow(int row, int maxRows, int currentRow) {
  // The message counts rows from 1; the wider type keeps the largest int from overflowing when 1
  // is added.
  if (row < 0 || row >= maxRows)
    throw Error(W("A sor kívül esik a munkalapon: ") + std::to_string(static_cast<long long>(row) + 1));
  // An equal row passes, as the current row may still get cells.
  if (row < currentRow) throw Error(W("A sorokat növekvő sorrendben kell írni (") + std::to_string(row + 1) + ").");
}

std::unique_ptr<WorkbookWriter> CreateWorkbookWriter(WorkbookKind kind, const WriteTarget& target) {
  const ExportFormat& format = FormatOf(kind);
  // A format that is not a workbook has no NewWriter, which has to be ruled out before the call
  // below.
  if (format.NewWriter == nullptr) throw Error(std::string("Not a workbook: ") + format.Name);
  return format.NewWriter(target);
}

}  // namespace varno
