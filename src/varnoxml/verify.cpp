#include "varnoxml/verify.h"

#include "common/codepage.h"
#include "common/dialogs.h"
#include "common/fileutil.h"
#include "varnoxml/ledger_tables.h"

namespace varno {
namespace {

void AppendWord(std::string& line, const std::string& word) {
  if (word.empty()) return;
  if (!line.empty()) line += ' ';
  line += word;
}

}  // namespace

CompanyAddress ComposeCompanyAddress(const TCegAdatokRecord& c) {
  CompanyAddress a;
  AppendWord(a.Line1, c.Orszag);
  AppendWord(a.Line1, c.Irszam);
  if (!c.Telepules.empty()) {
    AppendWord(a.Line1, c.Telepules);
    if (a.Line1.back() != ',') a.Line1 += ',';
  }
  for (const std::string* part : {&c.KozterNev, &c.KozterJell, &c.Hazszam, &c.Epulet, &c.Lepcsohaz, &c.Emelet, &c.Ajto})
    AppendWord(a.Line2, *part);
  if (!a.Line1.empty() && !a.Line2.empty())
    a.Full = a.Line1 + " " + a.Line2;
  else
    a.Full = a.Line1.empty() ? a.Line2 : a.Line1;
  return a;
}

HeaderCheckResult VerifyXMLHeader(const std::string& fileName) {
  HeaderCheckResult result;
  const PathKind kind = KindOfPath(fileName);
  if (kind != PathKind::RegularFile) {
    // A folder, a device or a FIFO is refused before anything is read from it.
    ShowError(kind == PathKind::Missing ? W("A fájl nem található a megadott elérési útvonalon!")
                                        : NotRegularFileText(fileName, kind));
    result.status = HeaderCheck::FileMissing;
    return result;
  }
  if (!ReadXMLHeader(fileName)) {
    ShowError(W("A megadott fájl nem tartalmazza az XMLAdatok TAG-et."));
    result.status = HeaderCheck::HeaderMissing;
    return result;
  }
  if (!CegAdatokRec.Found) {
    ShowError(W("Az XML fájl nem tartalmazza a <Cegadatok> szegmenst, vagy nem az üzenetben találhatóként van írva."));
    result.status = HeaderCheck::NoCegadatok;
    return result;
  }
  const std::optional<SchemaFamily> family = FamilyOfVersion(XMLAdatokRec.Verzio);
  if (!EllenorzesRec.Found && family && *family != SchemaFamily::V2000) {
    ShowError(W("Az XML fájl nem tartalmazza az <Ellenorzes> szegmenst, vagy nem az üzenetben találhatóként van írva."));
    result.status = HeaderCheck::NoEllenorzes;
    return result;
  }
  const CompanyAddress address = ComposeCompanyAddress(CegAdatokRec);
  CegAdatokRec.Cim = address.Full;
  result.status = HeaderCheck::Ok;
  result.Cim1 = address.Line1;
  result.Cim2 = address.Line2;
  return result;
}

}  // namespace varno
