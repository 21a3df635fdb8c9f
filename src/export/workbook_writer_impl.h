#pragma once
// The two implementations behind CreateWorkbookWriter.
#include <memory>
#include <string>

#include "export/workbook_writer.h"
#include "export/zip_package.h"

namespace varno {

std::unique_ptr<WorkbookWriter> NewXlsWriter(const WriteTarget& target);
// `limits` shape the ZIP package (tests make them small).
std::unique_ptr<WorkbookWriter> NewXlsxWriter(const WriteTarget& target, const ZipLimits& limits = {});

// Checks both writers make before they touch a sheet; each throws varno::Error.
// The writer can still be used (it was not saved or closed).
void CheckUsable(bool usable);
// `sheet` is the index of one of the `sheetCount` sheets.
void CheckSheetIndex(int sheet, size_t sheetCount);
// `column` lies inside a form with `maxColumns` columns.
void CheckColumn(int column, int maxColumns);
// `row` lies inside a form with `maxRows` rows and does not come before
// `currentRow`, the row written last in its sheet.
void CheckRow(int row, int maxRows, int currentRow);

}  // namespace varno
