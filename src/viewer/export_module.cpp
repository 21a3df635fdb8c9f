#include "viewer/export_module.h"

#include "export/mem_to_xls.h"

namespace varno::viewer {

std::unique_ptr<MemTable> ExportDataModule::JoinLedgerItems(const LoadedDocument& document, Feedback& feedback) {
  return varno::JoinLedgerItems(document, feedback);
}

bool ExportDataModule::ExportLedgerItems(LoadedDocument& document, const WriteTarget& target, WorkbookKind kind,
                                         bool openAfterExport, Feedback& feedback) {
  return varno::ExportLedgerItems(document, target, kind, openAfterExport, excel_, feedback);
}

}  // namespace varno::viewer
