#pragma once
// What the main window needs from the export data module: the join of the ledger
// items into the flat item table, the export of that table to a workbook, and
// the data source that shows the flat item table in the record browser.
#include <string>

namespace varno {
class MemTable;
}

namespace varno::viewer {

class ItemExportModule {
 public:
  virtual ~ItemExportModule() = default;
  // Fills the flat item table of the schema version; false when it could not.
  virtual bool JoinLedgerItems(const std::string& schemaVersion) = 0;
  // Writes the flat item table of the version to `path` as "xls" or "xlsx" and,
  // when asked, opens it afterwards. True when at least one item sheet was written.
  virtual bool ExportLedgerItems(const std::string& schemaVersion, const std::string& path,
                                 const std::string& kind, bool openAfterExport) = 0;
  // dsMemTable: points it at the flat item table of the version (for any other
  // version text it keeps the table it points at) and returns that table.
  virtual MemTable* ItemDataSource(const std::string& schemaVersion) = 0;
};

}  // namespace varno::viewer
