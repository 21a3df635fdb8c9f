#include "varnoxml/header_reader.h"

#include <algorithm>

#include "common/codepage.h"
#include "common/fileutil.h"
#include "common/textutil.h"
#include "varnoxml/ledger_tables.h"

namespace varno {

// Line takes its own copy of the text. Callers that skip a structural line ignore the result: at
// the end of the file Line is empty, so the next element test fails and reports the missing tag.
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

using X = TXMLAdatokRecord;
// Positions matter: ReadXMLAdatok takes entry 1 as the first group and entries 2 and 3 as the
// program group. XMLEncoding has no tag and must stay outside those runs. The last two entries are
// read by hand, since one is reformatted and the other depends on the version.
constexpr HeaderField<X> kXMLAdatok[] = {
    {"XMLEncoding", nullptr, &X::XMLEncoding, "Kódolás:"},
    {"Verzio", "Verzio", &X::Verzio, "Séma verzió:"},
    {"ProgramNev", "Nev", &X::ProgramNev, "Létrehozó program neve:"},  // in <LetrehozoProgram>
    {"ProgramVerzio", "Verzio", &X::ProgramVerzio, "Verzió száma:"},   // in <LetrehozoProgram>
    {"Letrehozva", "Letrehozva", &X::Letrehozva, "Létrehozás időpontja:"},
    {"FajlokSzama", "FajlokSzama", &X::FajlokSzama, nullptr},
};

using C = TCegAdatokRecord;
// Order and count are tied to the three index constants below the list. Entries 0 to 5 come before
// the address, entry 6 is the composed Cim, entries 7 to 16 are the ten address elements, and 17
// and 18 follow the address. Inserting an entry means moving the constants too.
constexpr HeaderField<C> kCegadatok[] = {
    {"Nev", "Nev", &C::Nev, "Cégnév:"},
    {"Adoszam", "Adoszam", &C::Adoszam, "Adószám:"},
    {"KezdoDatum", "KezdoDatum", &C::KezdoDatum, "Könyvelési év kezdete:"},
    {"VegsoDatum", "VegsoDatum", &C::VegsoDatum, "Könyvelési év vége:"},
    {"Penznem", "Penznem", &C::Penznem, "Könyvelési pénznem:"},
    {"PenzEgyseg", "PenzEgyseg", &C::PenzEgyseg, "Könyvelési pénz egység:"},
    {"Cim", nullptr, &C::Cim, "Cím:"},  // composed by the header check
    // The elements of <Cim>.
    {"Orszag", "Orszag", &C::Orszag, nullptr},
    {"Telepules", "Telepules", &C::Telepules, nullptr},
    {"Irszam", "Irszam", &C::Irszam, nullptr},
    {"KozterNev", "KozterNev", &C::KozterNev, nullptr},
    {"KozterJell", "KozterJell", &C::KozterJell, nullptr},
    {"Hazszam", "Hazszam", &C::Hazszam, nullptr},
    {"Epulet", "Epulet", &C::Epulet, nullptr},
    {"Lepcsohaz", "Lepcsohaz", &C::Lepcsohaz, nullptr},
    {"Emelet", "Emelet", &C::Emelet, nullptr},
    {"Ajto", "Ajto", &C::Ajto, nullptr},
    {"KapcsolatTarto", "KapcsolatTarto", &C::KapcsolatTarto, "Kapcsolat tartó:"},
    {"Telefonszam", "Telefonszam", &C::Telefonszam, "Telefonszám:"},
};
// Where the groups of <Cegadatok> begin in the list above.
constexpr size_t kCegCim = 6, kCegCimElements = 7, kCegAfterCim = 17;

using P = TXMLParameterSzamlakRecord;
constexpr HeaderField<P> kParameterek[] = {
    {"Vevo", "Vevo", &P::Vevo, nullptr},          {"Szallito", "Szallito", &P::Szallito, nullptr},
    {"Penztar", "Penztar", &P::Penztar, nullptr}, {"Bank", "Bank", &P::Bank, nullptr},
    {"Deviza", "Deviza", &P::Deviza, nullptr},    {"BeAFA", "BeAFA", &P::BeAFA, nullptr},
    {"ViAFA", "ViAFA", &P::ViAFA, nullptr},       {"KoAFA", "KoAFA", &P::KoAFA, nullptr},
};

// The section tags of the header, built once per read.
struct HeaderTags {
  TagPattern XMLAdatok{"XMLAdatok"};
  TagPattern Cegadatok{"Cegadatok"};
  TagPattern Parameterek{"Parameterek"};
  TagPattern Ellenorzes{"Ellenorzes"};
  TagPattern Fajlok{"Fajlok"};
};

// Lines read between two event passes while the header is searched for.
constexpr unsigned kLinesPerEventPass = 4096;

// Compares the version itself instead of asking for the family, so it also gives an answer for a
// version that has no family.
bool BeforeSchema2(const std::string& verzio) { return CompareVersions(verzio, "2.0.0.0") == 2; }

// The reference points into Elements and is valid only until the next group is set up.
const std::string& Value(const THeaderContext& c, size_t i) { return c.Elements[i].Value; }

// Reads a run of a record's fields from their tags, one line each, in the order
// given, and stores each value in its field. On a failure no field is touched.
template <class Record>
bool ReadGroup(THeaderContext& c, Record& record, std::span<const HeaderField<Record>> fields) {
  c.Elements.clear();
  // Tag must not be null here, since it initialises a std::string. Callers pass runs that leave
  // out the entries without a tag.
  for (const auto& f : fields) c.Elements.push_back({f.Tag, {}});
  if (!ReadHeaderElements(c)) return false;
  size_t i = 0;
  for (const auto& f : fields) record.*f.Member = Value(c, i++);
  return true;
}

// The control numbers of the family's tables, in the order of its documents;
// stored only when all were read. The tables the family lacks get "0".
bool ReadControlNumbers(THeaderContext& c, SchemaFamily family, const char* location) {
  c.Progress.WaitShow(W("Ellenőrző számok betöltése"), "", 0, true);
  c.ErrorLocation = location;
  const std::span<const LedgerTableInfo* const> tables = TablesInDocumentOrder(family);
  c.Elements.clear();
  for (const LedgerTableInfo* t : tables)
    c.Elements.push_back({family == SchemaFamily::V2000 ? t->Section2000 : t->Section, {}});
  if (!ReadHeaderElements(c)) return false;
  auto& r = c.Header.EllenorzesRec;
  for (const LedgerTableInfo& t : LedgerTableInfos())
    if (!HasTable(t, family)) (r.*t.Control).assign(1, '0');  // assign(): GCC 12 warns falsely (-Wrestrict) on = "0"
  size_t i = 0;
  for (const LedgerTableInfo* t : tables) r.*t->Control = Value(c, i++);
  return true;
}

// The encoding name of an XML declaration line: the text between the first and
// the second double quote after "encoding".
std::string DeclaredEncoding(std::string_view line) {
  // For encoding="utf-8" the first quote is at index 9, so first is 10. The second quote has the
  // 1-based position 16, so count is 16 - 10 - 1 = 5 and the result is UTF-8. For encoding="" the
  // count is 0 and the result is empty, which makes the caller stop.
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
  // The bound p + 1 < line.size() keeps a "<" at the very end of the line from being read past. A
  // hit proves nothing yet; the caller still runs the exact tests. A new header section needs its
  // first letter in the switch, or its start line is skipped.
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
  // The section readers open or retitle the wait window but do not close it, so this single close
  // serves them all, also when an exception leaves the read.
  Feedback& feedback;
  ~WaitCloser() { feedback.WaitClose(); }
};

}  // namespace

