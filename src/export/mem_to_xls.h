#pragma once
// TDM_MemToXLS: the flat item tables (one per schema family), the join that fills
// them from the ledger tables, and the export of a flat item table to a workbook.
#include <memory>
#include <string>

#include "common/memtable.h"
#include "varnoxml/ledger_tables.h"

namespace varno {

class TDM_MemToXLS {
  // (Declared first: the public table pointers below are initialized from them.)
  std::unique_ptr<MemTable> t1000_, t1010_, t2000_;

 public:
  TDM_MemToXLS();
  TDM_MemToXLS(const TDM_MemToXLS&) = delete;
  TDM_MemToXLS& operator=(const TDM_MemToXLS&) = delete;

  // Flat item tables: every ledger item with its document, journal, period,
  // accounts, partner, recorder and VAT rate. Active index idxBIZID (BIZID, rows
  // of one document in TETID order); idxTETID on TETID.
  MemTable* const MemTable_1000;  // "1.0.0.0"
  MemTable* const MemTable_1010;  // "1.0.1.0" and "1.0.1.1"
  MemTable* const MemTable_2000;  // "2.0.0.0"
  // Bound to MemTable_1000 at creation; the main window rebinds it.
  DataSource dsMemTable;

  // The flat item table of a schema version text, or null for any other text.
  MemTable* TableForVersion(const std::string& schemaVersion) const;

  // Rebuilds the version's flat item table from the version's ledger tables (which
  // must be loaded). Any other version text does nothing. Always true; errors of
  // the tables reach the caller.
  bool JoinLedgerItems(const std::string& schemaVersion);

  // Writes the version's flat item table with the header sheet to `path` (kind
  // "xls" or "xlsx") and, when asked, opens it in the spreadsheet program. True when
  // at least one item sheet was written. Errors of the writing reach the caller.
  bool ExportLedgerItems(const std::string& schemaVersion, const std::string& path, const std::string& kind,
                         bool openAfterExport);
};

// The process-wide instance: created by the front end after the ledger data
// modules, freed at the end. Null while it does not exist.
extern std::unique_ptr<TDM_MemToXLS> DM_MemToXLS;
void CreateMemToXLS();
void FreeMemToXLS();

}  // namespace varno
