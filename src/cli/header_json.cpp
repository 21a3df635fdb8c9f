#include "cli/header_json.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace varno::cli {

namespace {

using Fields = std::initializer_list<std::pair<const char*, const std::string*>>;

// A header record as the member `name`: "Found", then its texts in the order given.
void AddRecord(Json& object, const char* name, bool found, Fields fields) {
  Json record = Json::object();
  record["Found"] = found;
  for (const auto& [key, value] : fields) record[key] = Cp1250Text(*value);
  object[name] = std::move(record);
}

}  // namespace

void AddMessages(Json& object, const std::vector<CollectingTerminalUserInterface::Msg>& messages) {
  Json list = Json::array();
  for (const auto& m : messages) list.push_back({{"kind", MessageKindName(m.kind)}, {"text", Cp1250Text(m.text)}});
  object["messages"] = std::move(list);
}

void AddHeaderRecords(Json& object, const DocumentHeader& header) {
  const auto& x = header.XMLAdatokRec;
  AddRecord(object, "XMLAdatok", x.Found,
              {{"XMLEncoding", &x.XMLEncoding},
               {"Verzio", &x.Verzio},
               {"ProgramNev", &x.ProgramNev},
               {"ProgramVerzio", &x.ProgramVerzio},
               {"Letrehozva", &x.Letrehozva},
               {"FajlokSzama", &x.FajlokSzama}});

  const auto& c = header.CegAdatokRec;
  AddRecord(object, "Cegadatok", c.Found,
              {{"Nev", &c.Nev},
               {"Adoszam", &c.Adoszam},
               {"KezdoDatum", &c.KezdoDatum},
               {"VegsoDatum", &c.VegsoDatum},
               {"Penznem", &c.Penznem},
               {"PenzEgyseg", &c.PenzEgyseg},
               {"Cim", &c.Cim},
               {"Orszag", &c.Orszag},
               {"Telepules", &c.Telepules},
               {"Irszam", &c.Irszam},
               {"KozterNev", &c.KozterNev},
               {"KozterJell", &c.KozterJell},
               {"Hazszam", &c.Hazszam},
               {"Epulet", &c.Epulet},
               {"Lepcsohaz", &c.Lepcsohaz},
               {"Emelet", &c.Emelet},
               {"Ajto", &c.Ajto},
               {"KapcsolatTarto", &c.KapcsolatTarto},
               {"Telefonszam", &c.Telefonszam}});

  const auto& p = header.ParameterSzamlakRec;
  AddRecord(object, "Parameterek", p.Found,
              {{"Vevo", &p.Vevo},
               {"Szallito", &p.Szallito},
               {"Penztar", &p.Penztar},
               {"Bank", &p.Bank},
               {"Deviza", &p.Deviza},
               {"BeAFA", &p.BeAFA},
               {"ViAFA", &p.ViAFA},
               {"KoAFA", &p.KoAFA}});

  const auto& e = header.EllenorzesRec;
  AddRecord(object, "Ellenorzes", e.Found,
              {{"Idoszakok", &e.Idoszakok},
               {"Szamlaszamok", &e.Szamlaszamok},
               {"Partnerek", &e.Partnerek},
               {"Rogzitok", &e.Rogzitok},
               {"AfaKulcsok", &e.AfaKulcsok},
               {"Naplok", &e.Naplok},
               {"FkBizonylatok", &e.FkBizonylatok},
               {"FkTetelek", &e.FkTetelek}});

  Json items = Json::array();
  for (const auto& f : header.FajlokRec.Items) {
    Json item = Json::object();
    item["Kod"] = Cp1250Text(f.Kod);
    item["Nev"] = Cp1250Text(f.Nev);
    item["Path"] = Text(f.Path);  // the file system's bytes, UTF-8 on our systems
    item["Idoszakok"] = f.Idoszakok;
    item["Szamlaszamok"] = f.Szamlaszamok;
    item["Partnerek"] = f.Partnerek;
    item["Rogzitok"] = f.Rogzitok;
    item["AfaKulcsok"] = f.AfaKulcsok;
    item["FkNaplok"] = f.FkNaplok;
    item["FkBizonylatok"] = f.FkBizonylatok;
    item["FkTetelek"] = f.FkTetelek;
    items.push_back(std::move(item));
  }
  Json files = Json::object();
  files["Found"] = header.FajlokRec.Found;
  files["Items"] = std::move(items);
  object["Fajlok"] = std::move(files);
}

}  // namespace varno::cli
