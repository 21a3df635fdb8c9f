#include "varnoxml/load_driver.h"

#include <sys/stat.h>

#include <span>

#include "common/codepage.h"
#include "common/dialogs.h"
#include "common/errors.h"
#include "common/fileutil.h"
#include "common/textutil.h"
#include "varnoxml/header_reader.h"
#include "varnoxml/ledger_tables.h"
#include "varnoxml/table_reader.h"

namespace varno {

namespace {

// One section tested on each line of a scan, in the version's order; `fillTKod`
// fills the empty TKOD values of its table from KOD after a successful read.
struct TScanSection {
  const char* Section;
  bool FillTKod;
};

constexpr TScanSection kScan1000[] = {{"Naplok", false},    {"Idoszakok", false},     {"Szamlaszamok", false},
                                      {"Partnerek", false}, {"FkBizonylatok", false}, {"FkTetelek", false}};

constexpr TScanSection kScan1010[] = {{"Naplok", false},   {"Idoszakok", false},     {"Szamlaszamok", true},
                                      {"Partnerek", true}, {"Rogzitok", true},       {"FkBizonylatok", false},
                                      {"FkTetelek", false}};

constexpr TScanSection kScan2000[] = {{"Idoszakok", false},    {"Szamlaszamok", true}, {"Partnerek", true},
                                      {"Rogzitok", true},      {"AfaKulcsok", false},  {"FkNaplok", false},
                                      {"FkBizonylatok", false}, {"FkTetelek", false}};

// A section of the scan, prepared once per load.
struct TPreparedSection {
  TagPattern Tag;
  const TSectionLoader* Loader;
  MemTable* Table;
  bool FillTKod;
};

std::vector<TPreparedSection> PrepareScan(std::span<const TScanSection> order, SchemaFamily family,
                                          const LedgerDataModule& module) {
  std::vector<TPreparedSection> out;
  for (const auto& s : order) {
    const TSectionLoader* loader = FindSectionLoader(s.Section, family);
    if (!loader) throw Error(std::string("No section loader for ") + s.Section);
    out.push_back({TagPattern(s.Section), loader, LedgerTable(module, loader->Table), s.FillTKod});
  }
  return out;
}

// Reads every line of the file open in the context and runs the loader of each
// section that starts on it. False when a loader or a TKOD filling failed.
bool ScanFile(TLoadContext& context, const std::vector<TPreparedSection>& sections) {
  bool ok = true;
  while (ok && context.NextLine()) {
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
  context.FileBytes = ::stat(NativePath(path).c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
  context.Line = {};
}

int32_t ControlNumber(const std::string& text, const char* name) {
  int32_t v;
  if (TryStrToInt(text, v)) return v;
  // A control number that is not a whole number is not a user failure of the
  // load: it ends the user's action through the general error handling.
  throw ConvertError(W("Hibás ellenőrző szám (") + name + "): '" + text + W("' nem egész szám."));
}

void EmptyTables(std::initializer_list<MemTable*> tables) {
  for (MemTable* t : tables) {
    t->Close();
    t->Open();
  }
}

}  // namespace

bool LoadXMLTables(const std::string& fileName) {
  TLoadContext context;
  // Dates are read as year.month.day with "." and times with ":" ("yyyy.mm.dd",
  // "hh:nn:ss"), whatever the system's regional settings.
  context.DateSettings = TDateSettings{};

  if (const PathKind kind = KindOfPath(fileName); kind != PathKind::RegularFile) {
    ShowError(kind == PathKind::Missing
                  ? W("A fájl nem található a megadot útvonalon.\r\n\r\nFájl elérésiút:\r\n") + fileName
                  : NotRegularFileText(fileName, kind));
    return false;
  }
  const std::string& verzio = XMLAdatokRec.Verzio;
  const std::optional<SchemaFamily> family = FamilyOfVersion(verzio);
  if (!family) {
    ShowInfo(W("Az XML-ben található sémát (") + verzio + W(") nem tudja beolvasni a program."));
    return false;
  }

  const auto& e = EllenorzesRec;
  auto& counts = context.Counts;
  counts[csIdoszakok] = ControlNumber(e.Idoszakok, "Idoszakok");
  counts[csSzamlaszamok] = ControlNumber(e.Szamlaszamok, "Szamlaszamok");
  counts[csPartnerek] = ControlNumber(e.Partnerek, "Partnerek");
  counts[csRogzitok] = ControlNumber(e.Rogzitok, "Rogzitok");
  counts[csAfaKulcsok] = ControlNumber(e.AfaKulcsok, "AfaKulcsok");
  counts[csNaplok] = ControlNumber(e.Naplok, "Naplok");
  counts[csFkBizonylatok] = ControlNumber(e.FkBizonylatok, "FkBizonylatok");
  counts[csFkTetelek] = ControlNumber(e.FkTetelek, "FkTetelek");

  LedgerDataModule* module = DataModuleForVersion(verzio);
  if (!module) throw Error("The ledger data modules do not exist");

  if (*family != SchemaFamily::V2000) {
    const bool v1000 = *family == SchemaFamily::V1000;
    const auto& m = *module;
    if (v1000)
      EmptyTables({m.tblFkNaplo, m.tblIdoszak, m.tblSzamlaszam, m.tblPartner, m.tblFkBiz, m.tblFkTet});
    else
      EmptyTables({m.tblFkNaplo, m.tblIdoszak, m.tblSzamlaszam, m.tblPartner, m.tblRogzito, m.tblFkBiz, m.tblFkTet});
    const auto sections = v1000 ? PrepareScan(kScan1000, *family, m) : PrepareScan(kScan1010, *family, m);
    OpenForScan(context, fileName);
    const bool ok = ScanFile(context, sections);
    context.File.Close();
    return ok;
  }

  // 2.0.0.0: the tables lie in the data files; the main document is not scanned.
  const auto& m = *module;
  EmptyTables({m.tblIdoszak, m.tblSzamlaszam, m.tblPartner, m.tblRogzito, m.tblAfaKulcs, m.tblFkNaplo, m.tblFkBiz,
               m.tblFkTet});
  if (!FajlokRec.Found || FajlokRec.Items.empty()) return false;
  const auto sections = PrepareScan(kScan2000, SchemaFamily::V2000, m);
  bool scanned = false;
  for (const TFajlRecord& f : FajlokRec.Items) {
    if (!FileExists(f.Path)) continue;  // a missing data file is passed over
    counts[csIdoszakok] = f.Idoszakok;
    counts[csSzamlaszamok] = f.Szamlaszamok;
    counts[csPartnerek] = f.Partnerek;
    counts[csRogzitok] = f.Rogzitok;
    counts[csAfaKulcsok] = f.AfaKulcsok;
    counts[csNaplok] = f.FkNaplok;
    counts[csFkBizonylatok] = f.FkBizonylatok;
    counts[csFkTetelek] = f.FkTetelek;
    OpenForScan(context, f.Path);  // read in the main document's encoding
    const bool ok = ScanFile(context, sections);
    context.File.Close();
    if (!ok) return false;
    scanned = true;
  }
  return scanned;
}

}  // namespace varno
