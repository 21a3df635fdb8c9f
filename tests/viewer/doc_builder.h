#pragma once
// Complete Varno XML documents of each schema family, built in the tests: the
// header, the control numbers and small tables (2 journals, 2 periods, 3
// accounts, 2 partners, 2 recorders, 2 VAT rates, documents and items).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "common/codepage.h"

namespace varno::test {

struct DocOptions {
  std::string version = "1.0.1.1";
  int documents = 3;
  int itemsPerDocument = 2;
  std::string companyName = "Árvíztűrő & Társa Kft.";
  std::string telepules = "Szeged";
  // Control-number overrides ("" = the true count).
  std::string itemControl;
  bool withEllenorzes = true;
  bool withCegadatok = true;
};

class DocBuilder {
 public:
  explicit DocBuilder(DocOptions options) : s_(std::move(options)) {}

  int Items() const { return s_.documents * s_.itemsPerDocument; }

  // Writes the document (and for 2.0.0.0 its data file) into `dir`; returns the
  // path of the main document (UTF-8).
  QString Write(const QString& dir, const QString& name) const {
    const bool v2 = s_.version == "2.0.0.0";
    std::vector<std::string> main;
    Header(main);
    if (!v2) Tables(main);
    main.push_back("</Adatok>");
    WriteLines(dir + "/" + name, main);
    if (v2) {
      std::vector<std::string> data{"<?xml version=\"1.0\" encoding=\"windows-1250\"?>", "<Adatok>"};
      Tables(data);
      data.push_back("</Adatok>");
      WriteLines(dir + "/adat_1.xml", data);
    }
    return dir + "/" + name;
  }

 private:
  static void WriteLines(const QString& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    const std::string bytes = W(text);
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }

  static std::string Esc(const std::string& v) {
    std::string out;
    for (char c : v) {
      if (c == '&') out += "&amp;";
      else if (c == '<') out += "&lt;";
      else out += c;
    }
    return out;
  }
  static std::string E(const std::string& tag, const std::string& v, int indent) {
    return std::string(static_cast<size_t>(indent), ' ') + "<" + tag + ">" + Esc(v) + "</" + tag + ">";
  }

  bool V1000() const { return s_.version == "1.0.0.0"; }
  bool V2000() const { return s_.version == "2.0.0.0"; }

  std::string ItemCount() const { return s_.itemControl.empty() ? std::to_string(Items()) : s_.itemControl; }

