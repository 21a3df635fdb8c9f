#pragma once
// The ledger of a loaded document as an SQLite database, for SQL and BI tools.
//
// The database holds:
// - one table per ledger table of the document's family, named and with fields
//   named as the ledger tables are ("tblFkTet", "BIZID", ...), every row the
//   table holds in the table's order; Integer fields as INTEGER, texts as TEXT
//   (UTF-8), amounts as REAL (the nearest double to the exact amount), dates as
//   TEXT "yyyy-mm-dd" and date-times as TEXT "yyyy-mm-dd hh:nn:ss" (".zzz" after
//   it when the time has milliseconds); an empty field is NULL;
// - plain (not unique) indexes on each table's key and on every foreign key the
//   item join follows, so that a faulty document's repeated keys are all kept;
// - the view `tetelek`: the flat item table of the export, the join of
//   JoinLookups written in SQL over those tables, its columns named by the
//   export's headings, its rows in the items' order;
// - `fejlec` (szakasz, mezo, ertek): one row per field of the header records;
// - `ellenorzo_szamok` (tabla, nev, ellenorzo_szam, beolvasott): per table of
//   the family its control number and the rows read.
#include <string>

#include "common/feedback.h"
#include "common/safe_file.h"
#include "varnoxml/document.h"

namespace varno {

// Writes the database of `document` (its ledger tables and header; the flat
// item table is not needed) to `target`: into a temporary file in one
// transaction, which is put in place only when it was written whole (an older
// file at the target is kept otherwise). The wait window follows the rows and can
// cancel the writing (Cancelled, nothing left behind). Throws FileError naming
// the path when the database cannot be written.
void WriteLedgerDatabase(const LoadedDocument& document, const WriteTarget& target, Feedback& feedback);

}  // namespace varno
