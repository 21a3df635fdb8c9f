/*
 * Describes the ledger tables of the three schema families and builds them empty, with columns and
 * indexes but no rows. The constant rows of kInfos stand in LedgerTableId order and carry each
 * table's names, places and family set. The sorted document orders are derived from them at
 * compile time, and the data module asks them whether an optional table exists. A version text
 * becomes a family through FamilyOfVersion, and NewLedgerDataModule turns that family into a
 * module whose base constructor creates the tables. NewTable records each table under its id, so
 * lookups by id, by data source name or as a list reach the same objects.
 */
#include "varnoxml/ledger_tables.h"

#include <algorithm>

#include "common/codepage.h"

namespace varno {

namespace {

constexpr auto I = FieldType::Integer;
constexpr auto S = FieldType::String;
constexpr auto C = FieldType::Currency;
constexpr auto D = FieldType::Date;
constexpr auto DT = FieldType::DateTime;

// The size is non-zero only for S columns; every other type is added with 0.
void Add(MemTable* t, const char* name, FieldType type, int size, const char* labelUtf8) {
  t->AddField({name, type, size, W(labelUtf8)});
}

// The index is named after its field, so "KOD" gives "idxKOD". It is added before it is made
// active, because activation refers to it by that name.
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
  // Only V2000 carries the sending system's own identifier. It goes in second place, so NAPLO is
  // the second column added for 1.0.x and the third for V2000.
  if (fam == SchemaFamily::V2000) Add(t, "BIZAZO", S, 20, "Bizonylat azo. (átadó rendszerben)");
  Add(t, "NAPLO", I, 0, "Napló azo.");
  Add(t, "BIZSZAM", S, 50, "Bizonylatszám");
  Add(t, "DATUM", D, 0, "Dátum");
  Add(t, "IDOSZAK", I, 0, "Időszak azo.");
  KeyIndex(t, "BIZID");
}

void DefineTet(MemTable* t, SchemaFamily fam) {
  // V1000 differs from both later families in labels, in the type of ROGZITO and in the indexes,
  // so it has its own flag; the columns special to V2000 are tested separately.
  const bool v1000 = fam == SchemaFamily::V1000;
  Add(t, "BIZID", I, 0, "Bizonylat azo.");
  Add(t, "TETID", I, 0, "Tétel azo.");
  if (fam == SchemaFamily::V2000) Add(t, "TETAZO", S, 20, "Tétel azo. (átadó rendszerben)");
  Add(t, "SZOVEG", S, 50, "Szöveg");
  // The column type is the same in all families but the meaning shifts: in V1000 the integer is
  // the account number itself, later it is an identifier, and the number is the text in TKOD of
  // tblSzamlaszam. PARTNER below follows the same pattern.
  Add(t, "TARTOZIK", I, 0, v1000 ? "Tartozik számla" : "Tartozik számla azo.");
  Add(t, "KOVETEL", I, 0, v1000 ? "Követel számla" : "Követel számla azo.");
  Add(t, "OSSZEG", C, 0, "Összeg");
  Add(t, "DEVOSSZEG", C, 0, "Deviza összeg");
  Add(t, "DEVNEM", S, 5, "Devizanem");
  Add(t, "AFAALAP", C, 0, "ÁFA alap");
  // The column name stays AFAKULCS while its type changes: an integer identifier in V2000, the one
  // family with a VAT rate table, and a text of size 10 before. Code that reads it must know the
  // family.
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
  // V1000 has no recorder table, so the item holds the recorder as text; later families hold an
  // integer. This is also why idxROGZITO is created only for the later ones.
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
  // Items start out ordered by document and then by item within it; the single-field indexes exist
  // but are not active.
  t->SetActiveIndex("idxBIZID_TETID");
}

// Family sets are bit masks, joined with | and tested with &. A table's set here decides both its
// place in the document orders and whether HasTable reports it.
constexpr unsigned k1010Up = FamilyBit(SchemaFamily::V1010) | FamilyBit(SchemaFamily::V2000);
constexpr unsigned k2000 = FamilyBit(SchemaFamily::V2000);

using Id = LedgerTableId;
using E = TEllenorzesRecord;
using F = TFajlRecord;

// clang-format off
constexpr LedgerTableInfo kInfos[] = {
    {Id::FkNaplo, "tblFkNaplo", "dsFkNaplo", kAllFamilies,
     "Naplok", "FkNaplok", "Naplo", 1, 6, &E::Naplok, &F::FkNaplok,
     "Naplók betöltése", "N&aplók:", "Naplók", "Naplók:",
     "Az XML-ben szereplő Főkönyvi naplók számossága nem egyezik meg a beolvasotakkal.", 25,
     "btnReszletekFkNaplo", "lNaplokFk"},
    {Id::FkBiz, "tblFkBiz", "dsFkBiz", kAllFamilies,
     "FkBizonylatok", "FkBizonylatok", "Biz", 7, 7, &E::FkBizonylatok, &F::FkBizonylatok,
     "Főkönyvi bizonylatok betöltése", "Bi&zonylatok:", "Bizonylatok", "Főkönyvi bizonylatok:",
     "Az XML-ben szereplő Főkönyvi bizonylatok számossága nem egyezik meg a beolvasotakkal.", 26,
     "btnReszletekFkBiz", "lBizonylatokFk"},
    {Id::FkTet, "tblFkTet", "dsFkTet", kAllFamilies,
     "FkTetelek", "FkTetelek", "Tet", 8, 8, &E::FkTetelek, &F::FkTetelek,
     "Főkönyvi tételek betöltése", "Téte&lek:", "Tételek", "Főkönyvi tételek:",
     "Az XML-ben szereplő Főkönyvi tételek számossága nem egyezik meg a beolvasotakkal.", 27,
     "btnReszletekFkTet", "lTetelekFk"},
    {Id::Szamlaszam, "tblSzamlaszam", "dsSzamlaszam", kAllFamilies,
     "Szamlaszamok", "Szamlaszamok", "Szamlaszam", 3, 2, &E::Szamlaszamok, &F::Szamlaszamok,
     "Számlaszámok betöltése", "Szá&mlaszámok:", "Számlaszámok", "Számlaszámok:",
     "Az XML-ben szereplő Számlaszámok számossága nem egyezik meg a beolvasotakkal.", 24,
     "btnReszletekSz", "lSzamlaszamok"},
    {Id::Partner, "tblPartner", "dsPartnerek", kAllFamilies,
     "Partnerek", "Partnerek", "Partner", 4, 3, &E::Partnerek, &F::Partnerek,
     "Partnerek betöltése", "&Partnerek:", "Partnerek", "Partnerek:",
     "Az XML-ben szereplő Partnerek számossága nem egyezik meg a beolvasotakkal.", 23,
     "btnReszletekPa", "lPartnerek"},
    {Id::Idoszak, "tblIdoszak", "dsIdoszak", kAllFamilies,
     "Idoszakok", "Idoszakok", "Idoszak", 2, 1, &E::Idoszakok, &F::Idoszakok,
     "Időszakok betöltése", "&Időszakok:", "Időszakok", "Időszakok:",
     "Az XML-ben szereplő Időszakok számossága nem egyezik meg a beolvasotakkal.", 21,
     "btnReszletekId", "lIdoszakok"},
    {Id::Rogzito, "tblRogzito", "dsRogzito", k1010Up,
     "Rogzitok", "Rogzitok", "Rogzito", 5, 4, &E::Rogzitok, &F::Rogzitok,
     "Rögzítők betöltése", "&Rögzitők:", "Rögzítők", "Rögzítők:",
     "Az XML-ben szereplő Rögzítők számossága nem egyezik meg a beolvasotakkal.", 20,
     "btnReszletekRo", "lRogzitok"},
    {Id::AfaKulcs, "tblAfaKulcs", "dsAfaKulcs", k2000,
     "AfaKulcsok", "AfaKulcsok", "AfaKulcs", 6, 5, &E::AfaKulcsok, &F::AfaKulcsok,
     "ÁFA kulcsok betöltése", "ÁFA k&ulcsok:", "ÁFA kulcsok", "ÁFA kulcsok:",
     "Az XML-ben szereplő ÁFA kulcsok számossága nem egyezik meg a beolvasotakkal.", 22,
     "btnReszletekAk", "lAfak"},
};
// clang-format on
static_assert(std::size(kInfos) == kLedgerTableCount);

// The rows of `families` sorted by one of their places, built when compiled.
constexpr size_t CountOf(unsigned families) {
  size_t n = 0;
  for (const LedgerTableInfo& t : kInfos) n += (t.Families & families) != 0 ? 1 : 0;
  return n;
}

// Families is a template parameter because the array size must be a constant. CountOf must use the
// same test as the loop below: a larger count would leave null pointers for the comparison to
// dereference, a smaller one would overrun the array.
template <int LedgerTableInfo::*Order, unsigned Families>
constexpr auto Sorted() {
  std::array<const LedgerTableInfo*, CountOf(Families)> out{};
  size_t n = 0;
  for (const LedgerTableInfo& t : kInfos)
    if ((t.Families & Families) != 0) out[n++] = &t;
  // std::sort does not keep the order of equal elements, so places must be unique within a family.
  // Gaps do no harm: V1000 has places 1, 2, 3, 4, 7 and 8, since Rogzito (5) and AfaKulcs (6) are
  // left out.
  std::sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->*Order < b->*Order; });
  return out;
}

