#pragma once
// TDM_MemToXLS, the export data module: the flat item tables (one per schema
// family), the join that builds one from a loaded document's ledger tables, and
// the export of a document's flat item table.
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// One lookup of the join: the ledger table looked up by its key (through its
// index "idx" + Key), the flat field whose value is the key (an empty one reads
// 0), and the fields a found row fills (ledger field, flat field). A found row
// is the first one with the key in the table's order; a miss leaves the fields
// as they were. Integers arrive as integers (an empty one as 0), texts cut to
// the flat field's size.
struct JoinLookup {
  LedgerTableId Table;
  const char* Key;
  const char* FlatKey;
  std::vector<std::pair<const char*, const char*>> Fields;
};

// The lookups of the family's join, in the order they are made (the journal and
// period keys come from the document's lookup, so the order binds). Every flat
// field that the item table has too shows the item's value first.
std::vector<JoinLookup> JoinLookups(SchemaFamily family);

// Builds the document's flat item table from its ledger tables. Returns the new
// table; the document is not changed (the caller puts the table into it). Throws
// Cancelled when the user stops it; errors of the tables reach the caller.
// The table shows the ledger tables' values rather than copying them (each
// repeated name is kept once): the document's ledger tables must outlive it and
// keep their rows.
std::unique_ptr<MemTable> JoinLedgerItems(const LoadedDocument& document, Feedback& feedback);

// Writes the document's flat item table to `target` in the format of `kind`
// (ExportFormats): a workbook with the header sheet, or what the format's own
// writer makes of the document (the ledger's SQLite database, the CSV with its
// description); and, when asked, opens it in the desktop program of `excel`.
// True when the table had at least one row to write (the file is written all
// the same); false, writing nothing, when the document has no flat item table.
// The files of the document are never written over. Errors of the writing reach
// the caller; a cancel (Cancelled) leaves no file behind and the old one in
// place. Moves the cursor of the flat item table past its last row.
bool ExportLedgerItems(LoadedDocument& document, const WriteTarget& target, WorkbookKind kind,
                       bool openAfterExport, SpreadsheetSession& excel, Feedback& feedback);

}  // namespace varno
