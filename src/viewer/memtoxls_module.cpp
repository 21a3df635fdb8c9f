/*
 * Passes the window's join and export calls on to the functions in varno, adding the module's
 * spreadsheet session to the export.
 */
#include "viewer/memtoxls_module.h"

#include "export/mem_to_xls.h"

namespace varno::viewer {

std::unique_ptr<MemTable> MemToXlsExportModule::JoinLedgerItems(const LoadedDocument& document, Feedback& feedback) {
  // Without varno:: the name would find this method itself.
  return varno::JoinLedgerItems(document, feedback);
}

bool MemToXlsExportModule::ExportLedgerItems(LoadedDocument& document, const WriteTarget& target,
                                             const std::string& kind, bool openAfterExport, Feedback& feedback) {
  return varno::ExportLedgerItems(document, target, kind, openAfterExport, excel_, feedback);
}

}  // namespace varno::viewer
