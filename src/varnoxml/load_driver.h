#pragma once
// The document load: after ReadXMLHeader has read a document's header, fills a
// new set of ledger tables of its schema family from the table sections, in 1.0.x
// from the document itself, in 2.0.0.0 from the data files listed in its Fajlok
// section.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/feedback.h"
#include "varnoxml/header_reader.h"
#include "varnoxml/ledger_tables.h"

namespace varno {

struct LoadXMLTablesResult {
  bool Ok = false;
  // The filled tables of the document's family; null unless Ok. A failed load
  // hands nothing over: the tables read so far are dropped.
  std::unique_ptr<LedgerDataModule> Ledger;
  // Where reading stopped when a section reader failed; empty when the failure
  // named no place.
  std::string ErrorLocation;
  // 2.0.0.0: the listed data files that were not found (their paths, file system
  // bytes), in the order of the list. They are passed over; the load warns about
  // them once, naming each, before it reads the others.
  std::vector<std::string> MissingDataFiles;
};

// The warning about the data files of a 2.0.0.0 document that were not found.
std::string MissingDataFilesText(const std::vector<std::string>& missing, size_t listed);

// How the big sections are read (ReadTableSection): by how many workers side by
// side, 0 for as many as the machine has room for (MachineRoomNow), and in pieces
// of how many bytes.
struct SectionReading {
  unsigned workers = 0;
  int64_t pieceBytes = int64_t{4} << 20;
};

// Loads the table sections of the document at `fileName` (file system bytes),
// whose header ReadXMLHeader has read as `header`. Messages through the
// feedback's ShowError / ShowInfo. A control number that is not a whole number
// throws ConvertError before any table is built; an unreadable file throws
// FileError; a cancel throws Cancelled. Nothing the caller holds is touched.
LoadXMLTablesResult LoadXMLTables(const std::string& fileName, const DocumentHeader& header, Feedback& feedback,
                                  const SectionReading& reading = {});

}  // namespace varno
