#include "varnoxml/header_reader.h"

#include <algorithm>

#include "common/codepage.h"
#include "common/dialogs.h"
#include "common/fileutil.h"
#include "common/textutil.h"
#include "varnoxml/ledger_tables.h"

namespace varno {

TXMLAdatokRecord XMLAdatokRec;
TCegAdatokRecord CegAdatokRec;
TXMLParameterSzamlakRecord ParameterSzamlakRec;
TEllenorzesRecord EllenorzesRec;
TFajlokRecord FajlokRec;

std::string ErrorLocation;
std::string LastElementText;

void ClearHeaderRecords() {
  XMLAdatokRec = {};
  CegAdatokRec = {};
  ParameterSzamlakRec = {};
  EllenorzesRec = {};
  FajlokRec = {};
}

bool THeaderContext::NextLine() {
  std::string_view view;
  const bool got = File.ReadLine(view);
  Line.assign(view.data(), view.size());
  return got;
}

void THeaderContext::Expect(std::initializer_list<const char*> names) {
  Elements.clear();
  for (const char* n : names) Elements.push_back({n, {}});
}

namespace {

// The section and group tags of the header.
const TagPattern kXMLAdatok("XMLAdatok");
const TagPattern kCegadatok("Cegadatok");
const TagPattern kParameterek("Parameterek");
const TagPattern kEllenorzes("Ellenorzes");
const TagPattern kFajlok("Fajlok");
const TagPattern kTartalom("Tartalom");

bool BeforeSchema2(const std::string& verzio) { return CompareVersions(verzio, "2.0.0.0") == 2; }

const std::string& Value(const THeaderContext& c, size_t i) { return c.Elements[i].Value; }

// An element of a header group and the record field that receives its value.
struct TElementField {
  const char* TagName;
  std::string* Field;
};

// Reads the group's elements, one line each, in the order given, and stores each
// value in its field. On a failure no field is touched.
bool ReadGroup(THeaderContext& c, std::initializer_list<TElementField> elements) {
  c.Elements.clear();
  for (const TElementField& e : elements) c.Elements.push_back({e.TagName, {}});
  if (!ReadHeaderElements(c)) return false;
  size_t i = 0;
  for (const TElementField& e : elements) *e.Field = Value(c, i++);
  return true;
}

// The encoding name of an XML declaration line: the text between the first and
// the second double quote after "encoding".
std::string DeclaredEncoding(std::string_view line) {
  const size_t at = line.find("encoding");
  const std::string_view rest = at == std::string_view::npos ? line : line.substr(at);
  const size_t q = rest.find('"');
  const int first = q == std::string_view::npos ? 0 : static_cast<int>(q) + 1;  // 1-based, 0 = none
  const int second = NthCharPos('"', rest, 2);  // length + 1 when missing
  const int count = second - first - 1;
  if (count <= 0) return {};
  return AsciiUpper(rest.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

// Quick test whether a line can hold the XML declaration or the start tag of a
// header section: some "<" followed by "?" or by the first letter of one of the
// section names. Lines that fail it (table rows) need no further tests.
bool MayHoldHeaderTag(std::string_view line) {
  for (size_t p = line.find('<'); p != std::string_view::npos && p + 1 < line.size(); p = line.find('<', p + 1)) {
    switch (line[p + 1]) {
      case '?': case 'X': case 'C': case 'P': case 'E': case 'F': return true;
      default: break;
    }
  }
  return false;
}

// Scope guard: the wait window is closed however the header read ends.
struct WaitCloser {
  ~WaitCloser() { WaitClose(); }
};

}  // namespace

bool ReadHeaderElements(THeaderContext& context) {
  for (auto& element : context.Elements) {
    context.NextLine();
    const TagPattern tag(element.TagName);
    if (!HasElement(context.Line, tag)) {
      ShowError(W("Nem található a következő TAG: <") + element.TagName + ">");
      return false;
    }
    DecodeXMLText(ElementValue(context.Line, tag), element.Value);
    ValueToCp1250(element.Value, XMLAdatokRec.XMLEncoding);
    LastElementText = tag.startTag + element.Value + tag.endTag;
  }
  return true;
}

bool ReadXMLHeader(const std::string& fileName) {
  if (const PathKind kind = KindOfPath(fileName); kind != PathKind::RegularFile) {
    ShowError(kind == PathKind::Missing
                  ? W("A fájl nem található a megadot útvonalon.\r\n\r\nFájl elérésiút:\r\n") + fileName
                  : NotRegularFileText(fileName, kind));
    return false;
  }
  THeaderContext context;
  context.FileName = fileName;
  context.File.Open(fileName);  // closed by the context on every path
  ClearHeaderRecords();
  WaitCloser waitCloser;

  bool ok = true;
  bool xmlAdatokRead = false;
  bool xmlAdatokOk = false;
  while (context.NextLine()) {
    const std::string& line = context.Line;
    if (!MayHoldHeaderTag(line)) continue;
    bool lastSection = false;
    if (ok && ContainsNoCaseAscii(line, "<?xml") && ContainsNoCaseAscii(line, "encoding")) {
      XMLAdatokRec.XMLEncoding = DeclaredEncoding(line);
      if (XMLAdatokRec.XMLEncoding.empty()) ok = false;
    }
    if (ok && IsSectionStart(context.Line, kXMLAdatok)) {
      XMLAdatokRec.Found = true;
      xmlAdatokRead = true;
      xmlAdatokOk = ReadXMLAdatok(context);
      ok = xmlAdatokOk;
    }
    if (ok && IsSectionStart(context.Line, kCegadatok)) {
      CegAdatokRec.Found = true;
      ok = ReadCegadatok(context);
    }
    if (ok && IsSectionStart(context.Line, kParameterek)) {
      ParameterSzamlakRec.Found = true;
      ok = ReadParameterek(context);
    }
    if (ok && IsSectionStart(context.Line, kEllenorzes)) {
      EllenorzesRec.Found = true;
      const std::optional<SchemaFamily> family = FamilyOfVersion(XMLAdatokRec.Verzio);
      if (family == SchemaFamily::V1000)
        ok = ReadEllenorzes1000(context);
      else if (family == SchemaFamily::V1010)
        ok = ReadEllenorzes1010(context);
      lastSection = true;
    }
    if (ok && IsSectionStart(context.Line, kFajlok)) {
      FajlokRec.Found = true;
      ok = ReadFajlok(context);
      lastSection = true;
    }
    if (!ok || lastSection) break;
  }
  context.File.Close();
  return xmlAdatokRead && xmlAdatokOk && ok;
}

bool ReadXMLAdatok(THeaderContext& c) {
  WaitShow(W("XML adatok betöltése"), "", 0, true);
  ErrorLocation = "<XMLAdatok>";
  if (!ReadGroup(c, {{"Verzio", &XMLAdatokRec.Verzio}})) return false;

  c.NextLine();  // <LetrehozoProgram>
  ErrorLocation += "\r\n  <LetrehozoProgram>";
  if (!ReadGroup(c, {{"Nev", &XMLAdatokRec.ProgramNev}, {"Verzio", &XMLAdatokRec.ProgramVerzio}})) return false;

  c.NextLine();  // </LetrehozoProgram>
  ErrorLocation = "<XMLAdatok>";
  if (BeforeSchema2(XMLAdatokRec.Verzio))
    c.Expect({"Letrehozva"});
  else
    c.Expect({"Letrehozva", "FajlokSzama"});
  bool result = ReadHeaderElements(c);
  const bool schema2 = XMLAdatokRec.Verzio == "2.0.0.0";
  if (result) {
    XMLAdatokRec.Letrehozva = IsoDateTimeToDisplay(Value(c, 0));
    XMLAdatokRec.FajlokSzama = schema2 ? Value(c, 1) : "0";
  }

  c.NextLine();  // </XMLAdatok>, or the start of Tartalom in 2.0.0.0
  if (result && schema2 && IsSectionStart(c.Line, kTartalom)) {
    EllenorzesRec.Found = true;
    result = ReadTartalom2000(c);
  }
  return result;
}

bool ReadCegadatok(THeaderContext& c) {
  WaitShow(W("Cégadatok betöltése"), "", 0, true);
  ErrorLocation = "<Cegadatok>";
  auto& r = CegAdatokRec;
  if (!ReadGroup(c, {{"Nev", &r.Nev},
                     {"Adoszam", &r.Adoszam},
                     {"KezdoDatum", &r.KezdoDatum},
                     {"VegsoDatum", &r.VegsoDatum},
                     {"Penznem", &r.Penznem},
                     {"PenzEgyseg", &r.PenzEgyseg}}))
    return false;

  c.NextLine();  // <Cim>
  ErrorLocation += "\r\n  <Cim>";
  if (!ReadGroup(c, {{"Orszag", &r.Orszag},
                     {"Telepules", &r.Telepules},
                     {"Irszam", &r.Irszam},
                     {"KozterNev", &r.KozterNev},
                     {"KozterJell", &r.KozterJell},
                     {"Hazszam", &r.Hazszam},
                     {"Epulet", &r.Epulet},
                     {"Lepcsohaz", &r.Lepcsohaz},
                     {"Emelet", &r.Emelet},
                     {"Ajto", &r.Ajto}}))
    return false;

  c.NextLine();  // </Cim>
  ErrorLocation = "<Cegadatok>";
  return ReadGroup(c, {{"KapcsolatTarto", &r.KapcsolatTarto}, {"Telefonszam", &r.Telefonszam}});
}

bool ReadParameterek(THeaderContext& c) {
  WaitShow(W("Paraméterek számlaszámainak betöltése"), "", 0, true);
  ErrorLocation = "<Parameterek>";
  c.NextLine();  // the start of the account group
  ErrorLocation += BeforeSchema2(XMLAdatokRec.Verzio) ? "\r\n  <SzamlaSzamok>" : "\r\n  <SpecialisSzamlaszamok>";
  auto& r = ParameterSzamlakRec;
  return ReadGroup(c, {{"Vevo", &r.Vevo},
                       {"Szallito", &r.Szallito},
                       {"Penztar", &r.Penztar},
                       {"Bank", &r.Bank},
                       {"Deviza", &r.Deviza},
                       {"BeAFA", &r.BeAFA},
                       {"ViAFA", &r.ViAFA},
                       {"KoAFA", &r.KoAFA}});
}

bool ReadEllenorzes1000(THeaderContext& c) {
  WaitShow(W("Ellenőrző számok betöltése"), "", 0, true);
  ErrorLocation = "<Ellenorzes>";
  auto& r = EllenorzesRec;
  if (!ReadGroup(c, {{"Naplok", &r.Naplok},
                     {"Idoszakok", &r.Idoszakok},
                     {"Szamlaszamok", &r.Szamlaszamok},
                     {"Partnerek", &r.Partnerek},
                     {"FkBizonylatok", &r.FkBizonylatok},
                     {"FkTetelek", &r.FkTetelek}}))
    return false;
  // assign(): GCC 12 gives a false -Wrestrict warning for = "0" here.
  r.Rogzitok.assign(1, '0');
  r.AfaKulcsok.assign(1, '0');
  return true;
}

bool ReadEllenorzes1010(THeaderContext& c) {
  WaitShow(W("Ellenőrző számok betöltése"), "", 0, true);
  ErrorLocation = "<Ellenorzes>";
  auto& r = EllenorzesRec;
  if (!ReadGroup(c, {{"Naplok", &r.Naplok},
                     {"Idoszakok", &r.Idoszakok},
                     {"Szamlaszamok", &r.Szamlaszamok},
                     {"Partnerek", &r.Partnerek},
                     {"Rogzitok", &r.Rogzitok},
                     {"FkBizonylatok", &r.FkBizonylatok},
                     {"FkTetelek", &r.FkTetelek}}))
    return false;
  r.AfaKulcsok.assign(1, '0');
  return true;
}

bool ReadTartalom2000(THeaderContext& c) {
  WaitShow(W("Ellenőrző számok betöltése"), "", 0, true);
  ErrorLocation = "<Tartalom>";
  auto& r = EllenorzesRec;
  return ReadGroup(c, {{"Idoszakok", &r.Idoszakok},
                       {"Szamlaszamok", &r.Szamlaszamok},
                       {"Partnerek", &r.Partnerek},
                       {"Rogzitok", &r.Rogzitok},
                       {"AfaKulcsok", &r.AfaKulcsok},
                       {"FkNaplok", &r.Naplok},
                       {"FkBizonylatok", &r.FkBizonylatok},
                       {"FkTetelek", &r.FkTetelek}});
}

bool ReadFajlok(THeaderContext& c) {
  WaitShow(W("Fájlok adatainak betöltése"), "", 0, true);
  ErrorLocation = "<Fajlok>\r\n  <Fajl>";
  FajlokRec.Items.clear();
  // Data files lie in the document's folder; names written with Windows path
  // separators are taken with "/".
  const std::string folder = ExtractFilePath(c.FileName);
  auto fail = [] {
    ErrorLocation += "\r\n    " + LastElementText;
    return false;
  };
  c.NextLine();
  while (Contains(c.Line, "<Fajl>")) {
    c.Expect({"Kod", "Nev"});
    if (!ReadHeaderElements(c)) return fail();
    TFajlRecord item;
    item.Kod = Value(c, 0);
    item.Nev = Value(c, 1);
    std::string relative = item.Nev;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    item.Path = folder + relative;

    c.NextLine();  // <Tartalom>
    ErrorLocation += "\r\n    <Tartalom>";
    c.Expect({"Idoszakok", "Szamlaszamok", "Partnerek", "Rogzitok", "AfaKulcsok", "FkNaplok", "FkBizonylatok",
              "FkTetelek"});
    if (!ReadHeaderElements(c)) return fail();
    int32_t* counts[] = {&item.Idoszakok, &item.Szamlaszamok, &item.Partnerek, &item.Rogzitok,
                         &item.AfaKulcsok, &item.FkNaplok, &item.FkBizonylatok, &item.FkTetelek};
    for (size_t i = 0; i < c.Elements.size(); ++i) {
      if (!TryStrToInt(Value(c, i), *counts[i])) {
        // Name the count that is not a whole number.
        const auto& e = c.Elements[i];
        LastElementText = "<" + e.TagName + ">" + e.Value + "</" + e.TagName + ">";
        return fail();
      }
    }
    FajlokRec.Items.push_back(std::move(item));

    c.NextLine();  // </Tartalom>
    ErrorLocation = "<Fajlok>\r\n  <Fajl>";
    c.NextLine();  // </Fajl>
    c.NextLine();
  }
  return !FajlokRec.Items.empty();
}

}  // namespace varno
