#pragma once
// A clean Varno XML document of version 1.0.1.1 built in the tests: one element
// per line, every element of the checker's rule table present in table order,
// values that pass every check (and the shipped schema). Free of any test
// framework, so the checker's unit tests and its window tests share it.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "common/textutil.h"

namespace varno::checker::testdoc {

inline const char* const kRoot =
    "<Adatok xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">";

// The lines of a document, UTF-8, without line breaks. A line that is not
// there gives index -1; the editing calls ignore that index, so the test's own
// checks on the result are what fail.
class Doc {
 public:
  std::vector<std::string> lines;

  // Index of the n-th line (1-based n) whose text without indentation is
  // `text`, or -1.
  int Index(std::string_view text, int nth = 1) const {
    for (size_t i = 0; i < lines.size(); ++i)
      if (TrimBlanks(lines[i]) == text && --nth == 0) return static_cast<int>(i);
    return -1;
  }
  // Replaces the text of a line, keeping its indentation.
  void Set(int index, std::string_view text) {
    if (!Has(index)) return;
    std::string& line = lines[static_cast<size_t>(index)];
    const size_t indent = line.find_first_not_of(" \t");
    line = line.substr(0, indent == std::string::npos ? line.size() : indent) + std::string(text);
  }
  void Set(std::string_view old, std::string_view text, int nth = 1) { Set(Index(old, nth), text); }
  void Insert(int index, std::string_view line) {
    if (index < 0 || static_cast<size_t>(index) > lines.size()) return;
    lines.insert(lines.begin() + index, std::string(line));
  }
  void Erase(int index, int count = 1) {
    if (!Has(index) || count < 0 || static_cast<size_t>(index + count) > lines.size()) return;
    lines.erase(lines.begin() + index, lines.begin() + index + count);
  }
  // The file's bytes, each line ended by `eol`.
  std::string Bytes(const char* eol = "\r\n") const {
    std::string out;
    for (const auto& l : lines) out += l + eol;
    return out;
  }
  // Same, converted to Windows-1250 with the declaration naming that encoding.
  std::string Cp1250Bytes() const {
    Doc copy = *this;
    copy.lines[0] = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>";
    return Utf8ToCp1250(copy.Bytes());
  }