constexpr auto kOrder1000 = Sorted<&LedgerTableInfo::Order1x, FamilyBit(SchemaFamily::V1000)>();
constexpr auto kOrder1010 = Sorted<&LedgerTableInfo::Order1x, FamilyBit(SchemaFamily::V1010)>();
// V2000 puts the journals after the master data: Idoszak, Szamlaszam, Partner, Rogzito, AfaKulcs,
// FkNaplo, FkBiz, FkTet. In 1.0.x FkNaplo comes first.
constexpr auto kOrder2000 = Sorted<&LedgerTableInfo::Order2000, FamilyBit(SchemaFamily::V2000)>();
constexpr auto kControlOrder1x = Sorted<&LedgerTableInfo::Order1x, kAllFamilies>();

}  // namespace

std::span<const LedgerTableInfo> LedgerTableInfos() { return kInfos; }

// Indexes by enum value, so the rows of kInfos must keep the order of LedgerTableId. The
// static_assert checks only their number; two swapped rows would still compile and give wrong
// facts for both ids.
const LedgerTableInfo& InfoOf(LedgerTableId id) { return kInfos[static_cast<size_t>(id)]; }

bool HasTable(const LedgerTableInfo& info, std::optional<SchemaFamily> family) {
  // Without a family the set must equal kAllFamilies exactly, which leaves out Rogzito and
  // AfaKulcs and keeps the other six.
  return family ? (info.Families & FamilyBit(*family)) != 0 : info.Families == kAllFamilies;
}

