#pragma once
// The document load: after ReadXMLHeader has read a document's header, empties
// the ledger tables of its schema version and fills them from the table
// sections, in 1.0.x from the document itself, in 2.0.0.0 from the data files
// listed in its Fajlok section.
#include <string>

namespace varno {

// Loads the table sections of the document at `fileName` (Windows-1250 path),
// whose header ReadXMLHeader has read just before. Messages through ShowError /
// ShowInfo; false when the load failed (ErrorLocation then tells where, when a
// section reader failed). A control number that is not a whole number throws
// ConvertError before any table is touched; an unreadable file throws FileError.
// Needs the ledger data modules (CreateLedgerDataModules).
bool LoadXMLTables(const std::string& fileName);

}  // namespace varno