 private:
  bool Has(int index) const { return index >= 0 && static_cast<size_t>(index) < lines.size(); }
};

// One record of a table section: its child elements in order, name and value.
using Record = std::vector<std::pair<std::string, std::string>>;

// The clean document with the given documents (FkBizonylatok) and ledger items
// (FkTetelek); the control numbers follow their counts.
inline Doc CleanDocument(const std::vector<Record>& documents, const std::vector<Record>& items) {
  Doc d;
  auto add = [&](int level, const std::string& text) { d.lines.push_back(std::string(2 * level, ' ') + text); };
  auto leaf = [&](int level, const std::string& name, const std::string& value) {
    add(level, value.empty() ? "<" + name + "/>" : "<" + name + ">" + value + "</" + name + ">");
  };
  d.lines.push_back("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  d.lines.push_back(kRoot);
  add(1, "<XMLAdatok>");
  leaf(2, "Verzio", "1.0.1.1");
  add(2, "<LetrehozoProgram>");
  leaf(3, "Nev", "Könyvelő");
  leaf(3, "Verzio", "2.1");
  add(2, "</LetrehozoProgram>");
  leaf(2, "Letrehozva", "2024-01-15T10:20:30");
  add(1, "</XMLAdatok>");
  add(1, "<Cegadatok>");
  leaf(2, "Nev", "Minta Kft.");
  leaf(2, "Adoszam", "12345678-1-23");
  leaf(2, "KezdoDatum", "2023-01-01");
  leaf(2, "VegsoDatum", "2023-12-31");
  leaf(2, "Penznem", "HUF");
  leaf(2, "PenzEgyseg", "MNB alapegység");
  add(2, "<Cim>");
  leaf(3, "Orszag", "Magyarország");
  leaf(3, "Telepules", "Budapest");
  leaf(3, "Irszam", "1011");
  leaf(3, "KozterNev", "Fő");
  leaf(3, "KozterJell", "utca");
  leaf(3, "Hazszam", "1");
  leaf(3, "Epulet", "");
  leaf(3, "Lepcsohaz", "");
  leaf(3, "Emelet", "2");
  leaf(3, "Ajto", "3");
  add(2, "</Cim>");
  leaf(2, "KapcsolatTarto", "Kiss Anna");
  leaf(2, "Telefonszam", "");
  add(1, "</Cegadatok>");
  add(1, "<Parameterek>");
  add(2, "<SzamlaSzamok>");
  for (const char* n : {"Vevo", "Szallito", "Penztar", "Bank", "Deviza", "BeAFA", "ViAFA", "KoAFA"}) leaf(3, n, "311");
  add(2, "</SzamlaSzamok>");
  add(1, "</Parameterek>");
  add(1, "<Ellenorzes>");
  leaf(2, "Naplok", "1");
  leaf(2, "Idoszakok", "1");
  leaf(2, "Szamlaszamok", "2");
  leaf(2, "Partnerek", "1");
  leaf(2, "Rogzitok", "1");
  leaf(2, "FkBizonylatok", std::to_string(documents.size()));
  leaf(2, "FkTetelek", std::to_string(items.size()));
  add(1, "</Ellenorzes>");
  auto table = [&](const std::string& section, const std::string& record, const std::vector<Record>& rows) {
    add(1, "<" + section + ">");
    for (const auto& row : rows) {
      add(2, "<" + record + ">");
      for (const auto& [name, value] : row) leaf(3, name, value);
      add(2, "</" + record + ">");
    }
    add(1, "</" + section + ">");
  };
  table("Naplok", "Naplo", {{{"Kod", "1"}, {"Nev", "Vegyes"}}});
  table("Idoszakok", "Idoszak", {{{"Kod", "1"}, {"Nev", "Január"}}});
  table("Szamlaszamok", "Szamlaszam",
        {{{"Kod", "311"}, {"TKod", "311"}, {"Nev", "Vevők"}, {"ITKod", ""}, {"INev", ""}},
         {{"Kod", "911"}, {"TKod", "911"}, {"Nev", "Árbevétel"}, {"ITKod", ""}, {"INev", ""}}});
  table("Partnerek", "Partner", {{{"Kod", "1"}, {"TKod", "P1"}, {"Nev", "Partner Kft."}}});
  table("Rogzitok", "Rogzito", {{{"Kod", "1"}, {"TKod", "R1"}, {"Nev", "Rögzítő"}}});
  table("FkBizonylatok", "Biz", documents);
  table("FkTetelek", "Tet", items);
  d.lines.push_back("</Adatok>");
  return d;
}

inline Record DocumentRecord(const std::string& biz, const std::string& date) {
  return {{"BizID", biz}, {"Naplo", "1"}, {"BizSzam", "SZ-" + biz}, {"Datum", date}, {"Idoszak", "1"}};
}

inline Record ItemRecord(const std::string& biz, const std::string& tet, const std::string& text) {
  return {{"BizID", biz},     {"TetID", tet},         {"Szoveg", text},    {"Tartozik", "311"},
          {"Kovetel", "911"}, {"Osszeg", "1000.50"},  {"DevOsszeg", ""},   {"DevNem", ""},
          {"AfaAlap", ""},    {"AfaKulcs", ""},       {"Partner", "1"},    {"PuAzo", ""},
          {"TeljDatum", "2023-01-10"}, {"FizHatarido", ""}, {"Szt", ""}, {"SztTetID", ""},
          {"Rogzito", "1"},   {"Rogzitve", "2023-01-10 12:00:00"}};
}

// The small document: two documents ("SZ-1", "SZ-2") with three items (1 and
// 2 in the first, 3 in the second).
inline Doc CleanDocument() {
  return CleanDocument({DocumentRecord("1", "2023-01-10"), DocumentRecord("2", "2023-01-11")},
                       {ItemRecord("1", "1", "Áru"), ItemRecord("1", "2", "ÁFA"), ItemRecord("2", "3", "Bank")});
}

// The same document with `items` ledger items, each in a document of its own:
// document i is "SZ-i" and holds item i.
inline Doc CleanDocument(int items) {
  std::vector<Record> documents, rows;
  for (int i = 1; i <= items; ++i) {
    const std::string id = std::to_string(i);
    documents.push_back(DocumentRecord(id, "2023-01-10"));
    rows.push_back(ItemRecord(id, id, "Tétel " + id));
  }
  return CleanDocument(documents, rows);
}

}  // namespace varno::checker::testdoc
