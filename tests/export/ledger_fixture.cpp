#include "ledger_fixture.h"

#include "common/codepage.h"
#include "varnoxml/ledger_tables.h"

namespace varno::test {

// Longer than 20 characters, so that a 20-character field visibly cuts it, to
// "PU-0123456789-012345".
const char* const kLongPuazo = "PU-0123456789-0123456789-ABCDE";

void AddRow(MemTable* table, std::initializer_list<std::pair<const char*, Val>> cells) {
  table->Append();
  // The type of the literal picks the setter: 1 is set as an integer, 1.0 as a float, and text is
  // converted from UTF-8 by W. A Null matches no branch, so its field is left untouched.
  for (const auto& [name, value] : cells) {
    const int f = table->FieldByName(name);
    if (std::holds_alternative<int>(value)) table->FieldSetInteger(f, std::get<int>(value));
    else if (std::holds_alternative<double>(value)) table->FieldSetFloat(f, std::get<double>(value));
    else if (std::holds_alternative<const char*>(value)) table->FieldSetString(f, W(std::get<const char*>(value)));
  }
  table->Post();
}

LoadedDocument LoadFixture(const std::string& version) {
  LoadedDocument document;
  document.Path = "fixture.xml";
  document.Header.Family = FamilyOfVersion(version);
  document.Ledger = NewLedgerDataModule(*document.Header.Family);
  LedgerDataModule* d = document.Ledger.get();
  auto& XMLAdatokRec = document.Header.XMLAdatokRec;
  auto& CegAdatokRec = document.Header.CegAdatokRec;
  auto& EllenorzesRec = document.Header.EllenorzesRec;
  const bool v1000 = version == "1.0.0.0";
  const bool v2000 = version == "2.0.0.0";

  AddRow(d->tblFkNaplo, {{"KOD", 1}, {"NEV", "Vegyes napló"}});
  AddRow(d->tblFkNaplo, {{"KOD", 2}, {"NEV", "Bank"}});
  AddRow(d->tblIdoszak, {{"KOD", 1}, {"NEV", "2012. március"}});
  if (v1000) {
    AddRow(d->tblSzamlaszam, {{"KOD", 311}, {"NEV", "Vevők"}, {"IDEGENKOD", 9311}, {"IDEGENNEV", "Customers"}});
    AddRow(d->tblSzamlaszam, {{"KOD", 911}, {"NEV", "Árbevétel"}});
    // Key 0 is a real partner here, which lets a test tell a lookup with key 0 from a lookup that
    // finds nothing.
    AddRow(d->tblPartner, {{"KOD", 0}, {"NEV", "Nulla partner"}});
    AddRow(d->tblPartner, {{"KOD", 5}, {"NEV", "Kovács és Társa Kft."}});
  } else {
    AddRow(d->tblSzamlaszam,
           {{"KOD", 1}, {"TKOD", "311"}, {"NEV", "Vevők"}, {"ITKOD", "C311"}, {"INEV", "Customers"}});
    AddRow(d->tblSzamlaszam, {{"KOD", 2}, {"TKOD", "911"}, {"NEV", "Árbevétel"}});
    AddRow(d->tblPartner, {{"KOD", 0}, {"TKOD", "P0"}, {"NEV", "Nulla partner"}});
    AddRow(d->tblPartner, {{"KOD", 5}, {"TKOD", "P5"}, {"NEV", "Kovács és Társa Kft."}});
    AddRow(d->tblRogzito, {{"KOD", 1}, {"TKOD", "R1"}, {"NEV", "Rögzítő Ödön"}});
  }
  if (v2000) AddRow(d->tblAfaKulcs, {{"KOD", 1}, {"NEV", "27%"}, {"MERTEK", 27}, {"LEIRAS", "általános"}});

  if (v2000) {
    // Document 20 goes in before document 10, so insertion order and BIZID order differ.
    AddRow(d->tblFkBiz, {{"BIZID", 20}, {"BIZAZO", "B-20"}, {"NAPLO", 2}, {"BIZSZAM", "SZ-002"},
                         {"DATUM", kMarch15 + 1}, {"IDOSZAK", 1}});
    AddRow(d->tblFkBiz, {{"BIZID", 10}, {"BIZAZO", "B-10"}, {"NAPLO", 1}, {"BIZSZAM", "SZ-001"},
                         {"DATUM", kMarch15}, {"IDOSZAK", 1}});
  } else {
    AddRow(d->tblFkBiz, {{"BIZID", 20}, {"NAPLO", 2}, {"BIZSZAM", "SZ-002"}, {"DATUM", kMarch15 + 1}, {"IDOSZAK", 1}});
    AddRow(d->tblFkBiz, {{"BIZID", 10}, {"NAPLO", 1}, {"BIZSZAM", "SZ-001"}, {"DATUM", kMarch15}, {"IDOSZAK", 1}});
  }

  const Val debit = v1000 ? Val(311) : Val(1);
  const Val credit = v1000 ? Val(911) : Val(2);
  const Val vat = v2000 ? Val(1) : Val("27%");
  const Val recorder = v1000 ? Val("Ödön") : Val(1);
  MemTable* tet = d->tblFkTet;
  AddRow(tet, {{"BIZID", 20}, {"TETID", 7}, {"SZOVEG", "Hetes tétel"}, {"TARTOZIK", debit}, {"KOVETEL", credit},
               {"OSSZEG", 1234.5}, {"DEVNEM", "HUF"}, {"AFAALAP", 1000.0}, {"AFAKULCS", vat}, {"PARTNER", 5},
               {"PUAZO", kLongPuazo}, {"TELJDATUM", kMarch15}, {"SZT", "N"}, {"ROGZITO", recorder},
               {"ROGZITVE", kMarch15At1430}});
  AddRow(tet, {{"BIZID", 20}, {"TETID", 3}, {"SZOVEG", "Hármas tétel"}, {"TARTOZIK", debit}, {"KOVETEL", credit},
               {"OSSZEG", -250.25}, {"DEVOSSZEG", 10.0}, {"DEVNEM", "EUR"}, {"FIZHATARIDO", kMarch15 + 30},
               {"SZTTETID", 7}, {"ROGZITO", recorder}, {"ROGZITVE", kMarch15}});
  // Debit and credit are swapped here, which puts account 911, the one without foreign code and
  // name, on the debit side.
  AddRow(tet, {{"BIZID", 10}, {"TETID", 1}, {"SZOVEG", "Egyes"}, {"TARTOZIK", credit}, {"KOVETEL", debit},
               {"OSSZEG", 0.1}, {"PARTNER", 5}});
  // No KOVETEL is given, so this item tests a missing credit account as well as a missing
  // document.
  AddRow(tet, {{"BIZID", 99}, {"TETID", 1}, {"SZOVEG", "Árva tétel"}, {"TARTOZIK", debit}, {"OSSZEG", 1.0}});
  if (v2000) {
    // TETAZO of each item.
    const int f = tet->FieldByName("TETAZO");
    // Column 1 is read by position and supplies the number: the item with TETID 7 gets "T-7".
    for (int r = 0; r < tet->RecordCount(); ++r) tet->SetString(r, f, "T-" + std::to_string(tet->GetInteger(r, 1)));
  }

  XMLAdatokRec.Found = true;
  XMLAdatokRec.Verzio = version;
  XMLAdatokRec.Letrehozva = "2017.10.13 08:30:00";
  XMLAdatokRec.ProgramNev = W("Könyvelő program");
  XMLAdatokRec.ProgramVerzio = "3.1";
  CegAdatokRec.Found = true;
  CegAdatokRec.Nev = W("Példa Őrség Kft.");
  CegAdatokRec.Adoszam = "12345678-2-42";
  CegAdatokRec.KezdoDatum = "2012.01.01";
  CegAdatokRec.VegsoDatum = "2012.12.31";
  CegAdatokRec.Penznem = "HUF";
  CegAdatokRec.PenzEgyseg = "1";
  CegAdatokRec.Cim = W("1011 Budapest, Fő utca 1.");
  CegAdatokRec.KapcsolatTarto = W("Kiss Éva");
  CegAdatokRec.Telefonszam = "+36 1 234 5678";
  EllenorzesRec.Found = true;
  EllenorzesRec.Rogzitok = "1";
  EllenorzesRec.Idoszakok = "1";
  EllenorzesRec.AfaKulcsok = "1";
  EllenorzesRec.Partnerek = "2";
  EllenorzesRec.Szamlaszamok = "2";
  EllenorzesRec.Naplok = "2";
  EllenorzesRec.FkBizonylatok = "2";
  EllenorzesRec.FkTetelek = "4";
  return document;
}

}  // namespace varno::test
