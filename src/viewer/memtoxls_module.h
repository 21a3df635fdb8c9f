#pragma once
// The export data module TDM_MemToXLS as the main window uses it.
#include "viewer/export_module.h"

namespace varno {
class ExcelSession;
}

namespace varno::viewer {

class MemToXlsExportModule : public ItemExportModule {
 public:
  // `excel` is the program's spreadsheet session (not owned); it must outlive the module.
  explicit MemToXlsExportModule(ExcelSession& excel) : excel_(excel) {}

  std::unique_ptr<MemTable> JoinLedgerItems(const LoadedDocument& document, Feedback& feedback) override;
  bool ExportLedgerItems(LoadedDocument& document, const WriteTarget& target, const std::string& kind,
                         bool openAfterExport, Feedback& feedback) override;

 private:
  ExcelSession& excel_;
};

}  // namespace varno::viewer
