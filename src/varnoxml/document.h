#pragma once
// A loaded document: what the load step hands on to the join, the export, the
// record browser and the commands. The front end that loaded it owns it; no part
// of the core keeps a document of its own.
//
// A document is built whole by the load step and handed over only when the load
// succeeded, so a failed or cancelled load never leaves a half-filled document
// behind. It is moved, never copied; its tables keep their addresses when it is
// moved. Its tables are not safe to use from two threads at once (even reading
// moves a table's cursor or sorts its index lazily): one thread works on a
// document at a time.
#include <memory>
#include <string>

#include "common/memtable.h"
#include "varnoxml/header_reader.h"
#include "varnoxml/ledger_tables.h"

namespace varno {

struct LoadedDocument {
  std::string Path;       // the main document (file system bytes)
  DocumentHeader Header;  // the header as verified; its Family is always set
  // The ledger tables of the document's schema family (the family's data module).
  std::unique_ptr<LedgerDataModule> Ledger;
  // The flat item table of the family ("MemTable_1000", "MemTable_1010",
  // "MemTable_2000"); null until JoinLedgerItems has built it. It reads values
  // from the ledger tables above, so it is dropped first (members go in reverse).
  std::unique_ptr<MemTable> Items;

  SchemaFamily Family() const { return *Header.Family; }
  const std::string& SchemaVersion() const { return Header.XMLAdatokRec.Verzio; }
};

}  // namespace varno
