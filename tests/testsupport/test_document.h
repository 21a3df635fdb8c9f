#pragma once
// Varno XML documents built in the tests: a document as a sequence of lines
// that the tests edit, and the documents the tests start from, all on one
// header content (a company in Szeged, 2017): headers of each schema family,
// whole documents of given table sections, 2.0.0.0 data files, the clean
// document that passes every line check, small ledgers of each family. Free
// of any test framework: a line that is not there throws MissingLine, naming
// the line. GoogleTest fails that test and goes on; QtTest fails it and stops
// the test program.
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "common/textutil.h"

namespace varno::testdoc {

// A lookup or an edit found no such line or element.
class MissingLine : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline const char* const kRoot =
    "<Adatok xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">";

// The encoding a document's bytes are written in.
enum class Encoding { Utf8, Windows1250 };

// True for the encoding names written as UTF-8.
inline bool IsUtf8Name(std::string_view name) { return name == "UTF-8" || name == "utf-8"; }

// The lines of a document, UTF-8, without line breaks. Two lookups: Index by
// the whole line without its indentation, Find by a part of the line; both
// throw MissingLine when there is no such line.
class Doc {
 public:
  std::vector<std::string> lines;
  // The encoding Bytes() writes; Utf8 writes the lines as they are.
  Encoding encoding = Encoding::Utf8;

  // Index of the n-th line (1-based n) whose text without indentation is `text`.
  int Index(std::string_view text, int nth = 1) const {
    int left = nth;
    for (size_t i = 0; i < lines.size(); ++i)
      if (TrimBlanks(lines[i]) == text && --left == 0) return static_cast<int>(i);
    throw MissingLine("no line " + std::string(text) + (nth > 1 ? " (" + std::to_string(nth) + ".)" : ""));
  }
  // 1-based line number of the same.
  int Number(std::string_view text, int nth = 1) const { return Index(text, nth) + 1; }
  // Index of the first line at or after `from` that contains `part`.
  int Find(std::string_view part, int from = 0) const {
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < lines.size(); ++i)
      if (lines[i].find(part) != std::string::npos) return static_cast<int>(i);
    throw MissingLine("no line with " + std::string(part));
  }

  // Replaces the text of a line, keeping its indentation.
  void Set(int index, std::string_view text) {
    std::string& line = At(index);
    const size_t indent = line.find_first_not_of(" \t");
    line = line.substr(0, indent == std::string::npos ? line.size() : indent) + std::string(text);
  }
  void Set(std::string_view old, std::string_view text, int nth = 1) { Set(Index(old, nth), text); }
  // Inserts a line before the line at `index` (at the end for lines.size()).
  void Insert(int index, std::string_view line) {
    if (index < 0 || static_cast<size_t>(index) > lines.size())
      throw MissingLine("no line " + std::to_string(index + 1) + " to insert at");
    lines.insert(lines.begin() + index, std::string(line));
  }
  // Removes `count` lines from `index` on.
  void Erase(int index, int count = 1) {
    if (index < 0 || count < 0 || static_cast<size_t>(index) + static_cast<size_t>(count) > lines.size())
      throw MissingLine("no lines " + std::to_string(index + 1) + "+" + std::to_string(count) + " to remove");
    lines.erase(lines.begin() + index, lines.begin() + index + count);
  }
  // Removes the n-th line whose text is `text`.
  void Erase(std::string_view text, int nth = 1) { Erase(Index(text, nth)); }
  // Removes the lines from the first containing `first` to the next containing
  // `last`, both included.
  void EraseBlock(std::string_view first, std::string_view last) {
    const int b = Find(first);
    Erase(b, Find(last, b) + 1 - b);
  }
  // Cuts the document before the line at `index`.
  void TruncateAt(int index) {
    At(index);
    lines.resize(static_cast<size_t>(index));
  }
  // Moves the lines from the first containing `first` to the next containing
  // `last` before the first line containing `before`.
  void MoveBlock(std::string_view first, std::string_view last, std::string_view before) {
    const int b = Find(first), e = Find(last, b) + 1;
    std::vector<std::string> block(lines.begin() + b, lines.begin() + e);
    lines.erase(lines.begin() + b, lines.begin() + e);
    const int at = Find(before);
    lines.insert(lines.begin() + at, block.begin(), block.end());
  }

