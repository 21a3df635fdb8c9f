#include "export/mem_to_xls.h"

#include "common/codepage.h"
#include "common/errors.h"
#include "export/export_workbook.h"

namespace varno {
namespace {

constexpr auto I = FieldType::Integer;
constexpr auto S = FieldType::String;
constexpr auto C = FieldType::Currency;
constexpr auto D = FieldType::Date;
constexpr auto DT = FieldType::DateTime;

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
  if (field == "PARTNER") return v1000 ? 12 : 0;
  if (field == "PARTNER_NEV") return 50;
  if (field == "ROGZITVE") return 25;
  return 0;
}

std::unique_ptr<MemTable> NewFlatTable(const char* name, std::initializer_list<FlatField> fields, bool v1000) {
  auto t = std::make_unique<MemTable>(name);
  for (const FlatField& f : fields)
    t->AddField(FieldDef(f.name, f.type, f.size, W(f.label), f.visible, DisplayWidth(f.name, v1000)));
  t->AddIndex("idxBIZID", {"BIZID"});
  t->AddIndex("idxTETID", {"TETID"});
  t->SetActiveIndex("idxBIZID");
  return t;
}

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

// One lookup: a table found by its key index, and the fields it fills.
struct Transfer {
  int from;  // field of the lookup table
  int to;    // field of the flat table
  FieldType type;
};

struct Lookup {
  const MemTable* table = nullptr;
  std::string index;
  int key = -1;  // key field of the flat table
  std::vector<Transfer> transfers;

  // `pairs`: lookup field, flat field.
  Lookup(const MemTable* t, const char* indexName, const MemTable& flat, const char* keyField,
         std::initializer_list<std::pair<const char*, const char*>> pairs)
      : table(t), index(indexName), key(flat.FieldByName(keyField)) {
    for (const auto& [from, to] : pairs) {
      const int f = t->FieldByName(from);
      transfers.push_back({f, flat.FieldByName(to), t->Field(f).type});
    }
  }

  // Looks the row's key up (an empty key reads 0) and, when found, copies the
  // fields: integers as integers (empty arrives as 0), texts cut to the target's
  // width, dates as dates. A miss leaves the row as it is.
  void Apply(MemTable& flat, int row) const {
    const int found = table->FindKey(index, {flat.GetInteger(row, key)});
    if (found < 0) return;
    for (const Transfer& t : transfers) {
      switch (t.type) {
        case FieldType::Integer: flat.SetInteger(row, t.to, table->GetInteger(found, t.from)); break;
        case FieldType::String:
          if (table->IsNull(found, t.from)) flat.SetNull(row, t.to);
          else flat.SetString(row, t.to, table->GetString(found, t.from));
          break;
        default:
          if (table->IsNull(found, t.from)) flat.SetNull(row, t.to);
          else flat.SetDateTime(row, t.to, table->GetFloat(found, t.from));
          break;
      }
    }
  }
};

// Closes the wait window however the step ends.
struct WaitCloser {
  Feedback& feedback;
  ~WaitCloser() { feedback.WaitClose(); }
};

}  // namespace

std::unique_ptr<MemTable> NewFlatItemTable(SchemaFamily family) {
  switch (family) {
    case SchemaFamily::V1000: return New1000();
    case SchemaFamily::V1010: return New1010();
    case SchemaFamily::V2000: return New2000();
  }
  return nullptr;
}

