#pragma once
// The ledger tables as the analyses read them: the items in the order of the item
// table (BIZID, then TETID), each with its document, and the lookups by key
// (accounts, journals, periods, partners, recorders). Built once per run of the
// analyses; the tables must not change while it lives.
//
// An item is named by its position: its 0-based place in the item table's
// order, which is also its place in the flat item table, so a front end opens the
// item in the record browser by that number.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/amount.h"
#include "analysis/progress.h"
#include "common/memtable.h"
#include "varnoxml/ledger_tables.h"

namespace varno::analysis {

constexpr int32_t kNoDay = INT32_MIN;

// Which journals hold the opening items.
struct OpeningJournals {
  // Journals whose name starts with this text, in any letter case (Windows-1250).
  std::string namePrefix;
  // When not empty: exactly these journal codes, the prefix is then not used.
  std::vector<int32_t> codes;
};

struct AccountInfo {
  int32_t kod = 0;
  std::string number;  // as shown: TKOD where the version has it, else KOD in decimal
  std::string name;
};

// A ledger document as the analyses use it, read from tblFkBiz.
struct DocumentInfo {
  int32_t bizid = 0;
  int32_t row = -1;           // row of tblFkBiz
  int32_t day = kNoDay;       // document date
  int32_t journal = 0;        // NAPLO
  int32_t period = 0;         // IDOSZAK
  bool hasJournal = false;
  bool hasPeriod = false;
  bool opening = false;       // in an opening journal
};

class LedgerView {
 public:
  LedgerView(const LedgerDataModule& tables, const OpeningJournals& opening);

  SchemaFamily Family() const { return family_; }
  const LedgerDataModule& Tables() const { return tables_; }

  // ---- Items.
  const MemTable& Items() const { return items_; }
  int32_t ItemCount() const { return items_.RecordCount(); }
  int RowAt(int32_t position) const { return items_.RowAt(position); }
  // Field numbers in tblFkTet.
  struct ItemFields {
    int bizid, tetid, szoveg, tartozik, kovetel, osszeg, partner, szt, sztTetId, rogzito, rogzitve, afaalap, afakulcs;
  };
  const ItemFields& F() const { return f_; }
  // The amount of an item, exactly as the table holds it (0 for a null cell).
  Amount ItemAmount(int row) const;
  // The VAT base of an item (AFAALAP), likewise.
  Amount ItemVatBase(int row) const;

  // ---- Documents.
  // The document of the item at a position (the first of its BIZID in key
  // order, as the join takes it); false when its BIZID names none. A lookup in
  // the documents' key order; passes over the items use DocumentCursor.
  bool DocumentOf(int32_t position, DocumentInfo& doc) const;
  // The document in a row of tblFkBiz.
  DocumentInfo DocumentAt(int row) const;
  std::string_view DocumentNumber(const DocumentInfo& doc) const;  // BIZSZAM
  // Visits every document (with a BIZID) in key order.
  template <typename Fn>
  void ForEachDocument(Fn&& fn) const {
    const int n = docs_.RecordCount();
    for (int k = 0; k < n; ++k) {
      const int row = docs_.RowAt(k);
      if (!docs_.IsNull(row, bizidField_)) fn(DocumentAt(row));
    }
  }
  int DocumentRowCount() const { return docs_.RecordCount(); }

  // ---- Accounts: the accounts table in KOD order.
  const std::vector<AccountInfo>& Accounts() const { return accounts_; }
  // The index in Accounts() of an account code, or -1 when the table lacks it.
  int AccountIndex(int32_t kod) const;
  // True when an item's side names no account: the field is null, or 0 while the
  // accounts table has no account 0.
  bool SideMissing(int row, int field) const;
  bool SideMissing(bool isNull, int32_t kod) const { return isNull || (kod == 0 && !hasAccountZero_); }
  // The account number as shown for a code: its TKOD (or KOD) from the table, the
  // code in decimal when the table lacks it.
  std::string AccountNumber(int32_t kod) const;