std::span<const LedgerTableInfo* const> TablesInDocumentOrder(SchemaFamily family) {
  switch (family) {
    case SchemaFamily::V1000: return kOrder1000;
    case SchemaFamily::V1010: return kOrder1010;
    case SchemaFamily::V2000: return kOrder2000;
  }
  // Reached only for a value that is none of the enumerators above; the caller then gets an empty
  // span.
  return {};
}

std::span<const LedgerTableInfo* const> ControlNumbersIn1xOrder() { return kControlOrder1x; }

std::string PlainCaption(const LedgerTableInfo& info) {
  std::string caption = info.CaptionUtf8;
  // Works on a copy, so the shared caption keeps its accelerator: "Bi&zonylatok:" gives
  // "Bizonylatok:". Removing single bytes cannot damage UTF-8, where '&' never occurs inside a
  // multi-byte character.
  caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
  return caption;
}

LedgerDataModule::LedgerDataModule(SchemaFamily family) : family_(family) {
  const bool v1000 = family == SchemaFamily::V1000;
  tblFkNaplo = NewTable(LedgerTableId::FkNaplo);
  DefineNaploOrIdoszak(tblFkNaplo);
  tblIdoszak = NewTable(LedgerTableId::Idoszak);
  DefineNaploOrIdoszak(tblIdoszak);

  tblSzamlaszam = NewTable(LedgerTableId::Szamlaszam);
  if (v1000) {
    // KOD is the key in every family, but only in V1000 is it the account number itself. Later
    // families add the number as text in TKOD. The partner table makes the same split.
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
    Add(tblPartner, "KOD", I, 0, "Partner azo.");
    Add(tblPartner, "TKOD", S, 10, "Partnerkód");
  }
  Add(tblPartner, "NEV", S, 255, "Megnevezés");
  KeyIndex(tblPartner, "KOD");

  // When the family lacks the table, both the public member and the slot in tables_ stay null, so
  // users must test before dereferencing.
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
  tblFkBiz = NewTable(LedgerTableId::FkBiz);
  DefineBiz(tblFkBiz, family);
  tblFkTet = NewTable(LedgerTableId::FkTet);
  DefineTet(tblFkTet, family);
}

bool LedgerDataModule::Has(LedgerTableId id) const { return HasTable(InfoOf(id), family_); }

MemTable* LedgerDataModule::NewTable(LedgerTableId id) {
  // The vector may reallocate as it grows, but the MemTable objects stay where they are, so the
  // raw pointers in tables_ and in the public members remain valid as long as the module lives.
  owned_.push_back(std::make_unique<MemTable>(InfoOf(id).TableName));
  tables_[static_cast<size_t>(id)] = owned_.back().get();
  return owned_.back().get();
}

MemTable* LedgerDataModule::DataSourceTable(const std::string& dataSourceName) const {
  for (const LedgerTableInfo& t : kInfos)
    if (dataSourceName == t.DataSourceName) return Table(t.Id);
  return nullptr;
}

std::vector<MemTable*> LedgerDataModule::Tables() const {
  std::vector<MemTable*> out;
  // Empty slots are skipped, giving 6 tables for V1000, 7 for V1010 and 8 for V2000. The order is
  // that of the ids, not the order in which the constructor creates the tables.
  for (MemTable* t : tables_)
    if (t) out.push_back(t);
  return out;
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
