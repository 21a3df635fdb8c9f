#include "varnoxml/ledger_tables.h"

#include "common/codepage.h"

namespace varno {

namespace {

constexpr auto I = FieldType::Integer;
constexpr auto S = FieldType::String;
constexpr auto C = FieldType::Currency;
constexpr auto D = FieldType::Date;
constexpr auto DT = FieldType::DateTime;

void Add(MemTable* t, const char* name, FieldType type, int size, const char* labelUtf8) {
  t->AddField({name, type, size, W(labelUtf8)});
}

void KeyIndex(MemTable* t, const char* field) {
  const std::string idx = std::string("idx") + field;
  t->AddIndex(idx, {field});
  t->SetActiveIndex(idx);
}

void DefineNaploOrIdoszak(MemTable* t) {
  Add(t, "KOD", I, 0, "Azonosító");
  Add(t, "NEV", S, 20, "Megnevezés");
  KeyIndex(t, "KOD");
}

void DefineBiz(MemTable* t, SchemaFamily fam) {
  Add(t, "BIZID", I, 0, "Azonosító");
  if (fam == SchemaFamily::V2000) Add(t, "BIZAZO", S, 20, "Bizonylat azo. (átadó rendszerben)");
  Add(t, "NAPLO", I, 0, "Napló azo.");
  Add(t, "BIZSZAM", S, 50, "Bizonylatszám");
  Add(t, "DATUM", D, 0, "Dátum");
  Add(t, "IDOSZAK", I, 0, "Időszak azo.");
  KeyIndex(t, "BIZID");
}

void DefineTet(MemTable* t, SchemaFamily fam) {
  const bool v1000 = fam == SchemaFamily::V1000;
  Add(t, "BIZID", I, 0, "Bizonylat azo.");
  Add(t, "TETID", I, 0, "Tétel azo.");
  if (fam == SchemaFamily::V2000) Add(t, "TETAZO", S, 20, "Tétel azo. (átadó rendszerben)");
  Add(t, "SZOVEG", S, 50, "Szöveg");
  Add(t, "TARTOZIK", I, 0, v1000 ? "Tartozik számla" : "Tartozik számla azo.");
  Add(t, "KOVETEL", I, 0, v1000 ? "Követel számla" : "Követel számla azo.");
  Add(t, "OSSZEG", C, 0, "Összeg");
  Add(t, "DEVOSSZEG", C, 0, "Deviza összeg");
  Add(t, "DEVNEM", S, 5, "Devizanem");
  Add(t, "AFAALAP", C, 0, "ÁFA alap");
  if (fam == SchemaFamily::V2000)
    Add(t, "AFAKULCS", I, 0, "ÁFA kulcs azo.");
  else
    Add(t, "AFAKULCS", S, 10, "ÁFA kulcs");
  Add(t, "PARTNER", I, 0, v1000 ? "Partnerkód" : "Partner azo.");
  Add(t, "PUAZO", S, 50, "Pénzügyi azonosító");
  Add(t, "TELJDATUM", D, 0, "Telj. dátum");
  Add(t, "FIZHATARIDO", D, 0, "Fiz. határidő");
  Add(t, "SZT", S, 1, "Sztornózott tétel");
  Add(t, "SZTTETID", I, 0, "Sztornózott tétel azo.");
  if (v1000)
    Add(t, "ROGZITO", S, 20, "Rögzítő");
  else
    Add(t, "ROGZITO", I, 0, "Rögzítő");
  Add(t, "ROGZITVE", DT, 0, "Rögzítve");
  t->AddIndex("idxBIZID_TETID", {"BIZID", "TETID"});
  t->AddIndex("idxBIZID", {"BIZID"});
  t->AddIndex("idxTETID", {"TETID"});
  t->AddIndex("idxTARTOZIK", {"TARTOZIK"});
  t->AddIndex("idxKOVETEL", {"KOVETEL"});
  t->AddIndex("idxPARTNER", {"PARTNER"});
  if (!v1000) t->AddIndex("idxROGZITO", {"ROGZITO"});
  t->SetActiveIndex("idxBIZID_TETID");
}

}  // namespace

LedgerDataModule::LedgerDataModule(SchemaFamily family) : family_(family) {
  const bool v1000 = family == SchemaFamily::V1000;
  tblFkNaplo = NewTable("tblFkNaplo", "dsFkNaplo");
  DefineNaploOrIdoszak(tblFkNaplo);
  tblIdoszak = NewTable("tblIdoszak", "dsIdoszak");
  DefineNaploOrIdoszak(tblIdoszak);

  tblSzamlaszam = NewTable("tblSzamlaszam", "dsSzamlaszam");
  if (v1000) {
    Add(tblSzamlaszam, "KOD", I, 0, "Számlaszám");
    Add(tblSzamlaszam, "NEV", S, 40, "Megnevezés");
    Add(tblSzamlaszam, "IDEGENKOD", I, 0, "Idegen számlaszám");
    Add(tblSzamlaszam, "IDEGENNEV", S, 40, "Idegen megnevezés");
  } else {
    Add(tblSzamlaszam, "KOD", I, 0, "Számlaszám azo.");
    Add(tblSzamlaszam, "TKOD", S, 10, "Számlaszám");
    Add(tblSzamlaszam, "NEV", S, 50, "Megnevezés");
    Add(tblSzamlaszam, "ITKOD", S, 10, "Idegen számlaszám");
    Add(tblSzamlaszam, "INEV", S, 50, "Idegen megnevezés");
  }
  KeyIndex(tblSzamlaszam, "KOD");

  tblPartner = NewTable("tblPartner", "dsPartnerek");
  if (v1000) {
    Add(tblPartner, "KOD", I, 0, "Partnerkód");
  } else {
    Add(tblPartner, "KOD", I, 0, "Partner azo.");
    Add(tblPartner, "TKOD", S, 10, "Partnerkód");
  }
  Add(tblPartner, "NEV", S, 255, "Megnevezés");
  KeyIndex(tblPartner, "KOD");

  if (!v1000) {
    tblRogzito = NewTable("tblRogzito", "dsRogzito");
    Add(tblRogzito, "KOD", I, 0, "Azonosító");
    Add(tblRogzito, "TKOD", S, 10, "Rögzítőkód");
    Add(tblRogzito, "NEV", S, 50, "Megnevezés");
    KeyIndex(tblRogzito, "KOD");
  }
  if (family == SchemaFamily::V2000) {
    tblAfaKulcs = NewTable("tblAfaKulcs", "dsAfaKulcs");
    Add(tblAfaKulcs, "KOD", I, 0, "Azonosító");
    Add(tblAfaKulcs, "NEV", S, 10, "Megnevezés");
    Add(tblAfaKulcs, "MERTEK", I, 0, "Mértéke");  // amounts stored rounded half to even
    Add(tblAfaKulcs, "LEIRAS", S, 100, "Leírás");
    KeyIndex(tblAfaKulcs, "KOD");
  }
  tblFkBiz = NewTable("tblFkBiz", "dsFkBiz");
  DefineBiz(tblFkBiz, family);
  tblFkTet = NewTable("tblFkTet", "dsFkTet");
  DefineTet(tblFkTet, family);
}

MemTable* LedgerDataModule::NewTable(const std::string& tableName, const std::string& dataSourceName) {
  owned_.push_back(std::make_unique<MemTable>(tableName));
  sources_.push_back({dataSourceName, owned_.back().get()});
  return owned_.back().get();
}

MemTable* LedgerDataModule::DataSourceTable(const std::string& dataSourceName) const {
  for (const auto& s : sources_)
    if (s.name == dataSourceName) return s.table;
  return nullptr;
}

std::vector<MemTable*> LedgerDataModule::Tables() const {
  std::vector<MemTable*> out;
  for (MemTable* t : {tblFkNaplo, tblIdoszak, tblSzamlaszam, tblPartner, tblRogzito, tblAfaKulcs, tblFkBiz, tblFkTet})
    if (t) out.push_back(t);
  return out;
}

MemTable* LedgerDataModule::TableByName(const std::string& tableName) const {
  for (MemTable* t : Tables())
    if (t->Name() == tableName) return t;
  return nullptr;
}

TXML_DM_1000::TXML_DM_1000() : LedgerDataModule(SchemaFamily::V1000) {}
TXML_DM_1010::TXML_DM_1010() : LedgerDataModule(SchemaFamily::V1010) {}
TXML_DM_2000::TXML_DM_2000() : LedgerDataModule(SchemaFamily::V2000) {}

std::unique_ptr<LedgerDataModule> NewLedgerDataModule(SchemaFamily family) {
  switch (family) {
    case SchemaFamily::V1000: return std::make_unique<TXML_DM_1000>();
    case SchemaFamily::V1010: return std::make_unique<TXML_DM_1010>();
    case SchemaFamily::V2000: return std::make_unique<TXML_DM_2000>();
  }
  return nullptr;
}

std::optional<SchemaFamily> FamilyOfVersion(std::string_view v) {
  if (v == "1.0.0.0") return SchemaFamily::V1000;
  if (v == "1.0.1.0" || v == "1.0.1.1") return SchemaFamily::V1010;
  if (v == "2.0.0.0") return SchemaFamily::V2000;
  return std::nullopt;
}

}  // namespace varno