  // ---- Other lookups (Windows-1250 texts; empty when there is no such row).
  std::string JournalName(int32_t kod) const;
  std::string PartnerName(int32_t kod) const;
  // A partner's code as shown (TKOD where the version has it) and name; false when
  // the partners table lacks it.
  bool FindPartner(int32_t kod, std::string& code, std::string& name) const;
  // A VAT rate's name (2.0.0.0: NEV of tblAfaKulcs); false when there is no such row.
  bool FindVatRate(int32_t kod, std::string& name) const;
  // Recorder of an item as shown: "TKOD NEV" (1.0.1.x, 2.0.0.0) or the text (1.0.0.0).
  std::string RecorderText(int row) const;
  // Periods of the periods table in KOD order: code and name.
  const std::vector<std::pair<int32_t, std::string>>& Periods() const { return periods_; }

 private:
  const LedgerDataModule& tables_;
  SchemaFamily family_;
  friend class DocumentCursor;
  const MemTable& items_;
  const MemTable& docs_;
  ItemFields f_{};
  int bizidField_ = -1, journalField_ = -1, dateField_ = -1, periodField_ = -1;
  std::vector<int32_t> openingJournals_;
  std::vector<AccountInfo> accounts_;
  std::unordered_map<int32_t, int> accountIndex_;
  // The same as a table when the codes lie close together (the usual case).
  std::vector<int32_t> denseIndex_;
  int32_t denseBase_ = 0;
  bool hasAccountZero_ = false;
  std::unordered_map<int32_t, std::string> journals_;
  std::vector<std::pair<int32_t, std::string>> periods_;
  int docNumberField_ = -1;
};

}  // namespace varno::analysis

namespace varno::analysis {

// The documents of the items of one pass in position order: the items come in
// BIZID order, so the documents are found by walking their key order alongside.
class DocumentCursor {
 public:
  explicit DocumentCursor(const LedgerView& view) : view_(view) {}
  // The document of the item at `position` (null when its BIZID names none).
  // Positions should ascend; others are looked up.
  const DocumentInfo* At(int32_t position) { return AtRow(view_.RowAt(position)); }
  // The same when the item's row is known.
  const DocumentInfo* AtRow(int row);

 private:
  const LedgerView& view_;
  int next_ = 0;            // next position in the documents' key order
  bool valid_ = false;      // a BIZID was looked up
  int32_t bizid_ = 0;       // the BIZID looked up last
  bool found_ = false;
  DocumentInfo doc_;
};

}  // namespace varno::analysis

namespace varno::analysis {

// What the analyses read of an item, read once per walk.
struct ItemContext {
  int32_t position = 0;
  int row = 0;                          // row of tblFkTet
  Amount amount = 0;
  const DocumentInfo* doc = nullptr;    // null when its BIZID names no document
  int32_t debit = 0, credit = 0, partner = 0;  // TARTOZIK, KOVETEL, PARTNER (0 when null)
  bool debitNull = true, creditNull = true, partnerNull = true;
  bool debitMissing = true, creditMissing = true;  // LedgerView::SideMissing
  bool recorded = false;                // ROGZITVE is there
  double recordedAt = 0;                // ROGZITVE
};

// Walks the items in position order, StepsOf(ItemCount()) steps through
// `feedback` (progress.h); throws Cancelled when the user asked to stop.
template <typename Visit>
void ForEachItem(const LedgerView& view, Feedback& feedback, Visit&& visit) {
  DocumentCursor documents(view);
  ItemContext c;
  const MemTable& t = view.Items();
  const auto& f = view.F();
  const int32_t n = view.ItemCount();
  ItemSteps steps(feedback);
  feedback.CheckCancel();
  for (int32_t p = 0; p < n; ++p) {
    steps.Tick();
    c.position = p;
    const int row = c.row = view.RowAt(p);
    c.amount = view.ItemAmount(row);
    c.doc = documents.AtRow(row);
    c.debitNull = t.IsNull(row, f.tartozik);
    c.debit = c.debitNull ? 0 : t.GetInteger(row, f.tartozik);
    c.creditNull = t.IsNull(row, f.kovetel);
    c.credit = c.creditNull ? 0 : t.GetInteger(row, f.kovetel);
    c.partnerNull = t.IsNull(row, f.partner);
    c.partner = c.partnerNull ? 0 : t.GetInteger(row, f.partner);
    c.debitMissing = view.SideMissing(c.debitNull, c.debit);
    c.creditMissing = view.SideMissing(c.creditNull, c.credit);
    c.recorded = !t.IsNull(row, f.rogzitve);
    c.recordedAt = c.recorded ? t.GetFloat(row, f.rogzitve) : 0;
    visit(static_cast<const ItemContext&>(c));
  }
  steps.Finish();
}

}  // namespace varno::analysis
