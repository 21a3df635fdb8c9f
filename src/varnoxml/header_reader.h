#pragma once
// The document header reader: reads the header sections of a Varno XML document
// (XMLAdatok, Cegadatok, Parameterek, Ellenorzes or XMLAdatok/Tartalom, Fajlok)
// line by line into the five header records of a DocumentHeader, which it
// returns to the caller.
//
// All texts are Windows-1250. Paths are the file system's bytes (see fileutil.h).
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/feedback.h"
#include "varnoxml/line_reader.h"
#include "varnoxml/line_scan.h"
#include "varnoxml/schema_family.h"

namespace varno {

struct TXMLAdatokRecord {
  bool Found = false;
  std::string XMLEncoding;  // the declaration's encoding name, upper-cased
  std::string Verzio;       // schema version
  std::string ProgramNev;
  std::string ProgramVerzio;
  std::string Letrehozva;   // creation time in display form ("2017.10.13 08:30:00")
  std::string FajlokSzama;  // "0" unless the version is "2.0.0.0"
};

struct TCegAdatokRecord {
  bool Found = false;
  std::string Nev;
  std::string Adoszam;
  std::string KezdoDatum;
  std::string VegsoDatum;
  std::string Penznem;
  std::string PenzEgyseg;
  std::string Cim;  // one-line address; composed by the header check, not by the reader
  std::string Orszag;
  std::string Telepules;
  std::string Irszam;
  std::string KozterNev;
  std::string KozterJell;
  std::string Hazszam;
  std::string Epulet;
  std::string Lepcsohaz;
  std::string Emelet;
  std::string Ajto;
  std::string KapcsolatTarto;
  std::string Telefonszam;
};

struct TXMLParameterSzamlakRecord {
  bool Found = false;
  std::string Vevo;
  std::string Szallito;
  std::string Penztar;
  std::string Bank;
  std::string Deviza;
  std::string BeAFA;
  std::string ViAFA;
  std::string KoAFA;
};

// Control numbers, as texts (the table load converts them).
struct TEllenorzesRecord {
  bool Found = false;
  std::string Idoszakok;
  std::string Szamlaszamok;
  std::string Partnerek;
  std::string Rogzitok;
  std::string AfaKulcsok;
  std::string Naplok;
  std::string FkBizonylatok;
  std::string FkTetelek;
};

struct TFajlRecord {
  std::string Kod;
  std::string Nev;
  // The document's folder + Nev (with "\\" taken as "/"), file system bytes
  // like every path; empty when Nev is not
  // a plain file name (a folder part, "..", an absolute path): such an entry
  // names no file and is never opened.
  std::string Path;
  int32_t Idoszakok = 0;
  int32_t Szamlaszamok = 0;
  int32_t Partnerek = 0;
  int32_t Rogzitok = 0;
  int32_t AfaKulcsok = 0;
  int32_t FkNaplok = 0;
  int32_t FkBizonylatok = 0;
  int32_t FkTetelek = 0;
};

struct TFajlokRecord {
  bool Found = false;
  std::vector<TFajlRecord> Items;  // in document order
};

// The header of one document: the five records and the schema family.
struct DocumentHeader {
  TXMLAdatokRecord XMLAdatokRec;
  TCegAdatokRecord CegAdatokRec;
  TXMLParameterSzamlakRecord ParameterSzamlakRec;
  TEllenorzesRecord EllenorzesRec;
  TFajlokRecord FajlokRec;
  // The family of XMLAdatokRec.Verzio, decided when the version is read; none
  // for a version the program cannot load (and before it is read).
  std::optional<SchemaFamily> Family;
};

// What ReadXMLHeader found.
struct HeaderReadResult {
  bool Ok = false;
  // The records as far as they were read: whole when Ok, partly filled after a
  // failure (a record's Found flag tells that its section was reached).
  DocumentHeader Header;
  // Where reading stood when it stopped: the section start tag, then, indented,
  // the sub-group or row element and the last element read. Lines are separated
  // by CR LF.
  std::string ErrorLocation;
  // The last element looked at, rebuilt as start tag + value + end tag.
  std::string LastElementText;
};

// One text field of a header record, in the record's order: its name (the
// member's, also its JSON name), the element it is read from and its label
// where the programs show it.
template <class Record>
struct HeaderField {
  const char* Name;             // "ProgramNev"
  const char* Tag;              // element it is read from: "Nev"; null when it is not read from one
  std::string Record::*Member;
  const char* LabelUtf8;        // "Létrehozó program neve:"; null when it is not shown
};

std::span<const HeaderField<TXMLAdatokRecord>> XMLAdatokFields();
std::span<const HeaderField<TCegAdatokRecord>> CegadatokFields();
std::span<const HeaderField<TXMLParameterSzamlakRecord>> ParameterekFields();
// The control numbers (TEllenorzesRecord) and the counts of a data file entry
// (TFajlRecord) are the ledger tables': see LedgerTableInfo.

// The label of a field (UTF-8); empty when it has none.
template <class Record>
const char* LabelOf(std::span<const HeaderField<Record>> fields, std::string Record::*member) {
  for (const auto& f : fields)
    if (f.Member == member) return f.LabelUtf8 ? f.LabelUtf8 : "";
  return "";
}

// One expected element of a header section.
struct THeaderElement {
  std::string TagName;  // without angle brackets
  std::string Value;    // decoded value, filled by ReadHeaderElements
};

// The state of one header read; all section readers of one call share it.
struct THeaderContext {
  THeaderContext(DocumentHeader& header, Feedback& feedback) : Header(header), Progress(feedback) {}

  LineReader File;
  std::string Line;  // the current line
  std::vector<THeaderElement> Elements;
  std::string FileName;  // the document's path
  DocumentHeader& Header;  // the records being filled
  Feedback& Progress;      // messages and the wait window
  std::string ErrorLocation;
  std::string LastElementText;

  // Reads the next line into Line (empty at the end of the file). False at the end.
  bool NextLine();
  // Sets Elements to the given names with empty values.
  void Expect(std::initializer_list<const char*> names);
};

// Reads the header of the document at `fileName` into a new DocumentHeader.
// Messages through the feedback's ShowError; Ok is false when the header could
// not be read. Throws ConvertError for a schema version that is not a dotted list
// of whole numbers, FileError when the file cannot be read, and Cancelled when
// the user stops it (a document without its control numbers is read to its end).
HeaderReadResult ReadXMLHeader(const std::string& fileName, Feedback& feedback);
// The same into `result` (emptied first), so that what was read stays with the
// caller also when reading throws.
void ReadXMLHeader(const std::string& fileName, Feedback& feedback, HeaderReadResult& result);

// Reads the context's Elements, one line each, from the next lines.
bool ReadHeaderElements(THeaderContext& context);

// The section readers; each reads on from the context's current line.
bool ReadXMLAdatok(THeaderContext& context);
bool ReadCegadatok(THeaderContext& context);
bool ReadParameterek(THeaderContext& context);
bool ReadEllenorzes1000(THeaderContext& context);
bool ReadEllenorzes1010(THeaderContext& context);
bool ReadTartalom2000(THeaderContext& context);
bool ReadFajlok(THeaderContext& context);

}  // namespace varno
