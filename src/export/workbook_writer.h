#pragma once
// Writing a workbook file sheet by sheet and row by row, in the Excel 97-2003 form
// (.xls, BIFF8 in an OLE2 compound file) or the Excel 2007 form (.xlsx).
//
// Both forms keep only the row being filled in memory, and the shared strings.
// The .xls form keeps the cells in temporary files beside the target until Save();
// the .xlsx form packs each sheet's rows as they come (on worker threads) straight
// into the temporary file that becomes the workbook. The workbook appears at its
// path only when Save() wrote it whole (see ReplacingFile).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/safe_file.h"

namespace varno {

// The forms the flat item table is exported in; each one's extension, name and
// writer are its row of ExportFormats (export_formats.h). Xls and Xlsx are
// workbooks (a WorkbookWriter writes them); Sqlite and Csv are written by
// writers of their own.
enum class WorkbookKind { Xls, Xlsx, Sqlite, Csv };

// Built-in number formats of date cells.
enum class DateFormat : uint16_t {
  Date = 14,      // "m/d/yy", the system's short date
  Time = 20,      // "h:mm"
  DateTime = 22,  // "m/d/yy h:mm"
};

// The built-in number format of amount cells: "#,##0.00".
constexpr uint16_t kAmountFormat = 4;

// The format a date cell gets for its serial (days since 1899-12-30, time of day as
// the fraction): Date when there is no time of day, Time when there is no whole day,
// DateTime otherwise.
DateFormat DateFormatOf(double serial);

// Limits of the two forms.
constexpr int kXlsMaxRows = 65536;
constexpr int kXlsMaxColumns = 256;
constexpr int kXlsxMaxRows = 1048576;
constexpr int kXlsxMaxColumns = 16384;
constexpr int kMaxSheetNameLength = 31;
constexpr int kMaxCellTextLength = 32767;

// Progress of WorkbookWriter::Save(), reported on the thread that called Save().
class SaveProgress {
 public:
  virtual ~SaveProgress() = default;
  // `done` of `total` bytes are packed (written, for .xls): called once with 0 at
  // the start, every few MB, and with done == total at the end. It may throw to
  // cancel the save: the exception leaves Save(), no file is left behind and the
  // file that was at the path is kept.
  virtual void Packed(uint64_t done, uint64_t total) = 0;
};

class WorkbookWriter {
 public:
  virtual ~WorkbookWriter() = default;

  // Appends a worksheet and returns its 0-based index. `name` is Windows-1250;
  // it is refused (varno::Error) when it is empty, longer than 31 characters,
  // holds one of []:*?/\ or a control character, starts or ends with an
  // apostrophe, or equals the name of another sheet regardless of letter case.
  virtual int AddSheet(std::string_view name) = 0;

  // Width of a column in characters. The .xlsx form writes a sheet's widths in
  // front of its rows, so it refuses (varno::Error) a width once a second row of
  // the sheet has been started.
  virtual void SetColumnWidth(int sheet, int column, double characters) = 0;

  // Cells; rows and columns are 0-based. Within one sheet the rows come in
  // ascending order (cells of the current row in any order; a second write to the
  // same cell replaces the first); sheets may be filled one after the other or
  // side by side. A sheet index that does not exist, a row before the current one
  // or a position beyond the form's limits raises varno::Error. The .xlsx form
  // writes packed rows as it goes, so a cell write can also throw FileError (a
  // full disk); the writer is then unusable, as after a failed Save().
  //
  // A number with the General format. Infinite and NaN values are refused.
  virtual void WriteNumber(int sheet, int row, int column, double value) = 0;
  // A date-time serial with the built-in format of DateFormatOf(serial).
  virtual void WriteDate(int sheet, int row, int column, double serial) = 0;
  // A number shown with two decimals and digit groups (the built-in format
  // "#,##0.00"); the cell keeps the value itself. Infinite and NaN are refused.
  virtual void WriteAmount(int sheet, int row, int column, double value) = 0;
  // An empty cell of that format, for a number the user types in later.
  virtual void WriteAmountBlank(int sheet, int row, int column) = 0;
  // Text in Windows-1250, stored as Unicode; optionally in the bold font. An empty
  // text gives no cell (a blank bold cell when `bold`). At most 32,767 characters.
  virtual void WriteText(int sheet, int row, int column, std::string_view text,
                         bool bold = false) = 0;

  // Writes the file and puts it at its path. Throws FileError naming the path; the
  // file that was there before is then kept and no partial file is left behind.
  // The writer can do nothing more afterwards, whether Save succeeded or not.
  // `progress` (may be null) hears how far the packing got and can cancel it.
  void Save(SaveProgress* progress = nullptr) { DoSave(progress); }

  // Sheets added so far. Save() adds an empty sheet "Munka1" to a workbook that has
  // none, as both forms need at least one.
  virtual int SheetCount() const = 0;

 protected:
  virtual void DoSave(SaveProgress* progress) = 0;
};

// Throws varno::Error for an infinite or NaN cell value.
void CheckFinite(double value);

// A writer of the kind for the file at `target`. Throws FileError naming the path
// when the target is refused (see ReplacingFile) or no file can be created in its folder.
std::unique_ptr<WorkbookWriter> CreateWorkbookWriter(WorkbookKind kind, const WriteTarget& target);

// Checks a sheet name against the rules above (`existing` are the names so far);
// throws varno::Error.
void CheckSheetName(std::string_view name, const std::vector<std::string>& existing);

}  // namespace varno