  void Header(std::vector<std::string>& L) const {
    L.push_back("<?xml version=\"1.0\" encoding=\"windows-1250\"?>");
    L.push_back("<Adatok xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">");
    L.push_back("  <XMLAdatok>");
    L.push_back(E("Verzio", s_.version, 4));
    L.push_back("    <LetrehozoProgram>");
    L.push_back(E("Nev", "Főkönyv Pro", 6));
    L.push_back(E("Verzio", "3.2.1", 6));
    L.push_back("    </LetrehozoProgram>");
    L.push_back(E("Letrehozva", "2017-10-13T08:30:00", 4));
    if (V2000()) {
      L.push_back(E("FajlokSzama", "1", 4));
      L.push_back("    <Tartalom>");
      for (const auto& [k, v] : Controls()) L.push_back(E(k, v, 6));
      L.push_back("    </Tartalom>");
    }
    L.push_back("  </XMLAdatok>");
    if (s_.withCegadatok) {
      L.push_back("  <Cegadatok>");
      L.push_back(E("Nev", s_.companyName, 4));
      L.push_back(E("Adoszam", "12345678-2-41", 4));
      L.push_back(E("KezdoDatum", "2017-01-01", 4));
      L.push_back(E("VegsoDatum", "2017-12-31", 4));
      L.push_back(E("Penznem", "HUF", 4));
      L.push_back(E("PenzEgyseg", "MNB alapegység", 4));
      L.push_back("    <Cim>");
      L.push_back(E("Orszag", "Magyarország", 6));
      L.push_back(E("Telepules", s_.telepules, 6));
      L.push_back(E("Irszam", "6720", 6));
      L.push_back(E("KozterNev", "Fő", 6));
      L.push_back(E("KozterJell", "utca", 6));
      L.push_back(E("Hazszam", "3", 6));
      L.push_back("      <Epulet/>");
      L.push_back(E("Lepcsohaz", "", 6));
      L.push_back(E("Emelet", "", 6));
      L.push_back(E("Ajto", "", 6));
      L.push_back("    </Cim>");
      L.push_back(E("KapcsolatTarto", "Kovács Éva", 4));
      L.push_back(E("Telefonszam", "+36 62 123 456", 4));
      L.push_back("  </Cegadatok>");
    }
    if (!V2000() && s_.withEllenorzes) {
      L.push_back("  <Ellenorzes>");
      for (const auto& [k, v] : Controls()) L.push_back(E(k, v, 4));
      L.push_back("  </Ellenorzes>");
    }
    if (V2000()) {
      L.push_back("  <Fajlok>");
      L.push_back("    <Fajl>");
      L.push_back(E("Kod", "1", 6));
      L.push_back(E("Nev", "adat_1.xml", 6));
      L.push_back("      <Tartalom>");
      for (const auto& [k, v] : Controls()) L.push_back(E(k, v, 8));
      L.push_back("      </Tartalom>");
      L.push_back("    </Fajl>");
      L.push_back("  </Fajlok>");
    }
  }

  std::vector<std::pair<std::string, std::string>> Controls() const {
    const std::string docs = std::to_string(s_.documents);
    if (V1000())
      return {{"Naplok", "2"}, {"Idoszakok", "2"}, {"Szamlaszamok", "3"}, {"Partnerek", "2"},
              {"FkBizonylatok", docs}, {"FkTetelek", ItemCount()}};
    if (!V2000())
      return {{"Naplok", "2"}, {"Idoszakok", "2"}, {"Szamlaszamok", "3"}, {"Partnerek", "2"}, {"Rogzitok", "2"},
              {"FkBizonylatok", docs}, {"FkTetelek", ItemCount()}};
    return {{"Idoszakok", "2"}, {"Szamlaszamok", "3"}, {"Partnerek", "2"},    {"Rogzitok", "2"},
            {"AfaKulcsok", "2"}, {"FkNaplok", "2"},    {"FkBizonylatok", docs}, {"FkTetelek", ItemCount()}};
  }

  void Tables(std::vector<std::string>& L) const {
    auto section = [&](const std::string& name, const std::string& row,
                       const std::vector<std::vector<std::pair<std::string, std::string>>>& rows) {
      L.push_back("  <" + name + ">");
      for (const auto& r : rows) {
        L.push_back("    <" + row + ">");
        for (const auto& [k, v] : r) L.push_back(v.empty() ? "      <" + k + "/>" : E(k, v, 6));
        L.push_back("    </" + row + ">");
      }
      L.push_back("  </" + name + ">");
    };
    section(V2000() ? "FkNaplok" : "Naplok", "Naplo", {{{"Kod", "1"}, {"Nev", "Vegyes"}}, {{"Kod", "2"}, {"Nev", "Bank"}}});
    section("Idoszakok", "Idoszak", {{{"Kod", "1"}, {"Nev", "Január"}}, {{"Kod", "2"}, {"Nev", "Február"}}});
    if (V1000())
      section("Szamlaszamok", "Szamlaszam",
              {{{"Kod", "384"}, {"Nev", "Elszámolási betétszámla"}, {"IdegenKod", ""}, {"IdegenNev", ""}},
               {{"Kod", "311"}, {"Nev", "Vevők"}, {"IdegenKod", "1100"}, {"IdegenNev", "Customers"}},
               {{"Kod", "911"}, {"Nev", "Belföldi értékesítés"}, {"IdegenKod", ""}, {"IdegenNev", ""}}});
    else
      section("Szamlaszamok", "Szamlaszam",
              {{{"Kod", "1"}, {"TKod", "384"}, {"Nev", "Elszámolási betétszámla"}, {"ITKod", ""}, {"INev", ""}},
               {{"Kod", "2"}, {"TKod", "311"}, {"Nev", "Vevők"}, {"ITKod", "1100"}, {"INev", "Customers"}},
               {{"Kod", "3"}, {"TKod", ""}, {"Nev", "Belföldi értékesítés"}, {"ITKod", ""}, {"INev", ""}}});
    if (V1000())
      section("Partnerek", "Partner", {{{"Kod", "1"}, {"Nev", "Bankköltség Zrt."}}, {{"Kod", "2"}, {"Nev", "bankkártya Kft."}}});
    else
      section("Partnerek", "Partner",
              {{{"Kod", "1"}, {"TKod", "P1"}, {"Nev", "Bankköltség Zrt."}},
               {{"Kod", "2"}, {"TKod", ""}, {"Nev", "bankkártya Kft."}}});
    if (!V1000())
      section("Rogzitok", "Rogzito",
              {{{"Kod", "1"}, {"TKod", "R1"}, {"Nev", "Nagy Anna"}}, {{"Kod", "2"}, {"TKod", ""}, {"Nev", "Kis Péter"}}});
    if (V2000())
      section("AfaKulcsok", "AfaKulcs",
              {{{"Kod", "1"}, {"Nev", "27%"}, {"Mertek", "27.0"}, {"Leiras", "Általános"}},
               {{"Kod", "2"}, {"Nev", "5%"}, {"Mertek", "5"}, {"Leiras", ""}}});
    std::vector<std::vector<std::pair<std::string, std::string>>> bizs, tets;
    for (int b = 1; b <= s_.documents; ++b) {
      std::vector<std::pair<std::string, std::string>> r{{"BizID", std::to_string(b)}};
      if (V2000()) r.push_back({"BizAzo", "B-" + std::to_string(b)});
      r.insert(r.end(), {{"Naplo", std::to_string(1 + b % 2)},
                         {"BizSzam", "SZ-" + std::to_string(b)},
                         {"Datum", "2017-01-1" + std::to_string(b % 10)},
                         {"Idoszak", "1"}});
      bizs.push_back(r);
      for (int i = 1; i <= s_.itemsPerDocument; ++i) {
        const int tet = (b - 1) * s_.itemsPerDocument + i;
        std::vector<std::pair<std::string, std::string>> t{{"BizID", std::to_string(b)}, {"TetID", std::to_string(tet)}};
        if (V2000()) t.push_back({"TetAzo", "T-" + std::to_string(tet)});
        const std::string debit = V1000() ? "384" : "1", credit = V1000() ? "911" : "3";
        t.insert(t.end(), {{"Szoveg", "Tétel " + std::to_string(tet)},
                           {"Tartozik", debit},
                           {"Kovetel", credit},
                           {"Osszeg", std::to_string(1000 * tet) + ".50"},
                           {"DevOsszeg", ""},
                           {"DevNem", ""},
                           {"AfaAlap", ""},
                           {"AfaKulcs", V2000() ? "1" : "27%"},
                           {"Partner", std::to_string(1 + tet % 2)},
                           {"PuAzo", ""},
                           {"TeljDatum", "2017-01-15"},
                           {"FizHatarido", ""},
                           {"Szt", ""},
                           {"SztTetID", ""},
                           {"Rogzito", V1000() ? "admin" : "1"},
                           {"Rogzitve", "2017-01-15T10:00:00"}});
        tets.push_back(t);
      }
    }
    section("FkBizonylatok", "Biz", bizs);
    section("FkTetelek", "Tet", tets);
  }

  DocOptions s_;
};

}  // namespace varno::test
