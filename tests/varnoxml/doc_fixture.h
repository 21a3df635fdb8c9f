/*
 * Builds a Varno XML header as a list of UTF-8 lines, lets a test remove, replace or move lines,
 * and turns the result into the bytes of a file. MakeDoc fills the lines for one schema version,
 * the editing calls of Doc then locate a line by a piece of its text and change the list in place,
 * and Bytes joins what is left. The encoding is applied in that last step, so edits are written in
 * UTF-8 whatever the document declares.
 */
#pragma once
// Small Varno XML headers built in the tests, written to a temporary folder; the
// folder and the line document serve the load tests' whole documents too.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "common/temp_dir.h"

namespace varno::test {

// A document as UTF-8 source lines; Bytes() writes it in the declared encoding.
struct Doc {
  std::vector<std::string> lines;
  // Has to agree with the encoding named in the first line. MakeDoc sets both from one argument;
  // editing the first line later does not change this flag.
  bool utf8 = false;

  std::string Bytes(const std::string& eol = "\r\n") const {
    std::string text;
    for (const auto& l : lines) text += l + eol;
    return utf8 ? text : W(text);
  }
  // Index of the first line containing `what` (fails the test when there is none).
  size_t Find(const std::string& what, size_t from = 0) const {
    // Plain substring search where the first hit wins: in a 1.x document from MakeDoc "<Nev>"
    // gives 5, the program's name, and the same search from 6 gives 11, the company's name.
    for (size_t i = from; i < lines.size(); ++i)
      if (lines[i].find(what) != std::string::npos) return i;
    // ADD_FAILURE does not leave the test, so the caller goes on with index 0: Erase would drop
    // the declaration line and TruncateAt would empty the document.
    ADD_FAILURE() << "no line with " << what;
    return 0;
  }
  Doc& Erase(const std::string& what) {
    lines.erase(lines.begin() + static_cast<long>(Find(what)));
    return *this;
  }
  // Replaces the whole line, indentation included, not just the part that matched.
  Doc& Set(const std::string& what, const std::string& line) {
    lines[Find(what)] = line;
    return *this;
  }
  // Cuts the document before the first line containing `what`.
  Doc& TruncateAt(const std::string& what) {
    lines.resize(Find(what));
    return *this;
  }
  // Moves the block of lines [first line with `from`, first line with `to`] before the line with `before`.
  Doc& MoveBlock(const std::string& from, const std::string& to, const std::string& before) {
    // The end is searched from the start of the block, so an equal line further up is not taken
    // for it; the + 1 makes the range half-open.
    const size_t b = Find(from), e = Find(to, b) + 1;
    std::vector<std::string> block(lines.begin() + static_cast<long>(b), lines.begin() + static_cast<long>(e));
    lines.erase(lines.begin() + static_cast<long>(b), lines.begin() + static_cast<long>(e));
    // Looked up after the erase, because the indexes behind the block have shifted by then.
    // `before` must lie outside the block. With lines A B C D, moving B to C before A leaves A D,
    // finds 0 and gives B C A D.
    const size_t at = Find(before);
    lines.insert(lines.begin() + static_cast<long>(at), block.begin(), block.end());
    return *this;
  }
};

struct FajlEntry {
  std::string kod, nev;
  // In the order of `names` in MakeDoc, from Idoszakok to FkTetelek. MakeDoc reads indexes 0 to 7
  // unchecked, so a shorter list is out of range.
  std::vector<std::string> counts;  // eight counts
};

// A header of the given schema version ("1.0.0.0", "1.0.1.0", "1.0.1.1", "2.0.0.0").
inline Doc MakeDoc(const std::string& version, bool utf8 = false,
                   std::vector<FajlEntry> files = {{"1", "adat_1.xml", {"1", "2", "3", "4", "5", "6", "7", "8"}}}) {
  // Any other version string gets the 1.x layout, and `files` is then ignored.
  const bool v2 = version == "2.0.0.0";
  Doc d;
  d.utf8 = utf8;
  auto& L = d.lines;
  L.push_back(std::string("<?xml version=\"1.0\" encoding=\"") + (utf8 ? "UTF-8" : "windows-1250") + "\"?>");
  L.push_back(
      "<Adatok xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">");
  L.insert(L.end(), {"  <XMLAdatok>", "    <Verzio>" + version + "</Verzio>", "    <LetrehozoProgram>",
                     "      <Nev>Főkönyv Pro &amp; Társa</Nev>", "      <Verzio>3.2.1</Verzio>",
                     "    </LetrehozoProgram>", "    <Letrehozva>2017-10-13T08:30:00</Letrehozva>"});
  if (v2) {
    // Follows the list passed in, while the Tartalom totals below are fixed and do not add up the
    // counts of the files.
    L.push_back("    <FajlokSzama>" + std::to_string(files.size()) + "</FajlokSzama>");
    L.insert(L.end(), {"    <Tartalom>", "      <Idoszakok>12</Idoszakok>", "      <Szamlaszamok>120</Szamlaszamok>",
                       "      <Partnerek>30</Partnerek>", "      <Rogzitok>3</Rogzitok>",
                       "      <AfaKulcsok>5</AfaKulcsok>", "      <FkNaplok>4</FkNaplok>",
                       "      <FkBizonylatok>200</FkBizonylatok>", "      <FkTetelek>800</FkTetelek>",
                       "    </Tartalom>"});
  }
  L.push_back("  </XMLAdatok>");
  // Epulet and Lepcsohaz give the two spellings of an empty element, self-closing and start-end
  // pair.
  L.insert(L.end(), {"  <Cegadatok>", "    <Nev>Árvíztűrő Kft.</Nev>", "    <Adoszam>12345678-2-41</Adoszam>",
                     "    <KezdoDatum>2017-01-01</KezdoDatum>", "    <VegsoDatum>2017-12-31</VegsoDatum>",
                     "    <Penznem>HUF</Penznem>", "    <PenzEgyseg>MNB alapegység</PenzEgyseg>", "    <Cim>",
                     "      <Orszag>Magyarország</Orszag>", "      <Telepules>Szeged</Telepules>",
                     "      <Irszam>6720</Irszam>", "      <KozterNev>Fő</KozterNev>",
                     "      <KozterJell>utca</KozterJell>", "      <Hazszam>3</Hazszam>", "      <Epulet/>",
                     "      <Lepcsohaz></Lepcsohaz>", "      <Emelet>2</Emelet>", "      <Ajto>5</Ajto>", "    </Cim>",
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
    static const char* names[] = {"Idoszakok", "Szamlaszamok", "Partnerek", "Rogzitok",
                                  "AfaKulcsok", "FkNaplok", "FkBizonylatok", "FkTetelek"};
    for (const auto& f : files) {
      L.insert(L.end(), {"    <Fajl>", "      <Kod>" + f.kod + "</Kod>", "      <Nev>" + f.nev + "</Nev>",
                         "      <Tartalom>"});
      for (int i = 0; i < 8; ++i)
        L.push_back(std::string("        <") + names[i] + ">" + f.counts[static_cast<size_t>(i)] + "</" + names[i] +
                    ">");
      L.insert(L.end(), {"      </Tartalom>", "    </Fajl>"});
    }
    L.push_back("  </Fajlok>");
  } else {
    L.push_back("  <Ellenorzes>");
    L.insert(L.end(), {"    <Naplok>4</Naplok>", "    <Idoszakok>12</Idoszakok>",
                       "    <Szamlaszamok>120</Szamlaszamok>", "    <Partnerek>30</Partnerek>"});
    if (version != "1.0.0.0") L.push_back("    <Rogzitok>3</Rogzitok>");
    L.insert(L.end(), {"    <FkBizonylatok>200</FkBizonylatok>", "    <FkTetelek>800</FkTetelek>", "  </Ellenorzes>"});
    L.insert(L.end(), {"  <Naplok>", "    <Naplo>", "      <Kod>1</Kod>", "      <Nev>Vegyes</Nev>", "    </Naplo>",
                       "  </Naplok>"});
  }
  L.push_back("</Adatok>");
  return d;
}

}  // namespace varno::test
