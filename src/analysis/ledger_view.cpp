/*
 * Gives the journal tests one read path over the ledger tables: items, documents, journals,
 * periods, accounts, partners, VAT rates and recorders. The constructor resolves field positions
 * and copies journals, periods and accounts into memory, while partner, VAT rate and recorder
 * names are looked up in their tables at each call. An item reaches its document through BIZID,
 * either by a key search for a single item or by a cursor that remembers its place during a walk.
 * Both ways rely on the document table's active order being by BIZID.
 */
#include "analysis/ledger_view.h"

#include <algorithm>

#include "analysis/calendar.h"
#include "common/codepage.h"

namespace varno::analysis {
namespace {

// Visits the rows of a table in its active order.
template <typename Fn>
void ForEachRow(const MemTable& t, Fn&& fn) {
  const int n = t.RecordCount();
  for (int p = 0; p < n; ++p) fn(t.RowAt(p));
}

}  // namespace

LedgerView::LedgerView(const LedgerDataModule& tables, const OpeningJournals& opening)
    : tables_(tables), family_(tables.Family()), items_(*tables.tblFkTet), docs_(*tables.tblFkBiz) {
  const MemTable& t = items_;
  f_ = {t.FieldByName("BIZID"),   t.FieldByName("TETID"),   t.FieldByName("SZOVEG"),
        t.FieldByName("TARTOZIK"), t.FieldByName("KOVETEL"), t.FieldByName("OSSZEG"),
        t.FieldByName("PARTNER"),  t.FieldByName("SZT"),     t.FieldByName("SZTTETID"),
        t.FieldByName("ROGZITO"),  t.FieldByName("ROGZITVE"), t.FieldByName("AFAALAP"), t.FieldByName("AFAKULCS")};
  bizidField_ = docs_.FieldByName("BIZID");
  journalField_ = docs_.FieldByName("NAPLO");
  dateField_ = docs_.FieldByName("DATUM");
  periodField_ = docs_.FieldByName("IDOSZAK");
  docNumberField_ = docs_.FieldByName("BIZSZAM");

  // Journals, and which of them hold the opening items.
  openingJournals_ = opening.codes;
  {
    const MemTable& j = *tables.tblFkNaplo;
    const int kod = j.FieldByName("KOD"), nev = j.FieldByName("NEV");
    ForEachRow(j, [&](int row) {
      if (j.IsNull(row, kod)) return;
      const int32_t code = j.GetInteger(row, kod);
      const std::string_view name = j.GetString(row, nev);
      journals_.emplace(code, std::string(name));
      // The name prefix counts only when no journal codes were given; explicit codes switch it off
      // entirely.
      if (opening.codes.empty() && !opening.namePrefix.empty() && StartsWithNoCase(name, opening.namePrefix))
        openingJournals_.push_back(code);
    });
  }
  {
    const MemTable& p = *tables.tblIdoszak;
    const int kod = p.FieldByName("KOD"), nev = p.FieldByName("NEV");
    ForEachRow(p, [&](int row) {
      if (!p.IsNull(row, kod)) periods_.emplace_back(p.GetInteger(row, kod), std::string(p.GetString(row, nev)));
    });
  }
  {
    const MemTable& a = *tables.tblSzamlaszam;
    const int kod = a.FieldByName("KOD"), nev = a.FieldByName("NEV");
    // TKOD is optional, unlike KOD and NEV: without the field, or with an empty value, the account
    // shows its KOD in digits.
    const int tkod = a.FieldIndex("TKOD");
    ForEachRow(a, [&](int row) {
      if (a.IsNull(row, kod)) return;
      AccountInfo info;
      info.kod = a.GetInteger(row, kod);
      if (tkod >= 0 && !a.GetString(row, tkod).empty())
        info.number = std::string(a.GetString(row, tkod));
      else
        info.number = std::to_string(info.kod);
      info.name = std::string(a.GetString(row, nev));
      // Remembered because SideMissing reads a 0 on an item as "no account" unless an account with
      // code 0 really exists.
      if (info.kod == 0) hasAccountZero_ = true;
      accountIndex_.emplace(info.kod, static_cast<int>(accounts_.size()));  // the first of equal codes
      accounts_.push_back(std::move(info));
    });
    if (!accounts_.empty()) {
      // 64-bit, so that hi - lo cannot overflow when the codes lie at both ends of the 32-bit
      // range.
      int64_t lo = accounts_.front().kod, hi = lo;
      for (const AccountInfo& a : accounts_) {
        lo = std::min<int64_t>(lo, a.kod);
        hi = std::max<int64_t>(hi, a.kod);
      }
      // Codes spanning fewer than 65536 values also get a direct table. With codes 1000 to 1500
      // the base is 1000 and there are 501 slots, so code 1002 is read from slot 2; codes without
      // an account hold -1. A wider span leaves the table empty, and AccountIndex then uses the
      // map.
      if (hi - lo < (int64_t(1) << 16)) {
        denseBase_ = static_cast<int32_t>(lo);
        denseIndex_.assign(static_cast<size_t>(hi - lo + 1), -1);
        // Filled from the map rather than from accounts_, so that a repeated code leads to its
        // first row here too.
        for (const auto& [kod, index] : accountIndex_) denseIndex_[static_cast<size_t>(kod - lo)] = index;
      }
    }
  }
}

DocumentInfo LedgerView::DocumentAt(int row) const {
  DocumentInfo d;
  d.row = row;
  d.bizid = docs_.GetInteger(row, bizidField_);
  if (!docs_.IsNull(row, dateField_)) d.day = DayOf(docs_.GetFloat(row, dateField_));
  d.hasJournal = !docs_.IsNull(row, journalField_);
  d.journal = docs_.GetInteger(row, journalField_);
  d.hasPeriod = !docs_.IsNull(row, periodField_);
  d.period = docs_.GetInteger(row, periodField_);
  // An item without a journal is never an opening item, whatever integer its null field yields.
  d.opening = d.hasJournal &&
              std::find(openingJournals_.begin(), openingJournals_.end(), d.journal) != openingJournals_.end();
  return d;
}

bool LedgerView::DocumentOf(int32_t position, DocumentInfo& doc) const {
  const int row = items_.RowAt(position);
  if (items_.IsNull(row, f_.bizid)) return false;
  // The documents' active index is on BIZID: the first row of that key.
  const int found = docs_.FindKey(docs_.ActiveIndexName(), {items_.GetInteger(row, f_.bizid)});
  if (found < 0) return false;
  doc = DocumentAt(found);
  return true;
}

// Between calls next_ is the first key position that does not sort before bizid_. Rows visited in
// BIZID order therefore move it only forward. The returned pointer is to the cursor's own doc_,
// which a later call for another BIZID overwrites.
const DocumentInfo* DocumentCursor::AtRow(int row) {
  const MemTable& t = view_.items_;
  if (t.IsNull(row, view_.f_.bizid)) return nullptr;
  const int32_t id = t.GetInteger(row, view_.f_.bizid);
  // Items of one document usually follow each other; a BIZID that was not found is remembered as
  // well.
  if (valid_ && id == bizid_) return found_ ? &doc_ : nullptr;
  const MemTable& d = view_.docs_;
  const int n = d.RecordCount();
  auto before = [&](int k) {  // the document at key position k sorts before this BIZID
    const int r = d.RowAt(k);
    return d.IsNull(r, view_.bizidField_) || d.GetInteger(r, view_.bizidField_) < id;
  };
  // For a smaller BIZID the position sought cannot lie after next_, so only 0 to next_ is
  // searched.
  if (valid_ && id < bizid_) {
    // Out of order: back by halving.
    int lo = 0, hi = next_;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (before(mid))
        lo = mid + 1;
      else
        hi = mid;
    }
    next_ = lo;
  }
  valid_ = true;
  bizid_ = id;
  // Documents before this BIZID (and those without one, which sort first) are
  // passed: by doubling steps, so that a jump far ahead costs a search, not a walk.
  if (next_ < n && before(next_)) {
    // Example: next_ is 10 and the position sought is 17. Probes at 11 and 13 succeed and move lo
    // to 12, then 14; the probe at 17 fails, and halving between 14 and 17 ends at 17.
    int lo = next_ + 1, step = 1;  // documents before lo sort before this BIZID
    while (lo + step <= n && before(lo + step - 1)) {
      lo += step;
      step *= 2;
    }
    // Either the probe that failed or the end of the table; n as the result means that every
    // document sorts before this BIZID.
    int hi = std::min(lo + step - 1, n);
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (before(mid))
        lo = mid + 1;
      else
        hi = mid;
    }
    next_ = lo;
  }
  found_ = false;
  if (next_ < n) {
    const int r = d.RowAt(next_);
    // The document here has this BIZID or a larger one. When it is larger there is no such
    // document, and next_ stays valid for the following call.
    if (d.GetInteger(r, view_.bizidField_) == id) {
      doc_ = view_.DocumentAt(r);
      found_ = true;
    }
  }
  return found_ ? &doc_ : nullptr;
}