std::span<const HeaderField<TXMLAdatokRecord>> XMLAdatokFields() { return kXMLAdatok; }
std::span<const HeaderField<TCegAdatokRecord>> CegadatokFields() { return kCegadatok; }
std::span<const HeaderField<TXMLParameterSzamlakRecord>> ParameterekFields() { return kParameterek; }

bool ReadHeaderElements(THeaderContext& context) {
  // Stops at the first element whose line does not match. LastElementText then still holds the
  // element before it, which shows how far the read got.
  for (auto& element : context.Elements) {
    context.NextLine();
    const TagPattern tag(element.TagName);
    if (!HasElement(context.Line, tag)) {
      context.Progress.ShowError(W("Nem található a következő TAG: <") + element.TagName + ">");
      return false;
    }
    DecodeXMLText(ElementValue(context.Line, tag), element.Value);
    // Uses the encoding name stored from the XML declaration, so that name must be in the header
    // before any group is read.
    ValueToCp1250(element.Value, context.Header.XMLAdatokRec.XMLEncoding);
    context.LastElementText = tag.startTag + element.Value + tag.endTag;
  }
  return true;
}

HeaderReadResult ReadXMLHeader(const std::string& fileName, Feedback& feedback) {
  HeaderReadResult result;
  ReadXMLHeader(fileName, feedback, result);
  return result;
}

