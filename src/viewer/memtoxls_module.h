#pragma once
// The export data module TDM_MemToXLS as the main window uses it.
#include "viewer/export_module.h"

namespace varno {
class TDM_MemToXLS;
}

namespace varno::viewer {

class MemToXlsExportModule : public ItemExportModule {
 public:
  // `module` is not owned; null means the process-wide DM_MemToXLS, looked up at
  // every call.
  explicit MemToXlsExportModule(TDM_MemToXLS* module = nullptr) : module_(module) {}

  bool JoinLedgerItems(const std::string& schemaVersion) override;
  bool ExportLedgerItems(const std::string& schemaVersion, const std::string& path, const std::string& kind,
                         bool openAfterExport) override;
  MemTable* ItemDataSource(const std::string& schemaVersion) override;

 private:
  TDM_MemToXLS& Module() const;
  TDM_MemToXLS* module_;
};

}  // namespace varno::viewer