  // Writes the document in `to`, naming it in the declaration (the first line).
  void SetEncoding(Encoding to) {
    encoding = to;
    if (!lines.empty() && lines[0].rfind("<?xml", 0) == 0)
      lines[0] = std::string("<?xml version=\"1.0\" encoding=\"") + (to == Encoding::Utf8 ? "UTF-8" : "windows-1250") +
                 "\"?>";
  }
  // The file's bytes, each line ended by `eol`.
  std::string Bytes(const std::string& eol = "\r\n") const {
    std::string out;
    for (const auto& l : lines) out += l + eol;
    return encoding == Encoding::Utf8 ? out : Utf8ToCp1250(out);
  }
  // The same document in Windows-1250, its declaration naming that encoding.
  std::string Cp1250Bytes(const std::string& eol = "\r\n") const {
    Doc copy = *this;
    copy.SetEncoding(Encoding::Windows1250);
    return copy.Bytes(eol);
  }

 private:
  std::string& At(int index) {
    if (index < 0 || static_cast<size_t>(index) >= lines.size())
      throw MissingLine("no line " + std::to_string(index + 1));
    return lines[static_cast<size_t>(index)];
  }
};

// --- Elements and table sections ---------------------------------------------

// An element written as text: "Name=value" is <Name>value</Name>, "Name=" is
// <Name></Name>, "Name/" is <Name/>, "!text" is the line `text` as it is.
inline std::string ElementName(const std::string& text) { return text.substr(0, text.find_first_of("=/")); }

inline std::string ElementLine(const std::string& text, const std::string& indent) {
  if (!text.empty() && text[0] == '!') return text.substr(1);
  const size_t p = text.find_first_of("=/");
  const std::string name = text.substr(0, p);
  if (p == std::string::npos || text[p] == '/') return indent + "<" + name + "/>";
  return indent + "<" + name + ">" + text.substr(p + 1) + "</" + name + ">";
}

// A record of a table section: its child elements in order, as above.
using Row = std::vector<std::string>;

// The row with the elements of `changes` put in place of those of the same name.
inline Row With(Row row, std::initializer_list<std::string> changes) {
  for (const auto& c : changes) {
    bool found = false;
    for (auto& e : row)
      if (ElementName(e) == ElementName(c)) {
        e = c;
        found = true;
      }
    if (!found) throw MissingLine("no element " + c);
  }
  return row;
}

// The row without the element `name` (its line left out).
inline Row Without(Row row, const std::string& name) {
  for (size_t i = 0; i < row.size(); ++i)
    if (ElementName(row[i]) == name) {
      row.erase(row.begin() + static_cast<long>(i));
      return row;
    }
  throw MissingLine("no element " + name);
}

// The row with the element `name` replaced by the given elements or raw lines.
inline Row Splice(Row row, const std::string& name, std::initializer_list<std::string> replacement) {
  for (size_t i = 0; i < row.size(); ++i)
    if (ElementName(row[i]) == name) {
      row.erase(row.begin() + static_cast<long>(i));
      row.insert(row.begin() + static_cast<long>(i), replacement.begin(), replacement.end());
      return row;
    }
  throw MissingLine("no element " + name);
}

struct Section {
  std::string name;    // "FkTetelek"
  std::string rowTag;  // "Tet"
  std::vector<Row> rows;
};

inline void AppendSection(Doc& d, const Section& s) {
  d.lines.push_back("  <" + s.name + ">");
  for (const auto& r : s.rows) {
    d.lines.push_back("    <" + s.rowTag + ">");
    for (const auto& e : r) d.lines.push_back(ElementLine(e, "      "));
    d.lines.push_back("    </" + s.rowTag + ">");
  }
  d.lines.push_back("  </" + s.name + ">");
}

// --- Headers ------------------------------------------------------------------

// A data file listed in a 2.0.0.0 header: its name, its eight counts in the
// Tartalom order, its Kod (by default its place in the list, from 1).
struct DataFile {
  DataFile(std::string nev, std::vector<int> counts, std::optional<std::string> kod = std::nullopt)
      : nev(std::move(nev)), counts(std::move(counts)), kod(std::move(kod)) {}
  std::string nev;
  std::vector<int> counts;
  std::optional<std::string> kod;
};

// The eight tables a data file's Tartalom counts, in their order.
inline const char* const kDataFileTables[] = {"Idoszakok",  "Szamlaszamok", "Partnerek",     "Rogzitok",
                                              "AfaKulcsok", "FkNaplok",     "FkBizonylatok", "FkTetelek"};

