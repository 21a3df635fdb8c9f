#include "viewer/memtoxls_module.h"

#include "common/codepage.h"
#include "common/errors.h"
#include "export/mem_to_xls.h"

namespace varno::viewer {

TDM_MemToXLS& MemToXlsExportModule::Module() const {
  TDM_MemToXLS* m = module_ ? module_ : DM_MemToXLS.get();
  if (!m) throw Error(W("Az exportáló adatmodul nem létezik."));
  return *m;
}

bool MemToXlsExportModule::JoinLedgerItems(const std::string& schemaVersion) {
  return Module().JoinLedgerItems(schemaVersion);
}

bool MemToXlsExportModule::ExportLedgerItems(const std::string& schemaVersion, const std::string& path,
                                             const std::string& kind, bool openAfterExport) {
  return Module().ExportLedgerItems(schemaVersion, path, kind, openAfterExport);
}

MemTable* MemToXlsExportModule::ItemDataSource(const std::string& schemaVersion) {
  TDM_MemToXLS& m = Module();
  // dsMemTable follows the version's table; any other text leaves it where it is.
  if (MemTable* table = m.TableForVersion(schemaVersion)) m.dsMemTable.table = table;
  return m.dsMemTable.table;
}

}  // namespace varno::viewer
