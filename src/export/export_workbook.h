#pragma once
// The exported workbook: the header sheet "Adatlap", then the item sheets
// "Fk_tételek_1", "Fk_tételek_2", ... with the visible fields of a table.
#include <memory>
#include <string>
#include <vector>

#include "common/feedback.h"
#include "common/memtable.h"
#include "export/workbook_writer.h"
#include "varnoxml/header_reader.h"

namespace varno {

// Holds the workbook being built.
class TXlsxSeged {
 public:
  // Throws FileError when nothing can be written at `target`.
  TXlsxSeged(WorkbookKind kind, const WriteTarget& target);

  // Appends a worksheet named `name` (Windows-1250) and returns its 0-based index;
  // -1 when the workbook refuses it (the error is swallowed: the first write to
  // sheet -1 raises one).
  int AddSheet(const std::string& name);

  WorkbookKind Kind() const { return kind_; }
  WorkbookWriter& Book() { return *book_; }

 private:
  WorkbookKind kind_;
  std::unique_ptr<WorkbookWriter> book_;
};

// Writes `table` (its visible fields; the cursor is moved and left past the last
// row) with the header sheet of `header` to a new workbook of `kind` at `target`
// (KindOfName turns the kind's text into it: "xls" the .xls form, any other text
// .xlsx). With `showProgress` the wait window reports the writing. `rowCount` 0
// plans the sheets for the table's row count. `rowsPerSheet` 0 fills every item
// sheet up to the form's limit (ExportFormat::RowsPerSheet); tests
// give a smaller number. Returns the number of item sheets (0 when there is no
// row; the file is written then too). Errors of the writing (FileError, naming
// the path) are not caught; `target` says what may stand at the path. A cancel (Cancelled, at a step of the wait window or
// while the file is saved) leaves no file behind and the old one in place.
int WriteWorkbook(MemTable& table, const DocumentHeader& header, const WriteTarget& target, WorkbookKind kind,
                  bool showProgress, int rowCount, Feedback& feedback, int rowsPerSheet = 0);

// The column width of a field by the width rule (characters; 0: none).
int ColumnWidthFor(const FieldDef& field);

// The columns of an item sheet: the visible fields of the table, in field order.
struct ItemColumn {
  int field;
  FieldType type;
};
std::vector<ItemColumn> VisibleColumns(const MemTable& table);
// Row 0 of an item sheet from `firstColumn` on: the columns' headings (bold) and
// widths.
void WriteItemHeadings(WorkbookWriter& book, int sheet, int firstColumn, const MemTable& table,
                       const std::vector<ItemColumn>& columns);
// The cells of the table's (physical) `row` in `sheetRow`, from `firstColumn` on:
// numbers, dates and texts as the item sheets hold them; null cells stay empty.
void WriteItemCells(WorkbookWriter& book, int sheet, int sheetRow, int firstColumn, const MemTable& table, int row,
                    const std::vector<ItemColumn>& columns);

}  // namespace varno