// The control numbers of a header of `version` that has no tables of its own:
// Ellenorzes (1.0.x, Rogzitok from 1.0.1.0 on) or the Tartalom of 2.0.0.0.
inline std::vector<std::string> DefaultControls(const std::string& version) {
  if (version == "2.0.0.0")
    return {"Idoszakok=12",  "Szamlaszamok=120", "Partnerek=30",       "Rogzitok=3",
            "AfaKulcsok=5",  "FkNaplok=4",       "FkBizonylatok=200", "FkTetelek=800"};
  std::vector<std::string> c = {"Naplok=4", "Idoszakok=12", "Szamlaszamok=120", "Partnerek=30"};
  if (version != "1.0.0.0") c.push_back("Rogzitok=3");
  c.insert(c.end(), {"FkBizonylatok=200", "FkTetelek=800"});
  return c;
}

// The header of a document of schema `version` ("1.0.0.0", "1.0.1.0",
// "1.0.1.1", "2.0.0.0") declared in `encoding` (and written in it): XMLAdatok
// (with FajlokSzama and the control numbers for 2.0.0.0), Cegadatok,
// Parameterek, then Ellenorzes with `controls` (1.0.x) or Fajlok with `files`
// (2.0.0.0). No table sections and no end tag.
inline Doc Header(const std::string& version, const std::string& encoding, const std::vector<std::string>& controls,
                  const std::vector<DataFile>& files = {}) {
  const bool v2 = version == "2.0.0.0";
  Doc d;
  d.encoding = IsUtf8Name(encoding) ? Encoding::Utf8 : Encoding::Windows1250;
  auto& L = d.lines;
  L.push_back("<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>");
  L.push_back(kRoot);
  L.insert(L.end(), {"  <XMLAdatok>", "    <Verzio>" + version + "</Verzio>", "    <LetrehozoProgram>",
                     "      <Nev>Főkönyv Pro</Nev>", "      <Verzio>3.2.1</Verzio>", "    </LetrehozoProgram>",
                     "    <Letrehozva>2017-10-13T08:30:00</Letrehozva>"});
  if (v2) {
    L.push_back("    <FajlokSzama>" + std::to_string(files.size()) + "</FajlokSzama>");
    L.push_back("    <Tartalom>");
    for (const auto& c : controls) L.push_back(ElementLine(c, "      "));
    L.push_back("    </Tartalom>");
  }
  L.push_back("  </XMLAdatok>");
  L.insert(L.end(), {"  <Cegadatok>", "    <Nev>Árvíztűrő Kft.</Nev>",
                     "    <Adoszam>12345678-2-41</Adoszam>", "    <KezdoDatum>2017-01-01</KezdoDatum>",
                     "    <VegsoDatum>2017-12-31</VegsoDatum>", "    <Penznem>HUF</Penznem>",
                     "    <PenzEgyseg>MNB alapegység</PenzEgyseg>", "    <Cim>", "      <Orszag>Magyarország</Orszag>",
                     "      <Telepules>Szeged</Telepules>", "      <Irszam>6720</Irszam>",
                     "      <KozterNev>Fő</KozterNev>", "      <KozterJell>utca</KozterJell>",
                     "      <Hazszam>3</Hazszam>", "      <Epulet/>", "      <Lepcsohaz></Lepcsohaz>",
                     "      <Emelet></Emelet>", "      <Ajto></Ajto>", "    </Cim>",
                     "    <KapcsolatTarto>Kovács Éva</KapcsolatTarto>", "    <Telefonszam>+36 62 123 456</Telefonszam>",
                     "  </Cegadatok>"});
  L.push_back("  <Parameterek>");
  L.push_back(v2 ? "    <SpecialisSzamlaszamok>" : "    <SzamlaSzamok>");
  L.insert(L.end(), {"      <Vevo>311</Vevo>", "      <Szallito>454</Szallito>", "      <Penztar>381</Penztar>",
                     "      <Bank>384</Bank>", "      <Deviza>385</Deviza>", "      <BeAFA>466</BeAFA>",
                     "      <ViAFA>467</ViAFA>", "      <KoAFA>468</KoAFA>"});
  L.push_back(v2 ? "    </SpecialisSzamlaszamok>" : "    </SzamlaSzamok>");
  L.push_back("  </Parameterek>");
  if (v2) {
    L.push_back("  <Fajlok>");
    int place = 1;
    for (const auto& f : files) {
      const std::string kod = f.kod ? *f.kod : std::to_string(place);
      ++place;
      L.insert(L.end(), {"    <Fajl>", "      <Kod>" + kod + "</Kod>", "      <Nev>" + f.nev + "</Nev>",
                         "      <Tartalom>"});
      for (size_t i = 0; i < 8; ++i)
        L.push_back(ElementLine(std::string(kDataFileTables[i]) + "=" + std::to_string(f.counts.at(i)), "        "));
      L.insert(L.end(), {"      </Tartalom>", "    </Fajl>"});
    }
    L.push_back("  </Fajlok>");
  } else {
    L.push_back("  <Ellenorzes>");
    for (const auto& c : controls) L.push_back(ElementLine(c, "    "));
    L.push_back("  </Ellenorzes>");
  }
  return d;
}

