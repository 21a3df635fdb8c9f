#include "varnoxml/load_step.h"

#include "common/codepage.h"
#include "common/textutil.h"
#include "varnoxml/load_driver.h"

namespace varno {

namespace {

enum Versions : unsigned { kAll = 7, k1010Up = 6, k2000 = 4 };  // bits: 1000, 1010, 2000

struct TCountRow {
  const char* LabelName;
  const char* TableName;
  const char* ControlName;
  std::string TEllenorzesRecord::*Control;  // the control number's field
  unsigned Versions;
  const char* WarningUtf8;
};

// The data page's rows in the order of the count check.
constexpr TCountRow kRows[] = {
    {"lNaplokFk", "tblFkNaplo", "Naplok", &TEllenorzesRecord::Naplok, kAll,
     "Az XML-ben szereplő Főkönyvi naplók számossága nem egyezik meg a beolvasotakkal."},
    {"lBizonylatokFk", "tblFkBiz", "FkBizonylatok", &TEllenorzesRecord::FkBizonylatok, kAll,
     "Az XML-ben szereplő Főkönyvi bizonylatok számossága nem egyezik meg a beolvasotakkal."},
    {"lTetelekFk", "tblFkTet", "FkTetelek", &TEllenorzesRecord::FkTetelek, kAll,
     "Az XML-ben szereplő Főkönyvi tételek számossága nem egyezik meg a beolvasotakkal."},
    {"lSzamlaszamok", "tblSzamlaszam", "Szamlaszamok", &TEllenorzesRecord::Szamlaszamok, kAll,
     "Az XML-ben szereplő Számlaszámok számossága nem egyezik meg a beolvasotakkal."},
    {"lPartnerek", "tblPartner", "Partnerek", &TEllenorzesRecord::Partnerek, kAll,
     "Az XML-ben szereplő Partnerek számossága nem egyezik meg a beolvasotakkal."},
    {"lIdoszakok", "tblIdoszak", "Idoszakok", &TEllenorzesRecord::Idoszakok, kAll,
     "Az XML-ben szereplő Időszakok számossága nem egyezik meg a beolvasotakkal."},
    {"lRogzitok", "tblRogzito", "Rogzitok", &TEllenorzesRecord::Rogzitok, k1010Up,
     "Az XML-ben szereplő Rögzítők számossága nem egyezik meg a beolvasotakkal."},
    {"lAfak", "tblAfaKulcs", "AfaKulcsok", &TEllenorzesRecord::AfaKulcsok, k2000,
     "Az XML-ben szereplő ÁFA kulcsok számossága nem egyezik meg a beolvasotakkal."},
};

unsigned FamilyBit(SchemaFamily family) { return 1u << static_cast<unsigned>(family); }

// Closes the wait window however the step ends.
struct WaitCloser {
  Feedback& feedback;
  ~WaitCloser() { feedback.WaitClose(); }
};

}  // namespace

TLoadTablesResult LoadTables(const std::string& path, const DocumentHeader& header, Feedback& feedback) {
  TLoadTablesResult result;
  WaitCloser closer{feedback};
  feedback.WaitShow(W("Az XML tartalmának a beolvasása"), "", 0, true);
  result.SchemaVersion = header.XMLAdatokRec.Verzio;
  LoadXMLTablesResult load = LoadXMLTables(path, header, feedback);
  result.Ok = load.Ok;
  result.MissingDataFiles = std::move(load.MissingDataFiles);

  if (result.Ok) {
    const LedgerDataModule& module = *load.Ledger;
    const unsigned bit = FamilyBit(module.Family());
    for (const auto& row : kRows) {
      TLoadedTable t;
      t.LabelName = row.LabelName;
      t.TableName = row.TableName;
      t.ControlName = row.ControlName;
      t.Visible = (row.Versions & bit) != 0;
      if (t.Visible) {
        const MemTable* table = module.TableByName(t.TableName);
        t.Count = table ? table->RecordCount() : 0;
        t.CountText = GroupThousands(std::to_string(t.Count)) + " rekord";
      }
      result.Tables.push_back(std::move(t));
    }
    // Count check, in the order of the rows: each difference is one warning.
    for (size_t i = 0; i < result.Tables.size(); ++i) {
      const TLoadedTable& t = result.Tables[i];
      if (!t.Visible) continue;
      if (t.Count != StrToInt(header.EllenorzesRec.*kRows[i].Control)) {
        std::string text = W(kRows[i].WarningUtf8);
        feedback.ShowWarning(text);
        result.Warnings.push_back(std::move(text));
      }
    }
    LoadedDocument document;
    document.Path = path;
    document.Header = header;
    document.Ledger = std::move(load.Ledger);
    result.Document = std::move(document);
  } else {
    result.ErrorLocation = std::move(load.ErrorLocation);
    if (!result.ErrorLocation.empty())
      feedback.ShowError(W("Hiba az XML beolvasása során.\r\n\r\nA hibát a következő TAG váltotta ki:\r\n") +
                         result.ErrorLocation);
  }
  return result;
}

}  // namespace varno