Amount LedgerView::ItemAmount(int row) const { return items_.GetCurrency(row, f_.osszeg); }

Amount LedgerView::ItemVatBase(int row) const { return items_.GetCurrency(row, f_.afaalap); }

std::string_view LedgerView::DocumentNumber(const DocumentInfo& doc) const {
  return docs_.GetString(doc.row, docNumberField_);
}

int LedgerView::AccountIndex(int32_t kod) const {
  if (!denseIndex_.empty()) {
    // Widened before subtracting, since an item may carry any code and the difference could
    // overflow 32 bits.
    const int64_t k = static_cast<int64_t>(kod) - denseBase_;
    return k >= 0 && k < static_cast<int64_t>(denseIndex_.size()) ? denseIndex_[static_cast<size_t>(k)] : -1;
  }
  const auto it = accountIndex_.find(kod);
  return it == accountIndex_.end() ? -1 : it->second;
}

// True for a null side, and for a 0 when the chart of accounts has no account 0.
bool LedgerView::SideMissing(int row, int field) const {
  if (items_.IsNull(row, field)) return true;
  return items_.GetInteger(row, field) == 0 && !hasAccountZero_;
}

// A code without an account is still shown, as its digits.
std::string LedgerView::AccountNumber(int32_t kod) const {
  const int i = AccountIndex(kod);
  return i >= 0 ? accounts_[static_cast<size_t>(i)].number : std::to_string(kod);
}