// A whole 1.0.x document: the header, the sections, the root end tag.
inline Doc Document(const std::string& version, const std::string& encoding, const std::vector<std::string>& controls,
                    const std::vector<Section>& sections) {
  Doc d = Header(version, encoding, controls);
  for (const auto& s : sections) AppendSection(d, s);
  d.lines.push_back("</Adatok>");
  return d;
}

// A 2.0.0.0 data file: declaration, root, the sections.
inline Doc DataFileDocument(const std::string& encoding, const std::vector<Section>& sections) {
  Doc d;
  d.encoding = IsUtf8Name(encoding) ? Encoding::Utf8 : Encoding::Windows1250;
  d.lines.push_back("<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>");
  d.lines.push_back("<Adatok>");
  for (const auto& s : sections) AppendSection(d, s);
  d.lines.push_back("</Adatok>");
  return d;
}

// A document for the header's readers: the header of `version` with the
// default control numbers (and for 2.0.0.0 one data file, "adat_1.xml", whose
// counts are 1 to 8), a one-journal Naplok section for 1.0.x, the end tag.
inline Doc HeaderDocument(const std::string& version, const std::string& encoding = "windows-1250",
                          const std::vector<DataFile>& files = {{"adat_1.xml", {1, 2, 3, 4, 5, 6, 7, 8}, "1"}}) {
  if (version == "2.0.0.0") {
    Doc d = Header(version, encoding, DefaultControls(version), files);
    d.lines.push_back("</Adatok>");
    return d;
  }
  return Document(version, encoding, DefaultControls(version), {{"Naplok", "Naplo", {{"Kod=1", "Nev=Vegyes"}}}});
}

// --- The clean document -------------------------------------------------------

inline Row DocumentRecord(const std::string& biz, const std::string& date) {
  return {"BizID=" + biz, "Naplo=1", "BizSzam=SZ-" + biz, "Datum=" + date, "Idoszak=1"};
}

inline Row ItemRecord(const std::string& biz, const std::string& tet, const std::string& text) {
  return {"BizID=" + biz,  "TetID=" + tet,         "Szoveg=" + text, "Tartozik=311", "Kovetel=911",
          "Osszeg=1000.50", "DevOsszeg/",          "DevNem/",        "AfaAlap/",     "AfaKulcs/",
          "Partner=1",     "PuAzo/",               "TeljDatum=2017-01-10", "FizHatarido/", "Szt/",
          "SztTetID/",     "Rogzito=1",            "Rogzitve=2017-01-10 12:00:00"};
}

// A clean 1.0.1.1 document, UTF-8: the header with the control numbers of its
// tables, every element of the line checker's rule table in order, values that
// pass every check and the shipped schema; `documents` (FkBizonylatok) and
// `items` (FkTetelek) as given.
inline Doc CleanDocument(const std::vector<Row>& documents, const std::vector<Row>& items) {
  Doc d = Header("1.0.1.1", "UTF-8",
                 {"Naplok=1", "Idoszakok=1", "Szamlaszamok=2", "Partnerek=1", "Rogzitok=1",
                  "FkBizonylatok=" + std::to_string(documents.size()), "FkTetelek=" + std::to_string(items.size())});
  AppendSection(d, {"Naplok", "Naplo", {{"Kod=1", "Nev=Vegyes"}}});
  AppendSection(d, {"Idoszakok", "Idoszak", {{"Kod=1", "Nev=Január"}}});
  AppendSection(d, {"Szamlaszamok",
                    "Szamlaszam",
                    {{"Kod=311", "TKod=311", "Nev=Vevők", "ITKod/", "INev/"},
                     {"Kod=911", "TKod=911", "Nev=Árbevétel", "ITKod/", "INev/"}}});
  AppendSection(d, {"Partnerek", "Partner", {{"Kod=1", "TKod=P1", "Nev=Partner Kft."}}});
  AppendSection(d, {"Rogzitok", "Rogzito", {{"Kod=1", "TKod=R1", "Nev=Rögzítő"}}});
  AppendSection(d, {"FkBizonylatok", "Biz", documents});
  AppendSection(d, {"FkTetelek", "Tet", items});
  d.lines.push_back("</Adatok>");
  return d;
}

