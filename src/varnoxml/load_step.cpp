#include "varnoxml/load_step.h"

#include "common/codepage.h"
#include "common/dialogs.h"
#include "common/textutil.h"
#include "varnoxml/header_reader.h"
#include "varnoxml/ledger_tables.h"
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

unsigned VersionBit(const std::string& v) {
  const std::optional<SchemaFamily> family = FamilyOfVersion(v);
  return family ? 1u << static_cast<unsigned>(*family) : 0u;
}

// Closes the wait window however the step ends.
struct WaitCloser {
  ~WaitCloser() { WaitClose(); }
};

}  // namespace

TLoadTablesResult LoadTables(const std::string& path) {
  TLoadTablesResult result;
  ErrorLocation.clear();
  WaitCloser closer;
  WaitShow(W("Az XML tartalmának a beolvasása"), "", 0, true);
  result.SchemaVersion = XMLAdatokRec.Verzio;
  result.Ok = LoadXMLTables(path);

  if (result.Ok) {
    const unsigned bit = VersionBit(result.SchemaVersion);
    const LedgerDataModule* module = DataModuleForVersion(result.SchemaVersion);
    for (const auto& row : kRows) {
      TLoadedTable t;
      t.LabelName = row.LabelName;
      t.TableName = row.TableName;
      t.ControlName = row.ControlName;
      t.Visible = (row.Versions & bit) != 0;
      if (t.Visible && module) {
        const MemTable* table = module->TableByName(t.TableName);
        t.Count = table ? table->RecordCount() : 0;
        t.CountText = GroupThousands(std::to_string(t.Count)) + " rekord";
      }
      result.Tables.push_back(std::move(t));
    }
    // Count check, in the order of the rows: each difference is one warning.
    for (size_t i = 0; i < result.Tables.size(); ++i) {
      const TLoadedTable& t = result.Tables[i];
      if (!t.Visible) continue;
      if (t.Count != StrToInt(EllenorzesRec.*kRows[i].Control)) {
        std::string text = W(kRows[i].WarningUtf8);
        ShowWarning(text);
        result.Warnings.push_back(std::move(text));
      }
    }
  } else if (!ErrorLocation.empty()) {
    ShowError(W("Hiba az XML beolvasása során.\r\n\r\nA hibát a következő TAG váltotta ki:\r\n") + ErrorLocation);
  }
  result.ErrorLocation = result.Ok ? std::string() : ErrorLocation;
  return result;
}

}  // namespace varno
