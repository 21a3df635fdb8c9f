#include "cli/header_json.h"

#include "varnoxml/header_reader.h"

namespace varno::cli {

void WriteMessages(JsonWriter& json, const std::vector<CollectingTerminalUserInterface::Msg>& messages) {
  json.Key("messages").BeginArray();
  for (const auto& m : messages) {
    json.BeginObject().Member("kind", MessageKindName(m.kind)).MemberCp1250("text", m.text).EndObject();
  }
  json.EndArray();
}

void WriteHeaderRecords(JsonWriter& json) {
  const auto& x = XMLAdatokRec;
  json.Key("XMLAdatok").BeginObject();
  json.Member("Found", x.Found);
  json.MemberCp1250("XMLEncoding", x.XMLEncoding);
  json.MemberCp1250("Verzio", x.Verzio);
  json.MemberCp1250("ProgramNev", x.ProgramNev);
  json.MemberCp1250("ProgramVerzio", x.ProgramVerzio);
  json.MemberCp1250("Letrehozva", x.Letrehozva);
  json.MemberCp1250("FajlokSzama", x.FajlokSzama);
  json.EndObject();

  const auto& c = CegAdatokRec;
  json.Key("Cegadatok").BeginObject();
  json.Member("Found", c.Found);
  const std::pair<const char*, const std::string*> ceg[] = {
      {"Nev", &c.Nev},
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
      {"Telefonszam", &c.Telefonszam},
  };
  for (const auto& [name, value] : ceg) json.MemberCp1250(name, *value);
  json.EndObject();

  const auto& p = ParameterSzamlakRec;
  json.Key("Parameterek").BeginObject();
  json.Member("Found", p.Found);
  const std::pair<const char*, const std::string*> par[] = {
      {"Vevo", &p.Vevo},   {"Szallito", &p.Szallito}, {"Penztar", &p.Penztar}, {"Bank", &p.Bank},
      {"Deviza", &p.Deviza}, {"BeAFA", &p.BeAFA},       {"ViAFA", &p.ViAFA},     {"KoAFA", &p.KoAFA},
  };
  for (const auto& [name, value] : par) json.MemberCp1250(name, *value);
  json.EndObject();

  const auto& e = EllenorzesRec;
  json.Key("Ellenorzes").BeginObject();
  json.Member("Found", e.Found);
  const std::pair<const char*, const std::string*> ell[] = {
      {"Idoszakok", &e.Idoszakok},   {"Szamlaszamok", &e.Szamlaszamok},   {"Partnerek", &e.Partnerek},
      {"Rogzitok", &e.Rogzitok},     {"AfaKulcsok", &e.AfaKulcsok},       {"Naplok", &e.Naplok},
      {"FkBizonylatok", &e.FkBizonylatok}, {"FkTetelek", &e.FkTetelek},
  };
  for (const auto& [name, value] : ell) json.MemberCp1250(name, *value);
  json.EndObject();

  json.Key("Fajlok").BeginObject();
  json.Member("Found", FajlokRec.Found);
  json.Key("Items").BeginArray();
  for (const auto& f : FajlokRec.Items) {
    json.BeginObject();
    json.MemberCp1250("Kod", f.Kod);
    json.MemberCp1250("Nev", f.Nev);
    json.MemberCp1250("Path", f.Path);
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
