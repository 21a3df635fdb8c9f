#pragma once
// The viewer's load step without its widgets: loads the tables of a document
// whose header has been read, counts their rows and checks the counts against the
// control numbers. The viewer's window renders the result on its data page and
// keeps the loaded document; the command-line tool prints it.
#include <optional>
#include <string>
#include <vector>

#include "common/feedback.h"
#include "common/safe_file.h"
#include "varnoxml/document.h"

namespace varno {

// One row of the data page: a ledger table with its record count.
struct LoadedTable {
  LedgerTableId Id = LedgerTableId::FkNaplo;
  std::string TableName;  // "tblFkNaplo", ...
  bool Visible = false;   // the schema version has this table (its row is shown)
  int Count = 0;          // record count; 0 for a table the version lacks
  std::string CountText;  // "1 234 rekord" (Windows-1250); empty for a hidden row
};

struct LoadTablesResult {
  bool Ok = false;
  std::string SchemaVersion;
  // The eight rows in the order of LedgerTableInfos (the page's and the count
  // check's order). Filled when the load succeeded.
  std::vector<LoadedTable> Tables;
  // The count-check warnings in order (each was shown with ShowWarning).
  std::vector<std::string> Warnings;
  // ErrorLocation after a failed load (empty when the failure named no place).
  std::string ErrorLocation;
  // 2.0.0.0: the listed data files that were not found (see LoadXMLTables); the
  // warning naming them was shown before the count check's.
  std::vector<std::string> MissingDataFiles;
  // The loaded document (the path, the header and the ledger tables) when the
  // load succeeded; nothing otherwise.
  std::optional<LoadedDocument> Document;
};

// Runs the load step on the document at `path` (file system bytes), whose header
// VerifyXMLHeader / ReadXMLHeader has read as `header`: opens the wait window
// with "Az XML tartalmának a beolvasása", runs LoadXMLTables, then on success
// counts the rows of the family's tables and shows one ShowWarning per count that
// differs from its control number (the load still succeeds); on failure shows
// "Hiba az XML beolvasása során..." with the ErrorLocation when it names a place.
// Closes the wait window on every path, also when LoadXMLTables throws (a control
// number that is not a whole number: ConvertError, which is passed on to the
// caller's general error handling; a cancel: Cancelled).
LoadTablesResult LoadTables(const std::string& path, const DocumentHeader& header, Feedback& feedback);

// The files a loaded document was read from, as far as they exist: the document
// and, in 2.0.0.0, its data files. No write of the programs takes their place.
std::vector<FileIdentity> DocumentFiles(const LoadedDocument& document);

}  // namespace varno
