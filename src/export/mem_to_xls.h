#pragma once
// TDM_MemToXLS, the export data module: the flat item tables (one per schema
// family), the join that builds one from a loaded document's ledger tables, and
// the export of a document's flat item table to a workbook.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/feedback.h"
#include "common/memtable.h"
#include "export/excel_automation.h"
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

// The formats the flat item table is exported in: the kind's text, the file
// extension (with its dot), the save dialog's filter and the wait window's text
// of the export. The first is the default.
struct ItemExportFormat {
  const char* Kind;          // "xlsx", "xls", "sqlite", "csv"
  const char* Extension;     // ".xlsx"
  const char* FilterUtf8;    // "Microsoft Excel munkafüzet (*.xlsx)|*.xlsx"
  const char* WaitTextUtf8;  // "Főkönyvi tételek exportálása a megadott munkafüzetbe"
};
std::span<const ItemExportFormat> ItemExportFormats();
// The format of a kind text; the default for a text that names none.
const ItemExportFormat& ItemExportFormatOf(std::string_view kind);
// The kind whose extension `path` ends with, in any letter case; the default
// ("xlsx") when none does.
std::string ExportKindOfPath(std::string_view path);
// The files an export of `kind` to `path` writes: `path`, and for "csv" its
// description beside it.
std::vector<std::string> ExportFiles(std::string_view kind, const std::string& path);

// Writes the document's flat item table to `path` in the format of `kind`: a
// workbook with the header sheet ("xls", or "xlsx" and any other text), the
// ledger's SQLite database ("sqlite", WriteLedgerDatabase) or the CSV with its
// description ("csv", WriteItemCsv); and, when asked, opens it in the desktop
// program of `excel`. True when the table had at least one row to write (the
// file is written all the same); false, writing nothing, when the document has
// no flat item table. Errors of the writing reach the caller; a cancel
// (Cancelled) leaves no file behind and the old one in place. Moves the cursor
// of the flat item table past its last row.
bool ExportLedgerItems(LoadedDocument& document, const std::string& path, const std::string& kind,
                       bool openAfterExport, ExcelSession& excel, Feedback& feedback);

}  // namespace varno