// The small clean document: two documents ("SZ-1", "SZ-2") with three items (1
// and 2 in the first, 3 in the second).
inline Doc CleanDocument() {
  return CleanDocument({DocumentRecord("1", "2017-01-10"), DocumentRecord("2", "2017-01-11")},
                       {ItemRecord("1", "1", "Áru"), ItemRecord("1", "2", "ÁFA"), ItemRecord("2", "3", "Bank")});
}

// The clean document with `items` ledger items, each in a document of its own:
// document i is "SZ-i" and holds item i.
inline Doc CleanDocument(int items) {
  std::vector<Row> documents, rows;
  for (int i = 1; i <= items; ++i) {
    const std::string id = std::to_string(i);
    documents.push_back(DocumentRecord(id, "2017-01-10"));
    rows.push_back(ItemRecord(id, id, "Tétel " + id));
  }
  return CleanDocument(documents, rows);
}


// --- Whole ledgers of each family -----------------------------------------------

// A complete document with small tables: 2 journals, 2 periods, 3 accounts, 2
// partners, 2 recorders (from 1.0.1.0 on), 2 VAT rates (2.0.0.0), `documents`
// documents of `itemsPerDocument` items each.
struct LedgerOptions {
  std::string version = "1.0.1.1";
  int documents = 3;
  int itemsPerDocument = 2;
  std::string companyName = "Árvíztűrő & Társa Kft.";  // as shown; written with entities
  std::string telepules = "Szeged";
  std::string itemControl;  // the FkTetelek control number; "" is the true count
  bool withEllenorzes = true;
  bool withCegadatok = true;
};

// The main document and, for 2.0.0.0, its one data file ("adat_1.xml"); both
// Windows-1250.
struct Ledger {
  Doc main;
  std::optional<Doc> data;
};

// `text` with "&" and "<" written as entities.
inline std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else out += c;
  }
  return out;
}

