/*
 * Builds the flat table of ledger items by joining the item table with its lookup tables, and
 * writes a document's flat table to a file. JoinLedgerItems creates an empty table for the schema
 * family, ShowItems gives it the item rows, and one Lookup per entry of JoinLookups then fills in
 * names and codes row by row. The entries run in list order, because the first one supplies keys
 * that later ones read. Where the types allow, a flat field shows the source table's field through
 * a row map, and other fields are copied. ExportLedgerItems works on the table already held in the
 * document and does not run the join itself.
 */
#include "export/mem_to_xls.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "common/codepage.h"
#include "common/errors.h"
#include "export/export_workbook.h"
#include "export/export_formats.h"
#include "varnoxml/load_step.h"

namespace varno {
namespace {

constexpr auto I = FieldType::Integer;
constexpr auto S = FieldType::String;
constexpr auto C = FieldType::Currency;
constexpr auto D = FieldType::Date;
constexpr auto DT = FieldType::DateTime;

// One column of a flat table. The name is also the link to the data: ShowItems matches it against
// the item table's fields, and JoinLookups names it as a key or a target, so a renamed column must
// be changed there too. The size is given for texts and is 0 for the other types.
struct FlatField {
  const char* name;
  FieldType type;
  int size;
  const char* label;  // UTF-8
  bool visible;
};

// Grid display widths set on these fields; the others keep the default.
int DisplayWidth(const std::string& field, bool v1000) {
  if (field == "GEDATUM" || field == "TELJDATUM" || field == "FIZHATARIDO" || field == "PARTNER_AZO") return 12;
  if (field == "OSSZEG" || field == "DEVOSSZEG" || field == "AFAALAP") return 15;
  // The partner number is a visible column only in the V1000 table, so it gets a width only there.
  // The other families hide PARTNER and show PARTNER_AZO instead.
  if (field == "PARTNER") return v1000 ? 12 : 0;
  if (field == "PARTNER_NEV") return 50;
  if (field == "ROGZITVE") return 25;
  return 0;
}

// Shared by the three families, so each table gets the same two indexes, and BIZID and TETID must
// be among its fields. The BIZID index is made active at the end, after it has been added.
std::unique_ptr<MemTable> NewFlatTable(const char* name, std::initializer_list<FlatField> fields, bool v1000) {
  auto t = std::make_unique<MemTable>(name);
  for (const FlatField& f : fields)
    t->AddField(FieldDef(f.name, f.type, f.size, W(f.label), f.visible, DisplayWidth(f.name, v1000)));
  t->AddIndex("idxBIZID", {"BIZID"});
  t->AddIndex("idxTETID", {"TETID"});
  t->SetActiveIndex("idxBIZID");
  return t;
}

// In this family the account and partner numbers are themselves the visible identifiers, so there
// are no separate _AZO columns. AFAKULCS and ROGZITO are texts taken from the item, not keys,
// which is why JoinLookups has no entry for them here.
std::unique_ptr<MemTable> New1000() {
  return NewFlatTable(
      "MemTable_1000",
      {
          {"BIZID", I, 0, "Bizonylat azo.", true},
          {"NAPLO", I, 0, "Napló azo.", true},
          {"NAPLO_NEV", S, 20, "Napló", true},
          {"BIZSZAM", S, 50, "Bizonylatszám", true},
          {"GEDATUM", D, 0, "GE dátum", true},
          {"IDOSZAK", I, 0, "Időszak azo.", true},
          {"IDOSZAK_NEV", S, 20, "Időszak", true},
          {"TETID", I, 0, "Tétel azo.", true},
          {"SZOVEG", S, 50, "Szöveg", true},
          {"TARTOZIK", I, 0, "Tartozik számla", true},
          {"TARTOZIK_NEV", S, 50, "Tartozik megnevezés", true},
          {"KOVETEL", I, 0, "Követel számla", true},
          {"KOVETEL_NEV", S, 50, "Követel megnevezés", true},
          {"OSSZEG", C, 0, "Összeg", true},
          {"DEVOSSZEG", C, 0, "Dev. összeg", true},
          {"DEVNEM", S, 5, "Devizanem", true},
          {"AFAALAP", C, 0, "ÁFA alap", true},
          {"AFAKULCS", S, 10, "ÁFA kulcs", true},
          {"PARTNER", I, 0, "Partner azo.", true},
          {"PARTNER_NEV", S, 255, "Partner megnevezés", true},
          {"PUAZO", S, 20, "Pénzügyi azonosító", true},
          {"TELJDATUM", D, 0, "Telj. dátum", true},
          {"FIZHATARIDO", D, 0, "Fiz. határidő", true},
          {"SZT", S, 1, "Sztornózott tétel", true},
          {"SZTTETID", I, 0, "Sztornó tétel azo.", true},
          {"ROGZITO", S, 20, "Rögzítő", true},
          {"ROGZITVE", DT, 0, "Rögzítve", true},
          {"KOVETEL_IDEGENNEV", S, 40, "Követel számla idegen megnevezése", true},
          {"KOVETEL_IDEGENKOD", I, 0, "Követel számla idegen azonosítója", true},
          {"TARTOZIK_IDEGENNEV", S, 40, "Tartozik számla idegen megnevezése", true},
          {"TARTOZIK_IDEGENKOD", I, 0, "Tartozik számla idegen azonosítója", true},
      },
      true);
}

// TARTOZIK, KOVETEL, PARTNER and ROGZITO are hidden here but must stay in the table: they are the
// keys the lookups read to fill the visible _AZO and _NEV columns. AFAKULCS is still a plain text.
std::unique_ptr<MemTable> New1010() {
  return NewFlatTable(
      "MemTable_1010",
      {
          {"BIZID", I, 0, "Bizonylat azo.", true},
          {"NAPLO", I, 0, "Napló azo.", true},
          {"NAPLO_NEV", S, 20, "Napló", true},
          {"BIZSZAM", S, 50, "Bizonylatszám", true},
          {"GEDATUM", D, 0, "GE dátum", true},
          {"IDOSZAK", I, 0, "Időszak azo.", true},
          {"IDOSZAK_NEV", S, 20, "Időszak", true},
          {"TETID", I, 0, "Tétel azo.", true},
          {"SZOVEG", S, 50, "Szöveg", true},
          {"TARTOZIK", I, 0, "Tartozik azo.", false},
          {"TARTOZIK_AZO", S, 10, "Tartozik számla", true},
          {"TARTOZIK_NEV", S, 50, "Tartozik megnevezés", true},
          {"KOVETEL", I, 0, "Követel azo.", false},
          {"KOVETEL_AZO", S, 10, "Követel számla", true},
          {"KOVETEL_NEV", S, 50, "Követel megnevezés", true},
          {"OSSZEG", C, 0, "Összeg", true},
          {"DEVOSSZEG", C, 0, "Dev. összeg", true},
          {"DEVNEM", S, 5, "Devizanem", true},
          {"AFAALAP", C, 0, "ÁFA alap", true},
          {"AFAKULCS", S, 10, "ÁFA kulcs", true},
          {"PARTNER", I, 0, "Partner azo.", false},
          {"PARTNER_AZO", S, 10, "Partnerkód", true},
          {"PARTNER_NEV", S, 255, "Partner megnevezés", true},
          {"PUAZO", S, 50, "Pénzügyi azonosító", true},
          {"TELJDATUM", D, 0, "Telj. dátum", true},
          {"FIZHATARIDO", D, 0, "Fiz. határidő", true},
          {"SZT", S, 1, "Sztornózott tétel", true},
          {"SZTTETID", I, 0, "Sztornó tétel azo.", true},
          {"ROGZITO", I, 0, "Rögzítő azo.", false},
          {"ROGZITO_AZO", S, 10, "Rögzítőkód", true},
          {"ROGZITO_NEV", S, 50, "Rögzítő", true},
          {"ROGZITVE", DT, 0, "Rögzítve", true},
          {"KOVETEL_INEV", S, 50, "Követel számla idegen megnevezése", true},
          {"KOVETEL_ITKOD", S, 10, "Követel számla idegen azonosítója", true},
          {"TARTOZIK_INEV", S, 50, "Tartozik számla idegen megnevezése", true},
          {"TARTOZIK_ITKOD", S, 10, "Tartozik számla idegen azonosítója", true},
      },
      false);
}

// Differs from the 1010 table in the BIZAZO and TETAZO columns and in AFAKULCS, which is a hidden
// integer key here; its name and rate come from a lookup of their own.
std::unique_ptr<MemTable> New2000() {
  return NewFlatTable(
      "MemTable_2000",
      {
          {"BIZID", I, 0, "Bizonylat azo.", true},
          {"BIZAZO", S, 20, "Bizonylat azo. (átadó rendszerben)", true},
          {"NAPLO", I, 0, "Napló azo.", true},
          {"NAPLO_NEV", S, 20, "Napló", true},
          {"BIZSZAM", S, 50, "Bizonylatszám", true},
          {"GEDATUM", D, 0, "GE dátum", true},
          {"IDOSZAK", I, 0, "Időszak azo.", true},
          {"IDOSZAK_NEV", S, 20, "Időszak", true},
          {"TETID", I, 0, "Tétel azo.", true},
          {"TETAZO", S, 20, "Tétel azo. (átadó rendszerben)", true},
          {"SZOVEG", S, 50, "Szöveg", true},
          {"TARTOZIK", I, 0, "Tartozik azo.", false},
          {"TARTOZIK_AZO", S, 10, "Tartozik számla", true},
          {"TARTOZIK_NEV", S, 50, "Tartozik megnevezés", true},
          {"KOVETEL", I, 0, "Követel azo.", false},
          {"KOVETEL_AZO", S, 10, "Követel számla", true},
          {"KOVETEL_NEV", S, 50, "Követel megnevezés", true},
          {"OSSZEG", C, 0, "Összeg", true},
          {"DEVOSSZEG", C, 0, "Dev. összeg", true},
          {"DEVNEM", S, 5, "Devizanem", true},
          {"AFAALAP", C, 0, "ÁFA alap", true},
          {"AFAKULCS", I, 0, "ÁFA kulcs azo.", false},
          {"AFAKULCS_NEV", S, 10, "ÁFA kulcs", true},
          {"AFAKULCS_MERTEK", I, 0, "ÁFA kulcs mértéke", true},
          {"PARTNER", I, 0, "Partner azo.", false},
          {"PARTNER_AZO", S, 10, "Partnerkód", true},
          {"PARTNER_NEV", S, 255, "Partner megnevezés", true},
          {"PUAZO", S, 20, "Pénzügyi azonosító", true},
          {"TELJDATUM", D, 0, "Telj. dátum", true},
          {"FIZHATARIDO", D, 0, "Fiz. határidő", true},
          {"SZT", S, 1, "Sztornózott tétel", true},
          {"SZTTETID", I, 0, "Sztornó tétel azo.", true},
          {"ROGZITO", I, 0, "Rögzítő azo.", false},
          {"ROGZITO_AZO", S, 10, "Rögzítőkód", true},
          {"ROGZITO_NEV", S, 50, "Rögzítő", true},
          {"ROGZITVE", DT, 0, "Rögzítve", true},
          {"KOVETEL_INEV", S, 50, "Követel számla idegen megnevezése", true},
          {"KOVETEL_ITKOD", S, 10, "Követel számla idegen azonosítója", true},
          {"TARTOZIK_INEV", S, 50, "Tartozik számla idegen megnevezése", true},
          {"TARTOZIK_ITKOD", S, 10, "Tartozik számla idegen azonosítója", true},
      },
      false);
}

// The rows of a lookup table by key, as FindKey finds them through the key's
// index: the first row of the index order, which (the orders being stable) is the
// first physical row with that key. Integer keys are looked up in a table built
// once; other keys go through FindKey.
class KeyRows {
 public:
  // Reads the table once, so rows added or keys changed afterwards are not seen by Find for
  // integer keys. The table is held by reference and must outlive this object.
  KeyRows(const MemTable& table, const std::string& index, const char* keyField) : table_(table), index_(index) {
    const int kf = table.FieldByName(keyField);
    if (table.Field(kf).type != FieldType::Integer) return;
    byKey_ = true;
    const int n = table.RecordCount();
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (int r = 0; r < n; ++r) {
      if (table.IsNull(r, kf)) continue;
      const int64_t k = table.GetInteger(r, kf);
      lo = std::min(lo, k);
      hi = std::max(hi, k);
    }
    // A plain array is used when the keys lie close together: with 100 rows the highest and lowest
    // key may differ by up to 1424. When no row has a key, lo stays above hi, the first test fails
    // before the subtraction could overflow, and every Find then misses in the empty map.
    dense_ = lo <= hi && hi - lo <= 4 * int64_t(n) + 1024;
    if (dense_) {
      base_ = lo;
      rows_.assign(static_cast<size_t>(hi - lo + 1), -1);
    }
    // Later writes overwrite earlier ones, so the direction decides which duplicate wins. With
    // keys 10, 12, 12 in rows 0, 1, 2 the array becomes 0, -1, 1: key 12 gives row 1, and key 11
    // gives -1, a miss.
    for (int r = n - 1; r >= 0; --r) {  // backwards: the first row of a key stays
      if (table.IsNull(r, kf)) continue;
      const int32_t k = table.GetInteger(r, kf);
      if (dense_) rows_[static_cast<size_t>(int64_t(k) - base_)] = r;
      else sparse_[k] = r;
    }
  }