void ReadXMLHeader(const std::string& fileName, Feedback& feedback, HeaderReadResult& result) {
  result = HeaderReadResult{};
  if (const PathKind kind = KindOfPath(fileName); kind != PathKind::RegularFile) {
    feedback.ShowError(
        kind == PathKind::Missing
            ? MissingFileText(fileName, W("A fájl nem található a megadot útvonalon.\r\n\r\nFájl elérésiút:\r\n") +
                                            ShownPath(fileName))
            : NotRegularFileText(fileName, kind));
    return;
  }
  THeaderContext context(result.Header, feedback);
  context.FileName = fileName;
  context.File.Open(fileName);  // closed by the context on every path
  WaitCloser waitCloser{feedback};
  const HeaderTags tags;
  DocumentHeader& h = result.Header;

  bool ok = true;
  bool xmlAdatokRead = false;
  bool xmlAdatokOk = false;
  unsigned lines = 0;
  while (context.NextLine()) {
    // A document without the sections that end the header is read to its end.
    if (++lines % kLinesPerEventPass == 0) feedback.ProcessPendingEvents();
    const std::string& line = context.Line;
    if (!MayHoldHeaderTag(line)) continue;
    bool lastSection = false;
    if (ok && ContainsNoCaseAscii(line, "<?xml") && ContainsNoCaseAscii(line, "encoding")) {
      h.XMLAdatokRec.XMLEncoding = DeclaredEncoding(line);
      if (h.XMLAdatokRec.XMLEncoding.empty()) ok = false;
    }
    if (ok && IsSectionStart(context.Line, tags.XMLAdatok)) {
      h.XMLAdatokRec.Found = true;
      xmlAdatokRead = true;
      xmlAdatokOk = ReadXMLAdatok(context);
      ok = xmlAdatokOk;
    }
    if (ok && IsSectionStart(context.Line, tags.Cegadatok)) {
      h.CegAdatokRec.Found = true;
      ok = ReadCegadatok(context);
    }
    if (ok && IsSectionStart(context.Line, tags.Parameterek)) {
      h.ParameterSzamlakRec.Found = true;
      ok = ReadParameterek(context);
    }
    if (ok && IsSectionStart(context.Line, tags.Ellenorzes)) {
      h.EllenorzesRec.Found = true;
      if (h.Family == SchemaFamily::V1000)
        ok = ReadEllenorzes1000(context);
      else if (h.Family == SchemaFamily::V1010)
        ok = ReadEllenorzes1010(context);
      lastSection = true;
    }
    if (ok && IsSectionStart(context.Line, tags.Fajlok)) {
      h.FajlokRec.Found = true;
      ok = ReadFajlok(context);
      lastSection = true;
    }
    if (!ok || lastSection) break;
  }
  context.File.Close();
  result.Ok = xmlAdatokRead && xmlAdatokOk && ok;
  result.ErrorLocation = std::move(context.ErrorLocation);
  result.LastElementText = std::move(context.LastElementText);
}

bool ReadXMLAdatok(THeaderContext& c) {
  c.Progress.WaitShow(W("XML adatok betöltése"), "", 0, true);
  c.ErrorLocation = "<XMLAdatok>";
  auto& x = c.Header.XMLAdatokRec;
  const std::span<const HeaderField<TXMLAdatokRecord>> fields = kXMLAdatok;
  if (!ReadGroup(c, x, fields.subspan(1, 1))) return false;  // Verzio
  // The family is decided here, once; everything after asks it.
  c.Header.Family = FamilyOfVersion(x.Verzio);

  c.NextLine();  // <LetrehozoProgram>
  c.ErrorLocation += "\r\n  <LetrehozoProgram>";
  if (!ReadGroup(c, x, fields.subspan(2, 2))) return false;  // ProgramNev, ProgramVerzio

  c.NextLine();  // </LetrehozoProgram>
  c.ErrorLocation = "<XMLAdatok>";
  // A later version without a family still has its FajlokSzama line consumed, although "0" is
  // stored for it below.
  if (BeforeSchema2(x.Verzio))
    c.Expect({"Letrehozva"});
  else
    c.Expect({"Letrehozva", "FajlokSzama"});
  bool result = ReadHeaderElements(c);
  const bool schema2 = c.Header.Family == SchemaFamily::V2000;
  if (result) {
    x.Letrehozva = IsoDateTimeToDisplay(Value(c, 0));
    // Value(c, 1) exists only if two elements were expected, so V2000 must not cover a version
    // below 2.0.0.0.
    x.FajlokSzama = schema2 ? Value(c, 1) : "0";
  }

  c.NextLine();  // </XMLAdatok>, or the start of Tartalom in 2.0.0.0
  // In this family the control numbers sit inside XMLAdatok, so EllenorzesRec is marked and filled
  // from here. If another line follows, the result stays true and the control numbers stay empty.
  if (result && schema2 && IsSectionStart(c.Line, TagPattern("Tartalom"))) {
    c.Header.EllenorzesRec.Found = true;
    result = ReadTartalom2000(c);
  }
  return result;
}