std::string LedgerView::JournalName(int32_t kod) const {
  const auto it = journals_.find(kod);
  return it == journals_.end() ? std::string() : it->second;
}

std::string LedgerView::PartnerName(int32_t kod) const {
  const MemTable& p = *tables_.tblPartner;
  const int row = p.FindKey("idxKOD", {kod});
  return row < 0 ? std::string() : std::string(p.GetString(row, p.FieldByName("NEV")));
}

// On false, code and name keep what the caller had in them.
bool LedgerView::FindPartner(int32_t kod, std::string& code, std::string& name) const {
  const MemTable& p = *tables_.tblPartner;
  const int row = p.FindKey("idxKOD", {kod});
  if (row < 0) return false;
  const int tkod = p.FieldIndex("TKOD");
  code = tkod >= 0 && !p.GetString(row, tkod).empty() ? std::string(p.GetString(row, tkod)) : std::to_string(kod);
  name = std::string(p.GetString(row, p.FieldByName("NEV")));
  return true;
}

// The VAT rate table may be absent; every rate then counts as not found.
bool LedgerView::FindVatRate(int32_t kod, std::string& name) const {
  if (tables_.tblAfaKulcs == nullptr) return false;
  const MemTable& v = *tables_.tblAfaKulcs;
  const int row = v.FindKey("idxKOD", {kod});
  if (row < 0) return false;
  name = std::string(v.GetString(row, v.FieldByName("NEV")));
  return true;
}

std::string LedgerView::RecorderText(int row) const {
  if (items_.IsNull(row, f_.rogzito)) return {};
  // Here the item itself holds the recorder as text; otherwise it holds a code into tblRogzito,
  // and a code not found there is shown as digits.
  if (family_ == SchemaFamily::V1000 || tables_.tblRogzito == nullptr)
    return std::string(items_.GetString(row, f_.rogzito));
  const MemTable& r = *tables_.tblRogzito;
  const int32_t kod = items_.GetInteger(row, f_.rogzito);
  const int found = r.FindKey("idxKOD", {kod});
  return found < 0 ? std::to_string(kod) : std::string(r.GetString(found, r.FieldByName("NEV")));
}

}  // namespace varno::analysis