  int Find(int32_t key) const {
    if (!byKey_) return table_.FindKey(index_, {key});
    if (dense_) {
      // Widened to 64 bits because the difference of two 32-bit keys may not fit in 32 bits. Keys
      // below the lowest or above the highest one stored fall outside the array and are misses.
      const int64_t i = int64_t(key) - base_;
      return i >= 0 && i < static_cast<int64_t>(rows_.size()) ? rows_[static_cast<size_t>(i)] : -1;
    }
    const auto it = sparse_.find(key);
    return it == sparse_.end() ? -1 : it->second;
  }

 private:
  const MemTable& table_;
  std::string index_;
  bool byKey_ = false;
  bool dense_ = false;
  int64_t base_ = 0;
  std::vector<int32_t> rows_;
  std::unordered_map<int32_t, int32_t> sparse_;
};

// One lookup: a table found by its key index, and the fields it fills.
struct Transfer {
  int from;  // field of the lookup table
  int to;    // field of the flat table
  FieldType type;
};

// Ties one lookup table to one key field of the flat table. The flat table must already have its
// rows when this is constructed, because the row map is sized from its record count and Apply
// writes to it by row number.
struct Lookup {
  const MemTable* table = nullptr;
  KeyRows rows;
  int key = -1;  // key field of the flat table
  std::shared_ptr<MemTable::RowMap> found;  // flat row -> the row found, -1 for a miss
  std::vector<Transfer> copied;             // fields the flat table cannot show: copied

