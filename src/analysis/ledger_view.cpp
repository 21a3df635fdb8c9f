#include "analysis/ledger_view.h"

#include <algorithm>

#include "analysis/calendar.h"
#include "analysis/progress.h"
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

LedgerView::LedgerView(const LedgerDataModule& tables, const OpeningJournals& opening, Progress& progress)
    : tables_(tables), family_(tables.Family()), items_(*tables.tblFkTet) {
  const MemTable& t = items_;
  f_ = {t.FieldByName("BIZID"),   t.FieldByName("TETID"),   t.FieldByName("SZOVEG"),
        t.FieldByName("TARTOZIK"), t.FieldByName("KOVETEL"), t.FieldByName("OSSZEG"),
        t.FieldByName("PARTNER"),  t.FieldByName("SZT"),     t.FieldByName("SZTTETID"),
        t.FieldByName("ROGZITO"),  t.FieldByName("ROGZITVE")};

  // Journals, and which of them hold the opening items.
  std::vector<int32_t> openingCodes = opening.codes;
  {
    const MemTable& j = *tables.tblFkNaplo;
    const int kod = j.FieldByName("KOD"), nev = j.FieldByName("NEV");
    ForEachRow(j, [&](int row) {
      if (j.IsNull(row, kod)) return;
      const int32_t code = j.GetInteger(row, kod);
      const std::string_view name = j.GetString(row, nev);
      journals_.emplace(code, std::string(name));
      if (opening.codes.empty() && !opening.namePrefix.empty() && StartsWithNoCase(name, opening.namePrefix))
        openingCodes.push_back(code);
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
      if (info.kod == 0) hasAccountZero_ = true;
      accountIndex_.emplace(info.kod, static_cast<int>(accounts_.size()));  // the first of equal codes
      accounts_.push_back(std::move(info));
    });
  }

  // Documents in BIZID order.
  {
    const MemTable& b = *tables.tblFkBiz;
    const int bizid = b.FieldByName("BIZID"), naplo = b.FieldByName("NAPLO"), datum = b.FieldByName("DATUM"),
              idoszak = b.FieldByName("IDOSZAK");
    docNumberField_ = b.FieldByName("BIZSZAM");
    documents_.reserve(static_cast<size_t>(b.RecordCount()));
    ForEachRow(b, [&](int row) {
      if (b.IsNull(row, bizid)) return;
      DocumentInfo d;
      d.bizid = b.GetInteger(row, bizid);
      d.row = row;
      if (!b.IsNull(row, datum)) d.day = DayOf(b.GetFloat(row, datum));
      d.hasJournal = !b.IsNull(row, naplo);
      d.journal = b.GetInteger(row, naplo);
      d.hasPeriod = !b.IsNull(row, idoszak);
      d.period = b.GetInteger(row, idoszak);
      d.opening = d.hasJournal &&
                  std::find(openingCodes.begin(), openingCodes.end(), d.journal) != openingCodes.end();
      documents_.push_back(d);
    });
    // The active index keeps them in BIZID order; equal BIZIDs keep their order,
    // and a lookup takes the first, as the join does.
    std::stable_sort(documents_.begin(), documents_.end(),
                     [](const DocumentInfo& x, const DocumentInfo& y) { return x.bizid < y.bizid; });
  }

  // The document of every item.
  const int32_t n = t.RecordCount();
  docOf_.assign(static_cast<size_t>(n), -1);
  bool lastValid = false;
  int32_t lastBizid = 0, lastDoc = -1;
  for (int32_t p = 0; p < n; ++p) {
    progress.Tick();
    const int row = t.RowAt(p);
    if (t.IsNull(row, f_.bizid)) continue;
    const int32_t id = t.GetInteger(row, f_.bizid);
    if (!lastValid || id != lastBizid) {
      const auto it = std::lower_bound(documents_.begin(), documents_.end(), id,
                                       [](const DocumentInfo& d, int32_t v) { return d.bizid < v; });
      lastDoc = it != documents_.end() && it->bizid == id ? static_cast<int32_t>(it - documents_.begin()) : -1;
      lastBizid = id;
      lastValid = true;
    }
    docOf_[static_cast<size_t>(p)] = lastDoc;
  }
}

Amount LedgerView::ItemAmount(int row) const {
  Amount a = 0;
  if (!items_.IsNull(row, f_.osszeg) && AmountFromValue(items_.GetFloat(row, f_.osszeg), a)) return a;
  return 0;
}

std::string_view LedgerView::DocumentNumber(const DocumentInfo& doc) const {
  return tables_.tblFkBiz->GetString(doc.row, docNumberField_);
}

int LedgerView::AccountIndex(int32_t kod) const {
  const auto it = accountIndex_.find(kod);
  return it == accountIndex_.end() ? -1 : it->second;
}

bool LedgerView::SideMissing(int row, int field) const {
  if (items_.IsNull(row, field)) return true;
  return items_.GetInteger(row, field) == 0 && !hasAccountZero_;
}

std::string LedgerView::AccountNumber(int32_t kod) const {
  const int i = AccountIndex(kod);
  return i >= 0 ? accounts_[static_cast<size_t>(i)].number : std::to_string(kod);
}

std::string LedgerView::JournalName(int32_t kod) const {
  const auto it = journals_.find(kod);
  return it == journals_.end() ? std::string() : it->second;
}

std::string LedgerView::PeriodName(int32_t kod) const {
  for (const auto& [code, name] : periods_)
    if (code == kod) return name;
  return {};
}

std::string LedgerView::PartnerName(int32_t kod) const {
  const MemTable& p = *tables_.tblPartner;
  const int row = p.FindKey("idxKOD", {kod});
  return row < 0 ? std::string() : std::string(p.GetString(row, p.FieldByName("NEV")));
}

std::string LedgerView::RecorderText(int row) const {
  if (items_.IsNull(row, f_.rogzito)) return {};
  if (family_ == SchemaFamily::V1000 || tables_.tblRogzito == nullptr)
    return std::string(items_.GetString(row, f_.rogzito));
  const MemTable& r = *tables_.tblRogzito;
  const int32_t kod = items_.GetInteger(row, f_.rogzito);
  const int found = r.FindKey("idxKOD", {kod});
  return found < 0 ? std::to_string(kod) : std::string(r.GetString(found, r.FieldByName("NEV")));
}

}  // namespace varno::analysis
