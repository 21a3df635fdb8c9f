#pragma once
// What the main window needs from the export data module: the join of a loaded
// document's ledger items into its flat item table, and the export of that table
// to a workbook.
#include <memory>
#include <string>

namespace varno {
class Feedback;
class MemTable;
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
  // Writes the document's flat item table to `target` as "xls" or "xlsx" and,
  // when asked, opens it afterwards. True when at least one item sheet was written.
  virtual bool ExportLedgerItems(LoadedDocument& document, const WriteTarget& target, const std::string& kind,
                                 bool openAfterExport, Feedback& feedback) = 0;
};

}  // namespace varno::viewer
