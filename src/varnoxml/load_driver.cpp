#include "varnoxml/load_driver.h"

#include <sys/stat.h>

#include <algorithm>
#include <span>

#include "common/codepage.h"
#include "common/errors.h"
#include "common/fileutil.h"
#include "common/machine_room.h"
#include "common/textutil.h"
#include "varnoxml/table_reader.h"

namespace varno {

namespace {

// A section of the scan, prepared once per load; `FillTKod` fills the empty TKOD
// values of its table from KOD after a successful read (the tables that have a
// TKOD field).
struct PreparedSection {
  TagPattern Tag;
  const SectionLoader* Loader;
  MemTable* Table;
  bool FillTKod;
};

// The sections tested on each line, in the order of the family's documents.
std::vector<PreparedSection> PrepareScan(SchemaFamily family, const LedgerDataModule& module) {
  std::vector<PreparedSection> out;
  for (const LedgerTableInfo* t : TablesInDocumentOrder(family)) {
    const SectionLoader* loader = FindSectionLoader(t->Id, family);
    if (!loader) throw Error(std::string("No section loader for ") + t->TableName);
    MemTable* table = module.Table(t->Id);
    out.push_back({TagPattern(SectionName(*loader)), loader, table, table->FieldIndex("TKOD") >= 0});
  }
  return out;
}

// What a worker of a section may take: the allocator's arena of its own thread
// (64 MiB of address space), its file buffer and the rows of its pieces.
constexpr uint64_t kSectionWorkerCost = uint64_t{96} << 20;

// Lines scanned between two event passes outside the sections (the rows of a
// section step the wait window themselves).
constexpr unsigned kLinesPerEventPass = 4096;

// Reads every line of the file open in the context and runs the loader of each
// section that starts on it. False when a loader or a TKOD filling failed.
bool ScanFile(TLoadContext& context, const std::vector<PreparedSection>& sections) {
  bool ok = true;
  unsigned lines = 0;
  while (ok && context.NextLine()) {
    if (++lines % kLinesPerEventPass == 0) context.Progress.ProcessPendingEvents();
    for (const auto& s : sections) {
      if (!ok) break;
      if (!IsSectionStart(context.Line, s.Tag)) continue;
      ok = RunSectionLoader(*s.Loader, *s.Table, context);
      if (ok && s.FillTKod) ok = FillMissingTKod(*s.Table, "KOD");
    }
  }
  return ok;
}

// Opens a file for a scan; the previous file of the context is closed.
void OpenForScan(TLoadContext& context, const std::string& path) {
  context.File.Open(path);
  struct stat st {};
  context.FileBytes = ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  context.Line = {};
}

int32_t ControlNumber(const std::string& text, const char* name) {
  int32_t v;
  if (TryStrToInt(text, v)) return v;
  // A control number that is not a whole number is not a user failure of the
  // load: it ends the user's action through the general error handling.
  throw ConvertError(W("Hibás ellenőrző szám (") + name + "): '" + text + W("' nem egész szám."));
}

// The message for a Fajl entry whose Nev is not a plain file name; it names the
// document and the entry as written, nothing read from elsewhere.
std::string BadDataFileNameText(const std::string& fileName, const TFajlRecord& f) {
  return W("Hibás adatfájlnév a dokumentumban: az adatfájl nevében nem lehet mappa, \"..\" vagy teljes elérési "
           "út, az adatfájlnak a dokumentum mappájában kell lennie.\r\n\r\nDokumentum:\r\n") +
         ShownPath(fileName) + W("\r\n\r\nAdatfájl (Kod: ") + f.Kod + "):\r\n" + f.Nev;
}

// Scans the present data files of a 2.0.0.0 document, each against its own
// counts and in the main document's encoding. False when one failed or none was
// there.
bool ScanDataFiles(const std::vector<TFajlRecord>& files, const std::vector<PreparedSection>& sections,
                   TLoadContext& context) {
  bool scanned = false;
  for (const TFajlRecord& f : files) {
    context.Progress.CheckCancel();
    for (const LedgerTableInfo& t : LedgerTableInfos()) context.Counts[static_cast<size_t>(t.Id)] = f.*t.FileCount;
    OpenForScan(context, f.Path);
    const bool fileOk = ScanFile(context, sections);
    context.File.Close();
    if (!fileOk) return false;
    scanned = true;
  }
  return scanned;
}

}  // namespace

std::string MissingDataFilesText(const std::vector<std::string>& missing, size_t listed) {
  std::string text = W("A dokumentum ") + std::to_string(listed) + W(" adatfájlja közül ") +
                     std::to_string(missing.size()) + W(" nem található, ezek adatai nem töltődnek be:\r\n");
  for (const std::string& path : missing) text += "\r\n" + ShownPath(path);
  return text;
}

LoadXMLTablesResult LoadXMLTables(const std::string& fileName, const DocumentHeader& header, Feedback& feedback,
                                  const SectionReading& reading) {
  LoadXMLTablesResult result;
  TLoadContext context(feedback);
  context.Workers = reading.workers > 0 ? reading.workers : WorkersFor(MachineRoomNow(), kSectionWorkerCost);
  context.PieceBytes = std::max<int64_t>(1, reading.pieceBytes);
  // Dates are read as year.month.day with "." and times with ":" ("yyyy.mm.dd",
  // "hh:nn:ss"), whatever the system's regional settings.
  context.DateSettings = DateFormatSettings{};
  context.Encoding = header.XMLAdatokRec.XMLEncoding;
  context.SchemaVersion = header.XMLAdatokRec.Verzio;

  if (const PathKind kind = KindOfPath(fileName); kind != PathKind::RegularFile) {
    feedback.ShowError(kind == PathKind::Missing
                           ? W("A fájl nem található a megadot útvonalon.\r\n\r\nFájl elérésiút:\r\n") + ShownPath(fileName)
                           : NotRegularFileText(fileName, kind));
    return result;
  }
  const std::string& verzio = header.XMLAdatokRec.Verzio;
  const std::optional<SchemaFamily> family = header.Family;
  if (!family) {
    feedback.ShowInfo(W("Az XML-ben található sémát (") + verzio + W(") nem tudja beolvasni a program."));
    return result;
  }

  // Converted in the order of the record, so that the first bad one is named.
  for (const LedgerTableInfo* t : TablesInDocumentOrder(SchemaFamily::V2000))
    context.Counts[static_cast<size_t>(t->Id)] = ControlNumber(header.EllenorzesRec.*t->Control, t->Section);

  // The tables are built new and handed over only when the whole load succeeded.
  std::unique_ptr<LedgerDataModule> module = NewLedgerDataModule(*family);
  const auto& m = *module;
  bool ok = false;

  if (*family != SchemaFamily::V2000) {
    const auto sections = PrepareScan(*family, m);
    OpenForScan(context, fileName);
    ok = ScanFile(context, sections);
    context.File.Close();
  } else if (header.FajlokRec.Found && !header.FajlokRec.Items.empty()) {
    // 2.0.0.0: the tables lie in the data files; the main document is not scanned.
    // Only files in the document's own folder are read: a name with a folder part
    // ends the load before any file of the list is opened.
    for (const TFajlRecord& f : header.FajlokRec.Items) {
      if (f.Path.empty()) {
        feedback.ShowError(BadDataFileNameText(fileName, f));
        return result;
      }
    }
    // Missing data files are passed over; the user hears which, before the others are read.
    std::vector<TFajlRecord> present;
    for (const TFajlRecord& f : header.FajlokRec.Items) {
      if (FileExists(f.Path))
        present.push_back(f);
      else
        result.MissingDataFiles.push_back(f.Path);
    }
    if (!result.MissingDataFiles.empty())
      feedback.ShowWarning(MissingDataFilesText(result.MissingDataFiles, header.FajlokRec.Items.size()));
    ok = ScanDataFiles(present, PrepareScan(SchemaFamily::V2000, m), context);
  }
  if (ok) {
    result.Ok = true;
    result.Ledger = std::move(module);
  } else {
    result.ErrorLocation = std::move(context.ErrorLocation);
  }
  return result;
}

}  // namespace varno
