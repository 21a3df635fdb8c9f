#pragma once
// The header check of the viewer's first page, usable by the viewer window and
// the command-line tool alike: reads the header of a document, checks that the
// company and control-number sections are there, and composes the company
// address shown on the company page.
#include <string>

#include "varnoxml/header_reader.h"

namespace varno {

// The company address as shown: two label lines and the one-line form.
struct CompanyAddress {
  std::string Line1;  // country, postcode, town (with a "," after the town)
  std::string Line2;  // street, kind of street, house number, building, staircase, floor, door
  std::string Full;   // Line1 + " " + Line2, or the line that has text
};

CompanyAddress ComposeCompanyAddress(const TCegAdatokRecord& company);

enum class HeaderCheck {
  Ok,
  FileMissing,    // no file at the path (the window goes back to the file page)
  HeaderMissing,  // ReadXMLHeader failed
  NoCegadatok,
  NoEllenorzes,
};

struct HeaderCheckResult {
  HeaderCheck Status = HeaderCheck::FileMissing;
  std::string Cim1;  // the address's first line, filled when the check passed
  std::string Cim2;  // its second line
  // The header as ReadXMLHeader read it (partly filled when the check failed,
  // empty when the file is missing); with CegAdatokRec.Cim set when it passed.
  DocumentHeader Header;
  bool Ok() const { return Status == HeaderCheck::Ok; }
};

// Checks the document at `fileName` (file system bytes): file present,
// ReadXMLHeader succeeds, Cegadatok found, Ellenorzes found (1.0.x only). Each
// failure is reported with ShowError after any message of the reader's own. On
// success the header's CegAdatokRec.Cim is set to the composed address. Errors
// the header reader does not catch (a schema version that is not a dotted list
// of numbers, an unreadable file) and Cancelled are thrown to the caller.
HeaderCheckResult VerifyXMLHeader(const std::string& fileName, Feedback& feedback);
// The same into `result`, so that the header read so far stays with the caller
// also when the check throws.
void VerifyXMLHeader(const std::string& fileName, Feedback& feedback, HeaderCheckResult& result);

}  // namespace varno
