#include "cli/header_json.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace varno::cli {

namespace {

using Fields = std::initializer_list<std::pair<const char*, const std::string*>>;

// A header record as the member `name`: "Found", then its texts in the order given.
void WriteRecord(JsonWriter& json, const char* name, bool found, Fields fields) {
  json.Key(name).BeginObject();
  json.Member("Found", found);
  for (const auto& [key, value] : fields) json.MemberCp1250(key, *value);
  json.EndObject();
}

}  // namespace

void WriteMessages(JsonWriter& json, const std::vector<CollectingTerminalUserInterface::Msg>& messages) {
  json.Key("messages").BeginArray();
  for (const auto& m : messages) {
    json.BeginObject().Member("kind", MessageKindName(m.kind)).MemberCp1250("text", m.text).EndObject();
  }
  json.EndArray();
}

void WriteHeaderRecords(JsonWriter& json, const DocumentHeader& header) {
  const auto& x = header.XMLAdatokRec;
  WriteRecord(json, "XMLAdatok", x.Found,
              {{"XMLEncoding", &x.XMLEncoding},
               {"Verzio", &x.Verzio},
               {"ProgramNev", &x.ProgramNev},
               {"ProgramVerzio", &x.ProgramVerzio},
               {"Letrehozva", &x.Letrehozva},
               {"FajlokSzama", &x.FajlokSzama}});

  const auto& c = header.CegAdatokRec;
  WriteRecord(json, "Cegadatok", c.Found,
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
  WriteRecord(json, "Parameterek", p.Found,
              {{"Vevo", &p.Vevo},
               {"Szallito", &p.Szallito},
               {"Penztar", &p.Penztar},
               {"Bank", &p.Bank},
               {"Deviza", &p.Deviza},
               {"BeAFA", &p.BeAFA},
               {"ViAFA", &p.ViAFA},
               {"KoAFA", &p.KoAFA}});

  const auto& e = header.EllenorzesRec;
  WriteRecord(json, "Ellenorzes", e.Found,
              {{"Idoszakok", &e.Idoszakok},
               {"Szamlaszamok", &e.Szamlaszamok},
               {"Partnerek", &e.Partnerek},
               {"Rogzitok", &e.Rogzitok},
               {"AfaKulcsok", &e.AfaKulcsok},
               {"Naplok", &e.Naplok},
               {"FkBizonylatok", &e.FkBizonylatok},
               {"FkTetelek", &e.FkTetelek}});

  json.Key("Fajlok").BeginObject();
  json.Member("Found", header.FajlokRec.Found);
  json.Key("Items").BeginArray();
  for (const auto& f : header.FajlokRec.Items) {
    json.BeginObject();
    json.MemberCp1250("Kod", f.Kod);
    json.MemberCp1250("Nev", f.Nev);
    json.Member("Path", f.Path);  // the file system's bytes, UTF-8 on our systems
    json.Member("Idoszakok", f.Idoszakok);
    json.Member("Szamlaszamok", f.Szamlaszamok);
    json.Member("Partnerek", f.Partnerek);
    json.Member("Rogzitok", f.Rogzitok);
    json.Member("AfaKulcsok", f.AfaKulcsok);
    json.Member("FkNaplok", f.FkNaplok);
    json.Member("FkBizonylatok", f.FkBizonylatok);
    json.Member("FkTetelek", f.FkTetelek);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

}  // namespace varno::cli
