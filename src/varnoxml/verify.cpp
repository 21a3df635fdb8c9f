/*
 * Checks that a document can be opened and has the sections needed, then builds the company
 * address from the header it read. The checks run in a fixed order and stop at the first failure,
 * which sets the status and shows one message. The header is handed over before its sections are
 * tested, so a failed check still leaves the caller what was read.
 */
#include "varnoxml/verify.h"

#include "common/codepage.h"
#include "common/fileutil.h"

namespace varno {
namespace {

void AppendWord(std::string& line, const std::string& word) {
  // Skipping empty parts keeps a missing field from leaving a double or leading blank.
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
    // Line1 cannot be empty here, so back() is valid; a town already ending in a comma gets no
    // second one. "HU", "1011", "Budapest" give "HU 1011 Budapest,".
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

HeaderCheckResult VerifyXMLHeader(const std::string& fileName, Feedback& feedback) {
  HeaderCheckResult result;
  VerifyXMLHeader(fileName, feedback, result);
  return result;
}

void VerifyXMLHeader(const std::string& fileName, Feedback& feedback, HeaderCheckResult& result) {
  result = HeaderCheckResult{};
  const PathKind kind = KindOfPath(fileName);
  if (kind != PathKind::RegularFile) {
    // A folder, a device or a FIFO is refused before anything is read from it.
    feedback.ShowError(kind == PathKind::Missing
                           ? MissingFileText(fileName, W("A fájl nem található a megadott elérési útvonalon!"))
                           : NotRegularFileText(fileName, kind));
    result.Status = HeaderCheck::FileMissing;
    return;
  }
  // Replaces the FileMissing default, so a caller that catches an exception from the reader does
  // not see the file as absent.
  result.Status = HeaderCheck::HeaderMissing;  // until the reader has finished
  HeaderReadResult read;
  try {
    ReadXMLHeader(fileName, feedback, read);
  } catch (...) {
    // The local read is lost on unwinding, so its partial header is moved out first.
    result.Header = std::move(read.Header);
    throw;
  }
  result.Header = std::move(read.Header);
  DocumentHeader& h = result.Header;
  if (!read.Ok) {
    feedback.ShowError(W("A megadott fájl nem tartalmazza az XMLAdatok TAG-et."));
    result.Status = HeaderCheck::HeaderMissing;
    return;
  }
  if (!h.CegAdatokRec.Found) {
    feedback.ShowError(
        W("Az XML fájl nem tartalmazza a <Cegadatok> szegmenst, vagy nem az üzenetben találhatóként van írva."));
    result.Status = HeaderCheck::NoCegadatok;
    return;
  }
  // With no Family set the section is not demanded, just as for V2000.
  if (!h.EllenorzesRec.Found && h.Family && *h.Family != SchemaFamily::V2000) {
    feedback.ShowError(
        W("Az XML fájl nem tartalmazza az <Ellenorzes> szegmenst, vagy nem az üzenetben találhatóként van írva."));
    result.Status = HeaderCheck::NoEllenorzes;
    return;
  }
  const CompanyAddress address = ComposeCompanyAddress(h.CegAdatokRec);
  h.CegAdatokRec.Cim = address.Full;
  result.Status = HeaderCheck::Ok;
  result.Cim1 = address.Line1;
  result.Cim2 = address.Line2;
}

}  // namespace varno