// Consumes twenty lines after the start tag: 6 elements, the Cim start, 10 address elements, the
// Cim end and 2 contact elements. A failure in a later group leaves the earlier groups filled.
bool ReadCegadatok(THeaderContext& c) {
  c.Progress.WaitShow(W("Cégadatok betöltése"), "", 0, true);
  c.ErrorLocation = "<Cegadatok>";
  auto& r = c.Header.CegAdatokRec;
  const std::span<const HeaderField<TCegAdatokRecord>> fields = kCegadatok;
  if (!ReadGroup(c, r, fields.subspan(0, kCegCim))) return false;

  c.NextLine();  // <Cim>
  c.ErrorLocation += "\r\n  <Cim>";
  if (!ReadGroup(c, r, fields.subspan(kCegCimElements, kCegAfterCim - kCegCimElements))) return false;

  c.NextLine();  // </Cim>
  c.ErrorLocation = "<Cegadatok>";
  // The section's end tag is left for the main loop, whose quick test drops it because "<" is
  // followed by "/".
  return ReadGroup(c, r, fields.subspan(kCegAfterCim));
}

bool ReadParameterek(THeaderContext& c) {
  c.Progress.WaitShow(W("Paraméterek számlaszámainak betöltése"), "", 0, true);
  c.ErrorLocation = "<Parameterek>";
  // The group's start tag is not checked. The version only decides which name appears in the error
  // location; the elements expected are the same either way.
  c.NextLine();  // the start of the account group
  c.ErrorLocation +=
      BeforeSchema2(c.Header.XMLAdatokRec.Verzio) ? "\r\n  <SzamlaSzamok>" : "\r\n  <SpecialisSzamlaszamok>";
  return ReadGroup(c, c.Header.ParameterSzamlakRec, std::span<const HeaderField<TXMLParameterSzamlakRecord>>(kParameterek));
}

bool ReadEllenorzes1000(THeaderContext& c) { return ReadControlNumbers(c, SchemaFamily::V1000, "<Ellenorzes>"); }

bool ReadEllenorzes1010(THeaderContext& c) { return ReadControlNumbers(c, SchemaFamily::V1010, "<Ellenorzes>"); }

bool ReadTartalom2000(THeaderContext& c) { return ReadControlNumbers(c, SchemaFamily::V2000, "<Tartalom>"); }

bool ReadFajlok(THeaderContext& c) {
  c.Progress.WaitShow(W("Fájlok adatainak betöltése"), "", 0, true);
  c.ErrorLocation = "<Fajlok>\r\n  <Fajl>";
  auto& fajlok = c.Header.FajlokRec;
  fajlok.Items.clear();
  // Data files lie in the document's folder; names written with Windows path
  // separators are taken with "/". A name that leads anywhere else (a folder
  // part, "..", an absolute path) gets no path: the load reports it.
  const std::string folder = ExtractFilePath(c.FileName);
  auto fail = [&c] {
    c.ErrorLocation += "\r\n    " + c.LastElementText;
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
    if (IsPlainFileName(relative)) item.Path = folder + FileNameFromText(relative);

    c.NextLine();  // <Tartalom>
    c.ErrorLocation += "\r\n    <Tartalom>";
    // The counts of the eight tables, in the order of 2.0.0.0 documents.
    const std::span<const LedgerTableInfo* const> counts = TablesInDocumentOrder(SchemaFamily::V2000);
    c.Elements.clear();
    for (const LedgerTableInfo* t : counts) c.Elements.push_back({t->Section2000, {}});
    if (!ReadHeaderElements(c)) return fail();
    for (size_t i = 0; i < c.Elements.size(); ++i) {
      if (!TryStrToInt(Value(c, i), item.*counts[i]->FileCount)) {
        // Name the count that is not a whole number.
        const auto& e = c.Elements[i];
        c.LastElementText = "<" + e.TagName + ">" + e.Value + "</" + e.TagName + ">";
        return fail();
      }
    }
    fajlok.Items.push_back(std::move(item));

    c.NextLine();  // </Tartalom>
    c.ErrorLocation = "<Fajlok>\r\n  <Fajl>";
    c.NextLine();  // </Fajl>
    c.NextLine();
  }
  return !fajlok.Items.empty();
}

}  // namespace varno