std::unique_ptr<MemTable> JoinLedgerItems(const LoadedDocument& document, Feedback& feedback) {
  if (!document.Ledger) throw Error(W("A főkönyvi táblák nincsenek betöltve."));
  const LedgerDataModule* d = document.Ledger.get();
  const SchemaFamily family = d->Family();
  const bool v1000 = family == SchemaFamily::V1000;
  const bool v2000 = family == SchemaFamily::V2000;
  const std::string message = W("A főkönyvi tételek és a kapcsolodó táblák illesztése");

  // Built new: a cancelled join leaves the document's table as it was.
  std::unique_ptr<MemTable> table = NewFlatItemTable(family);
  MemTable* t = table.get();
  WaitCloser closer{feedback};
  feedback.WaitShow(message, "", 0, true);
  t->LoadFrom(*d->tblFkTet, &feedback);
  feedback.CheckCancel();
  feedback.WaitShow(message, "", t->RecordCount(), true);

  // In the binding order: the journal and period keys come from the document.
  std::vector<Lookup> lookups;
  using Pairs = std::initializer_list<std::pair<const char*, const char*>>;
  auto add = [&](const MemTable* table, const char* index, const char* key, Pairs pairs) {
    lookups.emplace_back(table, index, *t, key, pairs);
  };
  if (v2000) {
    add(d->tblFkBiz, "idxBIZID", "BIZID",
        {{"BIZAZO", "BIZAZO"}, {"NAPLO", "NAPLO"}, {"BIZSZAM", "BIZSZAM"}, {"DATUM", "GEDATUM"}, {"IDOSZAK", "IDOSZAK"}});
  } else {
    add(d->tblFkBiz, "idxBIZID", "BIZID",
        {{"NAPLO", "NAPLO"}, {"BIZSZAM", "BIZSZAM"}, {"DATUM", "GEDATUM"}, {"IDOSZAK", "IDOSZAK"}});
  }
  add(d->tblFkNaplo, "idxKOD", "NAPLO", {{"NEV", "NAPLO_NEV"}});
  add(d->tblIdoszak, "idxKOD", "IDOSZAK", {{"NEV", "IDOSZAK_NEV"}});
  if (v1000) {
    add(d->tblSzamlaszam, "idxKOD", "TARTOZIK",
        {{"NEV", "TARTOZIK_NEV"}, {"IDEGENKOD", "TARTOZIK_IDEGENKOD"}, {"IDEGENNEV", "TARTOZIK_IDEGENNEV"}});
    add(d->tblSzamlaszam, "idxKOD", "KOVETEL",
        {{"NEV", "KOVETEL_NEV"}, {"IDEGENKOD", "KOVETEL_IDEGENKOD"}, {"IDEGENNEV", "KOVETEL_IDEGENNEV"}});
    add(d->tblPartner, "idxKOD", "PARTNER", {{"NEV", "PARTNER_NEV"}});
  } else {
    add(d->tblSzamlaszam, "idxKOD", "TARTOZIK",
        {{"TKOD", "TARTOZIK_AZO"}, {"NEV", "TARTOZIK_NEV"}, {"ITKOD", "TARTOZIK_ITKOD"}, {"INEV", "TARTOZIK_INEV"}});
    add(d->tblSzamlaszam, "idxKOD", "KOVETEL",
        {{"TKOD", "KOVETEL_AZO"}, {"NEV", "KOVETEL_NEV"}, {"ITKOD", "KOVETEL_ITKOD"}, {"INEV", "KOVETEL_INEV"}});
    if (v2000) add(d->tblAfaKulcs, "idxKOD", "AFAKULCS", {{"NEV", "AFAKULCS_NEV"}, {"MERTEK", "AFAKULCS_MERTEK"}});
    add(d->tblPartner, "idxKOD", "PARTNER", {{"TKOD", "PARTNER_AZO"}, {"NEV", "PARTNER_NEV"}});
    add(d->tblRogzito, "idxKOD", "ROGZITO", {{"TKOD", "ROGZITO_AZO"}, {"NEV", "ROGZITO_NEV"}});
  }

  for (t->First(); !t->Eof(); t->Next()) {
    const int row = t->CurrentRow();
    for (const Lookup& l : lookups) l.Apply(*t, row);
    feedback.WaitStep();
  }
  return table;
}

bool ExportLedgerItems(LoadedDocument& document, const std::string& path, const std::string& kind,
                       bool openAfterExport, ExcelSession& excel, Feedback& feedback) {
  int sheets = 0;
  if (MemTable* table = document.Items.get()) {
    WaitCloser closer{feedback};
    feedback.WaitShow(W("Főkönyvi tételek exportálása a megadott munkafüzetbe"), "", table->RecordCount(), true);
    sheets = WriteWorkbook(*table, document.Header, path, kind, true, 0, feedback);
  }
  if (sheets > 0 && openAfterExport) {
    try {
      ShowWorkbook(excel, path, feedback);
    } catch (const AutomationError& e) {
      // An error of the spreadsheet program that the opening does not handle
      // itself: shown, but the workbook is written and the export succeeded.
      feedback.WaitClose();
      feedback.ShowError(e.what());
    }
    if (FileBlockVersion(excel.ExcelVersion) && excel.FileBlockChanged)
      SetFileBlock(excel, excel.ExcelVersion, false, feedback);
  }
  return sheets > 0;
}

}  // namespace varno
