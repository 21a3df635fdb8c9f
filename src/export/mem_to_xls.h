#pragma once
// TDM_MemToXLS, the export data module: the flat item tables (one per schema
// family), the join that builds one from a loaded document's ledger tables, and
// the export of a document's flat item table to a workbook.
#include <memory>
#include <string>

#include "common/feedback.h"
#include "common/memtable.h"
#include "common/safe_file.h"
#include "export/excel_automation.h"
#include "export/workbook_writer.h"
#include "varnoxml/document.h"

namespace varno {

// A new, empty flat item table of the family: "MemTable_1000" ("1.0.0.0"),
// "MemTable_1010" ("1.0.1.0" and "1.0.1.1") or "MemTable_2000" ("2.0.0.0").
// Every ledger item with its document, journal, period, accounts, partner,
// recorder and VAT rate. Active index idxBIZID (BIZID, rows of one document in
// TETID order); idxTETID on TETID.
std::unique_ptr<MemTable> NewFlatItemTable(SchemaFamily family);

// Builds the document's flat item table from its ledger tables. Returns the new
// table; the document is not changed (the caller puts the table into it). Throws
// Cancelled when the user stops it; errors of the tables reach the caller.
// The table shows the ledger tables' values rather than copying them (each
// repeated name is kept once): the document's ledger tables must outlive it and
// keep their rows.
std::unique_ptr<MemTable> JoinLedgerItems(const LoadedDocument& document, Feedback& feedback);

// Writes the document's flat item table with the header sheet to a workbook of
// `kind` at `target` and, when asked, opens it in the spreadsheet program of
// `excel`. True when at least one item sheet was written; false, writing nothing,
// when the document has no flat item table. The files of the document are never
// written over. Errors of the writing reach the caller; a cancel (Cancelled)
// leaves no file behind and the old one in place. Moves the cursor of the flat
// item table past its last row.
bool ExportLedgerItems(LoadedDocument& document, const WriteTarget& target, WorkbookKind kind,
                       bool openAfterExport, SpreadsheetSession& excel, Feedback& feedback);

}  // namespace varno
