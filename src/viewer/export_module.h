#pragma once
// What the main window needs from the export data module (TDM_MemToXLS,
// export/mem_to_xls.h): the join of a loaded document's ledger items into its
// flat item table, and the export of that table to a workbook. The window works
// through the interface; the program gives it ExportDataModule, tests their own.
#include <memory>
#include <string>

#include "export/workbook_writer.h"

namespace varno {
class Feedback;
class MemTable;
class SpreadsheetSession;
struct LoadedDocument;
struct WriteTarget;
}  // namespace varno

namespace varno::viewer {

class ItemExportModule {
 public:
  virtual ~ItemExportModule() = default;
  // Builds the flat item table of the document (the window puts it into the
  // document); null when it could not. Throws Cancelled when the user stops it.
  virtual std::unique_ptr<MemTable> JoinLedgerItems(const LoadedDocument& document, Feedback& feedback) = 0;
  // Writes the document's flat item table to a workbook of `kind` at `target` and,
  // when asked, opens it afterwards. True when at least one item sheet was written.
  virtual bool ExportLedgerItems(LoadedDocument& document, const WriteTarget& target, WorkbookKind kind,
                                 bool openAfterExport, Feedback& feedback) = 0;
};

// The export data module itself: JoinLedgerItems and ExportLedgerItems of
// export/mem_to_xls.h, opening the workbook through the program's spreadsheet session.
class ExportDataModule : public ItemExportModule {
 public:
  // `excel` is the program's spreadsheet session (not owned); it must outlive the module.
  explicit ExportDataModule(SpreadsheetSession& excel) : excel_(excel) {}

  std::unique_ptr<MemTable> JoinLedgerItems(const LoadedDocument& document, Feedback& feedback) override;
  bool ExportLedgerItems(LoadedDocument& document, const WriteTarget& target, WorkbookKind kind, bool openAfterExport,
                         Feedback& feedback) override;

 private:
  SpreadsheetSession& excel_;
};

}  // namespace varno::viewer