  // `pairs`: lookup field, flat field. The flat table shows the looked-up fields
  // of a found row: integers as integers (empty arrives as 0), texts cut to the
  // target's width, dates as dates; a miss leaves the row as it was.
  Lookup(const MemTable* t, const std::string& indexName, const char* tableKey, MemTable& flat, const char* keyField,
         const std::vector<std::pair<const char*, const char*>>& pairs)
      : table(t), rows(*t, indexName, tableKey), key(flat.FieldByName(keyField)),
        found(std::make_shared<MemTable::RowMap>(static_cast<size_t>(flat.RecordCount()), -1)) {
    for (const auto& [from, to] : pairs) {
      const int f = t->FieldByName(from);
      const int target = flat.FieldByName(to);
      const FieldType type = t->Field(f).type;
      // The row map is still all -1 at this point. Apply fills it later through the same shared
      // pointer, so a shown field gets its value from the map entry without any copying, and the
      // map must not be replaced by a new one.
      if (flat.IsShown(target) && MemTable::CanShow(flat.Field(target).type, type))
        flat.ShowFrom(target, *t, f, found, type == FieldType::Integer);
      else
        copied.push_back({f, target, type});
    }
  }

  // Looks the row's key up (an empty key reads 0).
  void Apply(MemTable& flat, int row) const {
    // The key may itself come from an earlier lookup: BIZID 7 finds a document row, whose NAPLO
    // then is the key for the journal table. An empty key matches a lookup row whose key is really
    // 0, but not one whose key is empty, since KeyRows leaves those out.
    const int hit = rows.Find(flat.GetInteger(row, key));
    (*found)[static_cast<size_t>(row)] = hit;
    // On a miss the copied fields are not touched, while the shown ones have the -1 just stored in
    // the map.
    if (hit < 0) return;
    for (const Transfer& t : copied) {
      switch (t.type) {
        // No test for an empty field here, unlike the other types: it is written as the integer
        // GetInteger returns, in step with the last argument given to ShowFrom for shown integers.
        case FieldType::Integer: flat.SetInteger(row, t.to, table->GetInteger(hit, t.from)); break;
        case FieldType::String:
          if (table->IsNull(hit, t.from)) flat.SetNull(row, t.to);
          else flat.SetString(row, t.to, table->GetString(hit, t.from));
          break;
        case FieldType::Currency:
          if (table->IsNull(hit, t.from)) flat.SetNull(row, t.to);
          else flat.SetCurrency(row, t.to, table->GetCurrency(hit, t.from));
          break;
        // Dates and date-times both end up here and are carried over as floating point values, so
        // a time of day is not cut off at this step.
        default:
          if (table->IsNull(hit, t.from)) flat.SetNull(row, t.to);
          else flat.SetDateTime(row, t.to, table->GetFloat(hit, t.from));
          break;
      }
    }
  }
};

// Gives the flat table the rows of the item table in its order, showing each
// item field of the same name (a field of another kind gets the item's value as
// text, converted).
void ShowItems(MemTable& flat, const MemTable& items, Feedback& feedback) {
  const int n = items.RecordCount();
  // Maps a position in the item table's current order to its physical row. The map is complete
  // before any field is bound to it, and all shown item fields share it, so the values of one flat
  // row come from the same item.
  auto order = std::make_shared<MemTable::RowMap>(static_cast<size_t>(n));
  for (int pos = 0; pos < n; ++pos) {
    if ((pos & 0xFFFF) == 0) feedback.ProcessPendingEvents();
    (*order)[static_cast<size_t>(pos)] = items.RowAt(pos);
  }
  // Sets the row count before any field is shown or written; the conversion loop below and the
  // lookups built later address rows 0 to n - 1.
  flat.ResetShownRows(n);
  for (int f = 0; f < flat.FieldCount(); ++f) {
    const int sf = items.FieldIndex(flat.Field(f).name);
    // Fields the item table lacks, such as the journal's name, stay empty here and are left to the
    // lookups.
    if (sf < 0) continue;
    if (MemTable::CanShow(flat.Field(f).type, items.Field(sf).type)) {
      flat.ShowFrom(f, items, sf, order);
      continue;
    }
    for (int pos = 0; pos < n; ++pos) {
      if ((pos & 0xFFF) == 0) feedback.ProcessPendingEvents();
      const int sr = (*order)[static_cast<size_t>(pos)];
      // The flat table is addressed by position and the item table by physical row; the two differ
      // whenever the items' order is not their physical order. Empty values are skipped, so the
      // flat field stays as it was.
      if (!items.IsNull(sr, sf)) flat.SetString(pos, f, items.AsText(sr, sf));
    }
  }
}

// Closes the wait window however the step ends.
struct WaitCloser {
  Feedback& feedback;
  ~WaitCloser() { feedback.WaitClose(); }
};

}  // namespace

// Each entry gives the lookup table, its key field, the flat field holding the key, and pairs of
// lookup field and flat field. The SQL view of the ledger database is described as the same join,
// so a change here concerns that export as well.
std::vector<JoinLookup> JoinLookups(SchemaFamily family) {
  using T = LedgerTableId;
  const bool v2000 = family == SchemaFamily::V2000;
  // In the binding order: the journal and period keys come from the document.
  std::vector<JoinLookup> lookups;
  // The two variants differ only in BIZAZO, which the flat tables of the other families do not
  // have. NAPLO and IDOSZAK filled here are the keys of the next two entries, so this one must
  // stay first.
  if (v2000) {
    lookups.push_back({T::FkBiz, "BIZID", "BIZID",
                       {{"BIZAZO", "BIZAZO"}, {"NAPLO", "NAPLO"}, {"BIZSZAM", "BIZSZAM"}, {"DATUM", "GEDATUM"},
                        {"IDOSZAK", "IDOSZAK"}}});
  } else {
    lookups.push_back(
        {T::FkBiz, "BIZID", "BIZID", {{"NAPLO", "NAPLO"}, {"BIZSZAM", "BIZSZAM"}, {"DATUM", "GEDATUM"}, {"IDOSZAK", "IDOSZAK"}}});
  }
  lookups.push_back({T::FkNaplo, "KOD", "NAPLO", {{"NEV", "NAPLO_NEV"}}});
  lookups.push_back({T::Idoszak, "KOD", "IDOSZAK", {{"NEV", "IDOSZAK_NEV"}}});
  // V1000 account tables have other field names (IDEGENKOD, IDEGENNEV) and no TKOD is read from
  // them, so this family gets its own entries and returns early. The account table is listed
  // twice, once for the debit and once for the credit key, and each entry later has its own row
  // map.
  if (family == SchemaFamily::V1000) {
    lookups.push_back({T::Szamlaszam, "KOD", "TARTOZIK",
                       {{"NEV", "TARTOZIK_NEV"}, {"IDEGENKOD", "TARTOZIK_IDEGENKOD"}, {"IDEGENNEV", "TARTOZIK_IDEGENNEV"}}});
    lookups.push_back({T::Szamlaszam, "KOD", "KOVETEL",
                       {{"NEV", "KOVETEL_NEV"}, {"IDEGENKOD", "KOVETEL_IDEGENKOD"}, {"IDEGENNEV", "KOVETEL_IDEGENNEV"}}});
    lookups.push_back({T::Partner, "KOD", "PARTNER", {{"NEV", "PARTNER_NEV"}}});
    return lookups;
  }
  lookups.push_back({T::Szamlaszam, "KOD", "TARTOZIK",
                     {{"TKOD", "TARTOZIK_AZO"}, {"NEV", "TARTOZIK_NEV"}, {"ITKOD", "TARTOZIK_ITKOD"}, {"INEV", "TARTOZIK_INEV"}}});
  lookups.push_back({T::Szamlaszam, "KOD", "KOVETEL",
                     {{"TKOD", "KOVETEL_AZO"}, {"NEV", "KOVETEL_NEV"}, {"ITKOD", "KOVETEL_ITKOD"}, {"INEV", "KOVETEL_INEV"}}});
  // Only V2000 items hold the VAT key as a number to look up; in V1010 the AFAKULCS column already
  // is the text to show.
  if (v2000) lookups.push_back({T::AfaKulcs, "KOD", "AFAKULCS", {{"NEV", "AFAKULCS_NEV"}, {"MERTEK", "AFAKULCS_MERTEK"}}});
  lookups.push_back({T::Partner, "KOD", "PARTNER", {{"TKOD", "PARTNER_AZO"}, {"NEV", "PARTNER_NEV"}}});
  lookups.push_back({T::Rogzito, "KOD", "ROGZITO", {{"TKOD", "ROGZITO_AZO"}, {"NEV", "ROGZITO_NEV"}}});
  return lookups;
}

std::unique_ptr<MemTable> NewFlatItemTable(SchemaFamily family) {
  switch (family) {
    case SchemaFamily::V1000: return New1000();
    case SchemaFamily::V1010: return New1010();
    case SchemaFamily::V2000: return New2000();
  }
  return nullptr;
}

// The steps depend on each other: the item rows must be in place before the lookups are
// constructed, and all lookups must exist before the walk over the rows. Throws Error when the
// document has no ledger tables. The result is handed to the caller and is not stored in the
// document.
std::unique_ptr<MemTable> JoinLedgerItems(const LoadedDocument& document, Feedback& feedback) {
  if (!document.Ledger) throw Error(W("A főkönyvi táblák nincsenek betöltve."));
  const LedgerDataModule* d = document.Ledger.get();
  const SchemaFamily family = d->Family();
  const std::string message = W("A főkönyvi tételek és a kapcsolodó táblák illesztése");

  // Built new: a cancelled join leaves the document's table as it was.
  std::unique_ptr<MemTable> table = NewFlatItemTable(family);
  MemTable* t = table.get();
  // Declared before the window is shown, so that it is also closed when an exception, such as a
  // cancel, leaves the function.
  WaitCloser closer{feedback};
  feedback.WaitShow(message, "", 0, true);
  ShowItems(*t, *d->tblFkTet, feedback);
  feedback.CheckCancel();
  // Shown again with the number of rows, which is known only now; the first call gave 0. The loop
  // below makes one step per row.
  feedback.WaitShow(message, "", t->RecordCount(), true);

  std::vector<Lookup> lookups;
  for (const JoinLookup& j : JoinLookups(family)) {
    const MemTable* source = d->Table(j.Table);
    // The index name follows from the key field, KOD giving idxKOD, as in NewFlatTable. KeyRows
    // uses it only when the key is not an integer.
    lookups.emplace_back(source, "idx" + std::string(j.Key), j.Key, *t, j.FlatKey, j.Fields);
  }

  // All lookups of a row run before the next row, in list order, so that keys filled by the
  // document lookup are ready for the later ones. No lookup writes BIZID or TETID, the fields of
  // the flat table's indexes, so filling a row does not change its place in the walk.
  for (t->First(); !t->Eof(); t->Next()) {
    const int row = t->CurrentRow();
    for (const Lookup& l : lookups) l.Apply(*t, row);
    feedback.WaitStep();
  }
  return table;
}

// Returns whether item rows were written, not whether the opening succeeded. Without a joined
// table in the document nothing is written and the result is false.
bool ExportLedgerItems(LoadedDocument& document, const WriteTarget& target, WorkbookKind kind,
                       bool openAfterExport, SpreadsheetSession& excel, Feedback& feedback) {
  bool written = false;
  const std::string& path = target.path;
  if (MemTable* table = document.Items.get()) {
    WaitCloser closer{feedback};
    const ExportFormat& format = FormatOf(kind);
    feedback.WaitShow(W(format.WaitTextUtf8), "", table->RecordCount(), true);
    // The caller's target is const, so a copy of it takes the document's own files as further
    // inputs before it goes to either writer.
    WriteTarget output = target;
    for (const FileIdentity& file : DocumentFiles(document)) output.inputs.push_back(file);
    if (format.WriteDocument != nullptr) {
      format.WriteDocument(document, output, feedback);
      // The row count of the flat table decides here, as no result is taken from WriteDocument.
      // With no items the writer has still run, but the function returns false and nothing is
      // opened.
      written = table->RecordCount() > 0;
    } else {
      written = WriteWorkbook(*table, document.Header, output, kind, true, 0, feedback) > 0;
    }
  }
  // The wait window of the writing is already closed here, since its closer ended with the block
  // above.
  if (written && openAfterExport) {
    try {
      ShowWorkbook(excel, path, feedback);
    } catch (const SpreadsheetError& e) {
      // An error of the spreadsheet program that the opening does not handle
      // itself: shown, but the workbook is written and the export succeeded.
      feedback.WaitClose();
      feedback.ShowError(e.what());
    }
    // Reached after a successful opening and after a SpreadsheetError alike, because the changed
    // flag is kept in the session object and not in the try block.
    if (FileBlockVersion(excel.ExcelVersion) && excel.FileBlockChanged)
      SetFileBlock(excel, excel.ExcelVersion, false, feedback);
  }
  return written;
}

}  // namespace varno
