/*
 * Builds a valid ledger export as a list of text lines and turns such a list into the bytes of a
 * file. The header, company data and master tables are fixed; only the two control numbers and the
 * two ledger tables follow the requested item count. Lines stay separate until they are joined, so
 * a line's index plus one is its line number in the file.
 */
#pragma once
// Varno XML documents of the 1.0.1.x structure for the checker window's tests:
// one element per line, every element of the checker's rule table present, in
// table order, with values that pass every check.
#include <string>
#include <vector>

namespace probe_test {

// The lines of a clean document with `items` ledger items (one document per
// item); no line breaks inside.
inline std::vector<std::string> CleanDocumentLines(int items) {
  std::vector<std::string> l;
  // Appends exactly one line per call, which is what keeps line numbers predictable.
  auto add = [&](int indent, const std::string& text) { l.push_back(std::string(static_cast<size_t>(indent), ' ') + text); };
  auto leaf = [&](int indent, const std::string& name, const std::string& value) {
    // An empty value gives the self-closing form: leaf(6, "Ajto", "") adds six spaces and <Ajto/>.
    // Names and values go in unescaped, so a value must not hold a raw & or <.
    add(indent, value.empty() ? "<" + name + "/>" : "<" + name + ">" + value + "</" + name + ">");
  };
  // With 0 items both control numbers read 0 and the two ledger tables keep only their opening and
  // closing lines.
  const std::string n = std::to_string(items);
  add(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  add(0, "<Adatok xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">");
  add(2, "<XMLAdatok>");
  leaf(4, "Verzio", "1.0.1.1");
  add(4, "<LetrehozoProgram>");
  leaf(6, "Nev", "Minta Könyvelő");
  leaf(6, "Verzio", "4.2");
  add(4, "</LetrehozoProgram>");
  leaf(4, "Letrehozva", "2017-10-13T08:30:00");
  add(2, "</XMLAdatok>");
  add(2, "<Cegadatok>");
  leaf(4, "Nev", "Árvíztűrő Tükörfúró Kft.");
  leaf(4, "Adoszam", "12345678-2-06");
  leaf(4, "KezdoDatum", "2017-01-01");
  leaf(4, "VegsoDatum", "2017-12-31");
  leaf(4, "Penznem", "HUF");
  leaf(4, "PenzEgyseg", "ezer");
  add(4, "<Cim>");
  leaf(6, "Orszag", "Magyarország");
  leaf(6, "Telepules", "Szeged");
  leaf(6, "Irszam", "6720");
  leaf(6, "KozterNev", "Fő");
  leaf(6, "KozterJell", "utca");
  leaf(6, "Hazszam", "3");
  leaf(6, "Epulet", "");
  leaf(6, "Lepcsohaz", "");
  leaf(6, "Emelet", "");
  leaf(6, "Ajto", "");
  add(4, "</Cim>");
  leaf(4, "KapcsolatTarto", "Kiss Anna");
  leaf(4, "Telefonszam", "");
  add(2, "</Cegadatok>");
  add(2, "<Parameterek>");
  add(4, "<SzamlaSzamok>");
  leaf(6, "Vevo", "311");
  leaf(6, "Szallito", "454");
  leaf(6, "Penztar", "381");
  leaf(6, "Bank", "384");
  leaf(6, "Deviza", "");
  leaf(6, "BeAFA", "466");
  leaf(6, "ViAFA", "467");
  leaf(6, "KoAFA", "");
  add(4, "</SzamlaSzamok>");
  add(2, "</Parameterek>");
  add(2, "<Ellenorzes>");
  for (const char* table : {"Naplok", "Idoszakok"}) leaf(4, table, "1");
  // Must equal the number of accounts written by the loop below; it stands apart from its
  // neighbours, whose count is 1, to keep the table order.
  leaf(4, "Szamlaszamok", "2");
  for (const char* table : {"Partnerek", "Rogzitok"}) leaf(4, table, "1");
  leaf(4, "FkBizonylatok", n);
  leaf(4, "FkTetelek", n);
  add(2, "</Ellenorzes>");
  add(2, "<Naplok>");
  add(4, "<Naplo>");
  leaf(6, "Kod", "1");
  leaf(6, "Nev", "Vegyes");
  add(4, "</Naplo>");
  add(2, "</Naplok>");
  add(2, "<Idoszakok>");
  add(4, "<Idoszak>");
  leaf(6, "Kod", "1");
  leaf(6, "Nev", "2017");
  add(4, "</Idoszak>");
  add(2, "</Idoszakok>");
  add(2, "<Szamlaszamok>");
  // Both codes are needed: each ledger item debits account 1 and credits account 2.
  for (const char* account : {"1", "2"}) {
    add(4, "<Szamlaszam>");
    leaf(6, "Kod", account);
    leaf(6, "TKod", "");
    leaf(6, "Nev", std::string("Számla ") + account);
    leaf(6, "ITKod", "");
    leaf(6, "INev", "");
    add(4, "</Szamlaszam>");
  }
  add(2, "</Szamlaszamok>");
  add(2, "<Partnerek>");
  add(4, "<Partner>");
  leaf(6, "Kod", "1");
  leaf(6, "TKod", "");
  leaf(6, "Nev", "Vevő Bt.");
  add(4, "</Partner>");
  add(2, "</Partnerek>");
  add(2, "<Rogzitok>");
  add(4, "<Rogzito>");
  leaf(6, "Kod", "1");
  leaf(6, "TKod", "");
  leaf(6, "Nev", "Könyvelő");
  add(4, "</Rogzito>");
  add(2, "</Rogzitok>");
  add(2, "<FkBizonylatok>");
  for (int i = 1; i <= items; ++i) {
    const std::string id = std::to_string(i);
    add(4, "<Biz>");
    leaf(6, "BizID", id);
    leaf(6, "Naplo", "1");
    leaf(6, "BizSzam", "V-" + id);
    leaf(6, "Datum", "2017-03-15");
    leaf(6, "Idoszak", "1");
    add(4, "</Biz>");
  }
  add(2, "</FkBizonylatok>");
  add(2, "<FkTetelek>");
  for (int i = 1; i <= items; ++i) {
    const std::string id = std::to_string(i);
    add(4, "<Tet>");
    leaf(6, "BizID", id);
    // Equal to BizID because every document has a single item.
    leaf(6, "TetID", id);
    leaf(6, "Szoveg", "Tétel " + id);
    leaf(6, "Tartozik", "1");
    leaf(6, "Kovetel", "2");
    leaf(6, "Osszeg", "1000.50");
    // Unused elements are still written, empty, so each item has its full set in order and takes
    // 20 lines. The whole document has 100 + 27 * items lines, 181 for three.
    for (const char* empty : {"DevOsszeg", "DevNem", "AfaAlap", "AfaKulcs"}) leaf(6, empty, "");
    leaf(6, "Partner", "1");
    for (const char* empty : {"PuAzo", "TeljDatum", "FizHatarido", "Szt", "SztTetID"}) leaf(6, empty, "");
    leaf(6, "Rogzito", "1");
    leaf(6, "Rogzitve", "2017-10-13 08:30:00");
    add(4, "</Tet>");
  }
  add(2, "</FkTetelek>");
  add(0, "</Adatok>");
  return l;
}

// The break also follows the last line; an empty list gives an empty string.
inline std::string JoinLines(const std::vector<std::string>& lines, const char* eol = "\r\n") {
  std::string text;
  for (const auto& line : lines) text += line + eol;
  return text;
}

}  // namespace probe_test