inline Ledger LedgerDocument(const LedgerOptions& o) {
  const bool v1000 = o.version == "1.0.0.0", v2 = o.version == "2.0.0.0";
  const std::string items =
      o.itemControl.empty() ? std::to_string(o.documents * o.itemsPerDocument) : o.itemControl;
  const std::string docs = std::to_string(o.documents);
  std::vector<std::string> controls;
  if (v2)
    controls = {"Idoszakok=2",  "Szamlaszamok=3", "Partnerek=2",           "Rogzitok=2",
                "AfaKulcsok=2", "FkNaplok=2",     "FkBizonylatok=" + docs, "FkTetelek=" + items};
  else {
    controls = {"Naplok=2", "Idoszakok=2", "Szamlaszamok=3", "Partnerek=2"};
    if (!v1000) controls.push_back("Rogzitok=2");
    controls.insert(controls.end(), {"FkBizonylatok=" + docs, "FkTetelek=" + items});
  }
  std::vector<DataFile> files;
  if (v2) {
    std::vector<int> counts;
    for (const auto& c : controls) counts.push_back(std::stoi(c.substr(c.find('=') + 1)));
    files.emplace_back("adat_1.xml", counts);
  }

  // Element "Name=value"; an empty value is <Name/>.
  auto e = [](const std::string& name, const std::string& value) {
    return value.empty() ? name + "/" : name + "=" + Escaped(value);
  };
  std::vector<Section> tables;
  tables.push_back({v2 ? "FkNaplok" : "Naplok", "Naplo", {{"Kod=1", "Nev=Vegyes"}, {"Kod=2", "Nev=Bank"}}});
  tables.push_back({"Idoszakok", "Idoszak", {{"Kod=1", "Nev=Január"}, {"Kod=2", "Nev=Február"}}});
  if (v1000)
    tables.push_back({"Szamlaszamok",
                      "Szamlaszam",
                      {{"Kod=384", "Nev=Elszámolási betétszámla", "IdegenKod/", "IdegenNev/"},
                       {"Kod=311", "Nev=Vevők", "IdegenKod=1100", "IdegenNev=Customers"},
                       {"Kod=911", "Nev=Belföldi értékesítés", "IdegenKod/", "IdegenNev/"}}});
  else
    tables.push_back({"Szamlaszamok",
                      "Szamlaszam",
                      {{"Kod=1", "TKod=384", "Nev=Elszámolási betétszámla", "ITKod/", "INev/"},
                       {"Kod=2", "TKod=311", "Nev=Vevők", "ITKod=1100", "INev=Customers"},
                       {"Kod=3", "TKod/", "Nev=Belföldi értékesítés", "ITKod/", "INev/"}}});
  if (v1000)
    tables.push_back({"Partnerek", "Partner", {{"Kod=1", "Nev=Bankköltség Zrt."}, {"Kod=2", "Nev=bankkártya Kft."}}});
  else
    tables.push_back({"Partnerek",
                      "Partner",
                      {{"Kod=1", "TKod=P1", "Nev=Bankköltség Zrt."}, {"Kod=2", "TKod/", "Nev=bankkártya Kft."}}});
  if (!v1000)
    tables.push_back({"Rogzitok",
                      "Rogzito",
                      {{"Kod=1", "TKod=R1", "Nev=Nagy Anna"}, {"Kod=2", "TKod/", "Nev=Kis Péter"}}});
  if (v2)
    tables.push_back({"AfaKulcsok",
                      "AfaKulcs",
                      {{"Kod=1", "Nev=27%", "Mertek=27.0", "Leiras=Általános"},
                       {"Kod=2", "Nev=5%", "Mertek=5", "Leiras/"}}});
  Section bizs{"FkBizonylatok", "Biz", {}}, tets{"FkTetelek", "Tet", {}};
  for (int b = 1; b <= o.documents; ++b) {
    const std::string id = std::to_string(b);
    Row r{"BizID=" + id};
    if (v2) r.push_back("BizAzo=B-" + id);
    r.insert(r.end(), {"Naplo=" + std::to_string(1 + b % 2), "BizSzam=SZ-" + id,
                       "Datum=2017-01-1" + std::to_string(b % 10), "Idoszak=1"});
    bizs.rows.push_back(r);
    for (int i = 1; i <= o.itemsPerDocument; ++i) {
      const std::string tet = std::to_string((b - 1) * o.itemsPerDocument + i);
      Row t{"BizID=" + id, "TetID=" + tet};
      if (v2) t.push_back("TetAzo=T-" + tet);
      t.insert(t.end(), {e("Szoveg", "Tétel " + tet), e("Tartozik", v1000 ? "384" : "1"),
                         e("Kovetel", v1000 ? "911" : "3"), e("Osszeg", std::to_string(1000 * std::stoi(tet)) + ".50"),
                         "DevOsszeg/", "DevNem/", "AfaAlap/", e("AfaKulcs", v2 ? "1" : "27%"),
                         e("Partner", std::to_string(1 + std::stoi(tet) % 2)), "PuAzo/", "TeljDatum=2017-01-15",
                         "FizHatarido/", "Szt/", "SztTetID/", e("Rogzito", v1000 ? "admin" : "1"),
                         "Rogzitve=2017-01-15T10:00:00"});
      tets.rows.push_back(t);
    }
  }
  tables.push_back(bizs);
  tables.push_back(tets);

  Ledger out;
  out.main = Header(o.version, "windows-1250", controls, files);
  out.main.Set("<Nev>Árvíztűrő Kft.</Nev>", "<Nev>" + Escaped(o.companyName) + "</Nev>");
  out.main.Set("<Telepules>Szeged</Telepules>", "<Telepules>" + Escaped(o.telepules) + "</Telepules>");
  if (!o.withCegadatok) out.main.EraseBlock("<Cegadatok>", "</Cegadatok>");
  if (!v2 && !o.withEllenorzes) out.main.EraseBlock("<Ellenorzes>", "</Ellenorzes>");
  if (v2) {
    out.data = DataFileDocument("windows-1250", tables);
  } else {
    for (const auto& t : tables) AppendSection(out.main, t);
  }
  out.main.lines.push_back("</Adatok>");
  return out;
}

}  // namespace varno::testdoc
