#pragma once
// The formats the flat item table is exported in, each in one row: the export
// page, `varno export`, the workbook writer and the file dialogs read them here,
// and the record browser, for the formats it writes a shown table in too.
// A new format is one row here, its value in WorkbookKind and its writer (a
// WorkbookWriter for a workbook, else a writer of the whole document); the
// export page shows it once its form has the option.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/feedback.h"
#include "export/workbook_writer.h"
#include "varnoxml/document.h"

namespace varno {

struct ExportFormat {
  WorkbookKind Kind;
  // The kind's text: what the export page remembers ("xls").
  const char* Name;
  const char* Extension;   // with its dot: ".xls"
  const char* FilterUtf8;  // the save dialog's filter: "Microsoft Excel munkafüzet (*.xls)|*.xls"
  // The record browser's filter when it writes a shown table in the format
  // ("Excel 2007 munkafüzet (*.xlsx)|*.xlsx"); null when it does not.
  const char* BrowserFilterUtf8;
  // The export page's option (object name in its form) and its caption; null
  // for a format the page does not offer.
  const char* Option;             // "RExcel97"
  const char* OptionCaptionUtf8;  // "Excel 97-2003 (xls)"
  // Data rows of an item sheet; with the heading row this is the form's sheet
  // limit (0: not a workbook).
  int RowsPerSheet;
  // The saving's share of the export's wait bar, beside one part a row: one part
  // per this many rows (as long as the saving takes against the rows, measured by
  // bench/export.sh's export_rows_s and export_save_s); 0 for a format that is
  // not a workbook.
  int RowsPerSavePart;
  // A workbook's writer for the file at `target` (see CreateWorkbookWriter);
  // null for a format that is not a workbook.
  std::unique_ptr<WorkbookWriter> (*NewWriter)(const WriteTarget& target);
  // The writer of a format that is not a workbook: the document's export at
  // `target` (its flat item table, header and ledger tables as the format
  // takes them); null for a workbook.
  void (*WriteDocument)(const LoadedDocument& document, const WriteTarget& target, Feedback& feedback);
  // Another file the export writes beside the target: the target's path + this
  // ("" for none).
  const char* CompanionSuffix;
  // The wait window's text while the document is exported.
  const char* WaitTextUtf8;
};

// The format of a kind text that names none, and the export page's first choice.
inline constexpr WorkbookKind kDefaultExportKind = WorkbookKind::Xlsx;

// Every format, the default last.
std::span<const ExportFormat> ExportFormats();
const ExportFormat& FormatOf(WorkbookKind kind);
// The format named `name` (exactly, case-sensitive: "xls"); the default format
// for any other text.
WorkbookKind KindOfName(std::string_view name);
// The format whose extension `path` ends with, in any letter case; the default
// format when none does.
WorkbookKind KindOfFileName(std::string_view path);
// An export file name with the extension of `kind`: a name that has it already
// (in any letter case) is kept, the extension of another format is replaced, and
// any other name gets it appended. An empty path stays empty.
std::string WithExportExtension(std::string_view path, WorkbookKind kind);
// The files an export of `kind` to `path` writes: `path`, and its companion.
std::vector<std::string> ExportFiles(WorkbookKind kind, const std::string& path);

}  // namespace varno
