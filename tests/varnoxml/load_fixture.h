#pragma once
// Small whole documents (header and table sections) built in the tests, written
// to a temporary folder, and helpers to look at the loaded tables.
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "common/memtable.h"
#include "doc_fixture.h"

namespace varno::loadtest {

// The temporary folder and the line document of the header tests.
using test::Doc;
using test::TempDir;

// A row as its child elements: "Name=value" is <Name>value</Name>, "Name=" is
// <Name></Name>, "Name/" is <Name/>, "!text" is the line `text` as it is.
using Row = std::vector<std::string>;

inline std::string ElementName(const std::string& text) {
  const size_t p = text.find_first_of("=/");
  return text.substr(0, p);
}

// The row with the elements of `changes` put in place of those of the same name.
inline Row With(Row row, std::initializer_list<std::string> changes) {
  for (const auto& c : changes) {
    bool found = false;
    for (auto& e : row)
      if (ElementName(e) == ElementName(c)) {
        e = c;
        found = true;
      }
    if (!found) ADD_FAILURE() << "no element " << c;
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
  ADD_FAILURE() << "no element " << name;
  return row;
}

// The row with the element `name` replaced by the given elements or raw lines.
inline Row Splice(Row row, const std::string& name, std::initializer_list<std::string> replacement) {
  for (size_t i = 0; i < row.size(); ++i)
    if (ElementName(row[i]) == name) {
      row.erase(row.begin() + static_cast<long>(i));
      row.insert(row.begin() + static_cast<long>(i), replacement.begin(), replacement.end());
      return row;
    }
  ADD_FAILURE() << "no element " << name;
  return row;
}

inline std::string ElementLine(const std::string& text, const std::string& indent) {
  if (!text.empty() && text[0] == '!') return text.substr(1);
  const size_t p = text.find_first_of("=/");
  const std::string name = text.substr(0, p);
  if (p == std::string::npos || text[p] == '/') return indent + "<" + name + "/>";
  return indent + "<" + name + ">" + text.substr(p + 1) + "</" + name + ">";
}

struct Section {
  std::string name;    // "FkTetelek"
  std::string rowTag;  // "Tet"
  std::vector<Row> rows;
};

inline void AppendSection(std::vector<std::string>& lines, const Section& s) {
  lines.push_back("  <" + s.name + ">");
  for (const auto& r : s.rows) {
    lines.push_back("    <" + s.rowTag + ">");
    for (const auto& e : r) lines.push_back(ElementLine(e, "      "));
    lines.push_back("    </" + s.rowTag + ">");
  }
  lines.push_back("  </" + s.name + ">");
}

struct DataFile {
  std::string nev;                 // file name as listed
  std::vector<int> counts;         // eight counts in the Tartalom order
};

// The header of a document: declaration, root, XMLAdatok (with the 2.0.0.0
// control numbers), Cegadatok, Parameterek, and Ellenorzes (1.0.x) or Fajlok
// (2.0.0.0). `controls` are the control-number elements in their order as
// "Name=value" ("Naplok=2", ...); `files` the data files of a 2.0.0.0 document.
inline Doc Header(const std::string& version, const std::string& encoding, const std::vector<std::string>& controls,
                  const std::vector<DataFile>& files = {}) {
  const bool v2 = version == "2.0.0.0";
  Doc d;
  d.utf8 = encoding == "UTF-8" || encoding == "utf-8";
  auto& L = d.lines;
  L.push_back("<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>");
  L.push_back(
      "<Adatok xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">");
  L.insert(L.end(), {"  <XMLAdatok>", "    <Verzio>" + version + "</Verzio>", "    <LetrehozoProgram>",
                     "      <Nev>Könyvelő</Nev>", "      <Verzio>1.2</Verzio>", "    </LetrehozoProgram>",
                     "    <Letrehozva>2017-10-13T08:30:00</Letrehozva>"});
  if (v2) {
    L.push_back("    <FajlokSzama>" + std::to_string(files.size()) + "</FajlokSzama>");
    L.push_back("    <Tartalom>");
    for (const auto& c : controls) L.push_back(ElementLine(c, "      "));
    L.push_back("    </Tartalom>");
  }
  L.push_back("  </XMLAdatok>");
  L.insert(L.end(), {"  <Cegadatok>", "    <Nev>Árvíztűrő Kft.</Nev>", "    <Adoszam>12345678-2-41</Adoszam>",
                     "    <KezdoDatum>2017-01-01</KezdoDatum>", "    <VegsoDatum>2017-12-31</VegsoDatum>",
                     "    <Penznem>HUF</Penznem>", "    <PenzEgyseg>ezer</PenzEgyseg>", "    <Cim>",
                     "      <Orszag>Magyarország</Orszag>", "      <Telepules>Szeged</Telepules>",
                     "      <Irszam>6720</Irszam>", "      <KozterNev>Fő</KozterNev>", "      <KozterJell>utca</KozterJell>",
                     "      <Hazszam>3</Hazszam>", "      <Epulet/>", "      <Lepcsohaz/>", "      <Emelet/>",
                     "      <Ajto/>", "    </Cim>", "    <KapcsolatTarto/>", "    <Telefonszam/>", "  </Cegadatok>"});
  if (v2) {
    static const char* names[] = {"Idoszakok", "Szamlaszamok", "Partnerek", "Rogzitok",
                                  "AfaKulcsok", "FkNaplok", "FkBizonylatok", "FkTetelek"};
    L.push_back("  <Fajlok>");
    int kod = 1;
    for (const auto& f : files) {
      L.insert(L.end(), {"    <Fajl>", "      <Kod>" + std::to_string(kod++) + "</Kod>", "      <Nev>" + f.nev + "</Nev>",
                         "      <Tartalom>"});
      for (size_t i = 0; i < 8; ++i)
        L.push_back(std::string("        <") + names[i] + ">" + std::to_string(f.counts.at(i)) + "</" + names[i] + ">");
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

// A whole 1.0.x document: header, then the sections, then the root end tag.
inline Doc Document(const std::string& version, const std::string& encoding, const std::vector<std::string>& controls,
                    const std::vector<Section>& sections) {
  Doc d = Header(version, encoding, controls);
  for (const auto& s : sections) AppendSection(d.lines, s);
  d.lines.push_back("</Adatok>");
  return d;
}

// A 2.0.0.0 data file: declaration, root, the sections.
inline Doc DataFileDoc(const std::string& encoding, const std::vector<Section>& sections) {
  Doc d;
  d.utf8 = encoding == "UTF-8" || encoding == "utf-8";
  d.lines.push_back("<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>");
  d.lines.push_back("<Adatok>");
  for (const auto& s : sections) AppendSection(d.lines, s);
  d.lines.push_back("</Adatok>");
  return d;
}

// The rows of a table in the order of its active index, one text per row: the
// fields as text, "|" between them, "~" for null; UTF-8.
inline std::vector<std::string> Dump(MemTable& t) {
  std::vector<std::string> out;
  for (int pos = 0; pos < t.RecordCount(); ++pos) {
    const int row = t.RowAt(pos);
    std::string s;
    for (int f = 0; f < t.FieldCount(); ++f) {
      if (f) s += "|";
      s += t.IsNull(row, f) ? "~" : Cp1250ToUtf8(t.AsText(row, f));
    }
    out.push_back(s);
  }
  return out;
}

}  // namespace varno::loadtest
