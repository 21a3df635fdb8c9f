/*
 * Builds the in-memory tables for one loaded ledger document, with the fields and indexes its
 * schema family calls for, and keeps one row of fixed facts per table. The LedgerDataModule
 * constructor does the whole job: Has decides on the optional tables, NewTable creates and
 * registers each table, and the fields and an active index follow. The lookups by id, by data
 * source name or as a list come afterwards and leave the module unchanged. A table id doubles as a
 * position in kInfos, so the enum and that array must keep the same order.
 */
#include "varnoxml/ledger_tables.h"

#include "common/codepage.h"

namespace varno {

namespace {

constexpr auto I = FieldType::Integer;
constexpr auto S = FieldType::String;
constexpr auto C = FieldType::Currency;
constexpr auto D = FieldType::Date;
constexpr auto DT = FieldType::DateTime;

// The size is the length of a string field; the other types pass 0. The label goes through W, so
// the literals here are written in UTF-8.
void Add(MemTable* t, const char* name, FieldType type, int size, const char* labelUtf8) {
  t->AddField({name, type, size, W(labelUtf8)});
}

// For "KOD" this adds the index "idxKOD" and makes it the active one. Callers run it after their
// Add calls, so the key field already exists.
void KeyIndex(MemTable* t, const char* field) {
  const std::string idx = std::string("idx") + field;
  t->AddIndex(idx, {field});
  t->SetActiveIndex(idx);
}

// Journals and periods have the same two fields in every family, so a change here alters both
// tables.
void DefineNaploOrIdoszak(MemTable* t) {
  Add(t, "KOD", I, 0, "Azonosító");
  Add(t, "NEV", S, 20, "Megnevezés");
  KeyIndex(t, "KOD");
}

void DefineBiz(MemTable* t, SchemaFamily fam) {
  Add(t, "BIZID", I, 0, "Azonosító");
  // Added right after BIZID, so in V2000 the fields from NAPLO on stand one place later than in
  // the other families. Address them by name, not by position.
  if (fam == SchemaFamily::V2000) Add(t, "BIZAZO", S, 20, "Bizonylat azo. (átadó rendszerben)");
  Add(t, "NAPLO", I, 0, "Napló azo.");
  Add(t, "BIZSZAM", S, 50, "Bizonylatszám");
  Add(t, "DATUM", D, 0, "Dátum");
  Add(t, "IDOSZAK", I, 0, "Időszak azo.");
  KeyIndex(t, "BIZID");
}

// The field names are nearly the same in all families, but some types and labels are not, so code
// that reads AFAKULCS or ROGZITO has to know the family.
void DefineTet(MemTable* t, SchemaFamily fam) {
  const bool v1000 = fam == SchemaFamily::V1000;
  Add(t, "BIZID", I, 0, "Bizonylat azo.");
  Add(t, "TETID", I, 0, "Tétel azo.");
  if (fam == SchemaFamily::V2000) Add(t, "TETAZO", S, 20, "Tétel azo. (átadó rendszerben)");
  Add(t, "SZOVEG", S, 50, "Szöveg");
  // In V1000 the KOD of an account is the account number itself. Later families use KOD as an
  // identifier and keep the number in TKOD, which is why the label changes while the type stays
  // integer.
  Add(t, "TARTOZIK", I, 0, v1000 ? "Tartozik számla" : "Tartozik számla azo.");
  Add(t, "KOVETEL", I, 0, v1000 ? "Követel számla" : "Követel számla azo.");
  Add(t, "OSSZEG", C, 0, "Összeg");
  Add(t, "DEVOSSZEG", C, 0, "Deviza összeg");
  Add(t, "DEVNEM", S, 5, "Devizanem");
  Add(t, "AFAALAP", C, 0, "ÁFA alap");
  // V2000 stores an integer here, the type of KOD in tblAfaKulcs. The other families have no such
  // table and keep the rate as text of up to 10 characters.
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
  // V1000 has no tblRogzito, so the recorder is kept as text. Later families store an integer, the
  // type of KOD in that table.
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
  // Left out for V1000, where ROGZITO is text and there is no recorder table to match it with.
  if (!v1000) t->AddIndex("idxROGZITO", {"ROGZITO"});
  t->SetActiveIndex("idxBIZID_TETID");
}

// Family sets are made by OR-ing bits, so a table joins another family by adding that family's bit
// to its entry.
constexpr unsigned k1010Up = FamilyBit(SchemaFamily::V1010) | FamilyBit(SchemaFamily::V2000);
constexpr unsigned k2000 = FamilyBit(SchemaFamily::V2000);

using Id = LedgerTableId;
using E = TEllenorzesRecord;
using F = TFajlRecord;

// Entries are positional: InfoOf uses the id as the index, so the first column must run in enum
// order. The Count slot follows a different order; FkNaplo is entry 0 but its slot csNaplok is 5.
// Section and Section2000 differ only for the journals. The member pointers pick this table's
// field out of whichever record the caller has.
constexpr LedgerTableInfo kInfos[] = {
    {Id::FkNaplo, "tblFkNaplo", "dsFkNaplo", "Naplok", "FkNaplok", "Naplo", "Naplók betöltése", csNaplok,
     &E::Naplok, "Naplok", &F::FkNaplok, "Naplók:",
     "Az XML-ben szereplő Főkönyvi naplók számossága nem egyezik meg a beolvasotakkal.", kAllFamilies},
    {Id::FkBiz, "tblFkBiz", "dsFkBiz", "FkBizonylatok", "FkBizonylatok", "Biz", "Főkönyvi bizonylatok betöltése",
     csFkBizonylatok, &E::FkBizonylatok, "FkBizonylatok", &F::FkBizonylatok, "Bizonylatok:",
     "Az XML-ben szereplő Főkönyvi bizonylatok számossága nem egyezik meg a beolvasotakkal.", kAllFamilies},
    {Id::FkTet, "tblFkTet", "dsFkTet", "FkTetelek", "FkTetelek", "Tet", "Főkönyvi tételek betöltése", csFkTetelek,
     &E::FkTetelek, "FkTetelek", &F::FkTetelek, "Tételek:",
     "Az XML-ben szereplő Főkönyvi tételek számossága nem egyezik meg a beolvasotakkal.", kAllFamilies},
    {Id::Szamlaszam, "tblSzamlaszam", "dsSzamlaszam", "Szamlaszamok", "Szamlaszamok", "Szamlaszam",
     "Számlaszámok betöltése", csSzamlaszamok, &E::Szamlaszamok, "Szamlaszamok", &F::Szamlaszamok, "Számlaszámok:",
     "Az XML-ben szereplő Számlaszámok számossága nem egyezik meg a beolvasotakkal.", kAllFamilies},
    {Id::Partner, "tblPartner", "dsPartnerek", "Partnerek", "Partnerek", "Partner", "Partnerek betöltése",
     csPartnerek, &E::Partnerek, "Partnerek", &F::Partnerek, "Partnerek:",
     "Az XML-ben szereplő Partnerek számossága nem egyezik meg a beolvasotakkal.", kAllFamilies},
    {Id::Idoszak, "tblIdoszak", "dsIdoszak", "Idoszakok", "Idoszakok", "Idoszak", "Időszakok betöltése",
     csIdoszakok, &E::Idoszakok, "Idoszakok", &F::Idoszakok, "Időszakok:",
     "Az XML-ben szereplő Időszakok számossága nem egyezik meg a beolvasotakkal.", kAllFamilies},
    {Id::Rogzito, "tblRogzito", "dsRogzito", "Rogzitok", "Rogzitok", "Rogzito", "Rögzítők betöltése", csRogzitok,
     &E::Rogzitok, "Rogzitok", &F::Rogzitok, "Rögzitők:",
     "Az XML-ben szereplő Rögzítők számossága nem egyezik meg a beolvasotakkal.", k1010Up},
    {Id::AfaKulcs, "tblAfaKulcs", "dsAfaKulcs", "AfaKulcsok", "AfaKulcsok", "AfaKulcs", "ÁFA kulcsok betöltése",
     csAfaKulcsok, &E::AfaKulcsok, "AfaKulcsok", &F::AfaKulcsok, "ÁFA kulcsok:",
     "Az XML-ben szereplő ÁFA kulcsok számossága nem egyezik meg a beolvasotakkal.", k2000},
};

}  // namespace

// The span points to a static array, so it stays valid for the whole run.
std::span<const LedgerTableInfo> LedgerTableInfos() { return kInfos; }

// The id must be one of the eight enumerators. Szamlaszam has the value 3 and so yields the fourth
// entry.
const LedgerTableInfo& InfoOf(LedgerTableId id) { return kInfos[static_cast<size_t>(id)]; }

// The order of the NewTable calls is also the order of DataSources(). The family is stored before
// the body runs, which Has relies on.
LedgerDataModule::LedgerDataModule(SchemaFamily family) : family_(family) {
  const bool v1000 = family == SchemaFamily::V1000;
  tblFkNaplo = NewTable(LedgerTableId::FkNaplo);
  DefineNaploOrIdoszak(tblFkNaplo);
  tblIdoszak = NewTable(LedgerTableId::Idoszak);
  DefineNaploOrIdoszak(tblIdoszak);

  tblSzamlaszam = NewTable(LedgerTableId::Szamlaszam);
  // Field names differ between the branches as well: IDEGENKOD and IDEGENNEV in V1000 become ITKOD
  // and INEV later, and the foreign account number turns from integer into text.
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

  tblPartner = NewTable(LedgerTableId::Partner);
  if (v1000) {
    Add(tblPartner, "KOD", I, 0, "Partnerkód");
  } else {
    // KOD is only an identifier here. For V1010 and V2000 the load driver fills an empty TKOD from
    // KOD after the section has been read; V1000 has no TKOD to fill.
    Add(tblPartner, "KOD", I, 0, "Partner azo.");
    Add(tblPartner, "TKOD", S, 10, "Partnerkód");
  }
  Add(tblPartner, "NEV", S, 255, "Megnevezés");
  KeyIndex(tblPartner, "KOD");

  // When the family lacks the table, the member keeps its null default, and Table and Tables count
  // on that.
  if (Has(LedgerTableId::Rogzito)) {
    tblRogzito = NewTable(LedgerTableId::Rogzito);
    Add(tblRogzito, "KOD", I, 0, "Azonosító");
    Add(tblRogzito, "TKOD", S, 10, "Rögzítőkód");
    Add(tblRogzito, "NEV", S, 50, "Megnevezés");
    KeyIndex(tblRogzito, "KOD");
  }
  if (Has(LedgerTableId::AfaKulcs)) {
    tblAfaKulcs = NewTable(LedgerTableId::AfaKulcs);
    Add(tblAfaKulcs, "KOD", I, 0, "Azonosító");
    Add(tblAfaKulcs, "NEV", S, 10, "Megnevezés");
    Add(tblAfaKulcs, "MERTEK", I, 0, "Mértéke");  // amounts stored rounded half to even
    Add(tblAfaKulcs, "LEIRAS", S, 100, "Leírás");
    KeyIndex(tblAfaKulcs, "KOD");
  }
  // Documents and items are created last, matching the order that Tables() returns.
  tblFkBiz = NewTable(LedgerTableId::FkBiz);
  DefineBiz(tblFkBiz, family);
  tblFkTet = NewTable(LedgerTableId::FkTet);
  DefineTet(tblFkTet, family);
}

// For V1000 and Rogzito the entry holds only the V1010 and V2000 bits, so the AND gives 0 and the
// answer is false.
bool LedgerDataModule::Has(LedgerTableId id) const { return (InfoOf(id).Families & FamilyBit(family_)) != 0; }

// The module owns the table and hands out plain pointers. They survive growth of owned_, because
// only the unique_ptrs move and not the tables themselves.
MemTable* LedgerDataModule::NewTable(LedgerTableId id) {
  const LedgerTableInfo& info = InfoOf(id);
  owned_.push_back(std::make_unique<MemTable>(info.TableName));
  sources_.push_back({info.DataSourceName, owned_.back().get()});
  return owned_.back().get();
}

// The name must match exactly. The partner source is "dsPartnerek" although its table is
// tblPartner, and "dsRogzito" gives null in a V1000 module.
MemTable* LedgerDataModule::DataSourceTable(const std::string& dataSourceName) const {
  for (const auto& s : sources_)
    if (s.name == dataSourceName) return s.table;
  return nullptr;
}

// Gives six tables for V1000, seven for V1010 and eight for V2000. The order is that of the
// members, not of LedgerTableId.
std::vector<MemTable*> LedgerDataModule::Tables() const {
  std::vector<MemTable*> out;
  for (MemTable* t : {tblFkNaplo, tblIdoszak, tblSzamlaszam, tblPartner, tblRogzito, tblAfaKulcs, tblFkBiz, tblFkTet})
    if (t) out.push_back(t);
  return out;
}

// A new LedgerTableId needs a case here, or its table would come back as null.
MemTable* LedgerDataModule::Table(LedgerTableId id) const {
  switch (id) {
    case LedgerTableId::FkNaplo: return tblFkNaplo;
    case LedgerTableId::FkBiz: return tblFkBiz;
    case LedgerTableId::FkTet: return tblFkTet;
    case LedgerTableId::Szamlaszam: return tblSzamlaszam;
    case LedgerTableId::Partner: return tblPartner;
    case LedgerTableId::Idoszak: return tblIdoszak;
    case LedgerTableId::Rogzito: return tblRogzito;
    case LedgerTableId::AfaKulcs: return tblAfaKulcs;
  }
  return nullptr;
}

// The subclasses add nothing but the family; all tables are built in the base constructor.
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

// Compares the whole text, so "2.0.0" or a version with a space around it has no family.
std::optional<SchemaFamily> FamilyOfVersion(std::string_view v) {
  if (v == "1.0.0.0") return SchemaFamily::V1000;
  if (v == "1.0.1.0" || v == "1.0.1.1") return SchemaFamily::V1010;
  if (v == "2.0.0.0") return SchemaFamily::V2000;
  return std::nullopt;
}

}  // namespace varno
