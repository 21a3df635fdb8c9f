/*
 * Totals the items four ways in a single pass, by partner, month, journal and VAT rate. Visit
 * finds or creates one row in each grouping and adds the item's amount to it, remembering the last
 * month and VAT text to spare lookups. Finish then sorts the rows and fetches keys and names from
 * the ledger's lookup tables, so each name is looked up once per row and not once per item. It
 * moves the rows out, so it is called once, after the last Visit.
 */
#include "analysis/summaries.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "analysis/calendar.h"

namespace varno::analysis {
namespace {

// The rows of one summary by an integer code: a table for the usual small codes,
// a map for the rest, and the row of the items without a key.
class CodedRows {
 public:
  // Finds the row of a code, creating it on first use. The reference holds only until another row
  // is added, since the vector may then move its rows.
  SummaryRow& Of(int32_t code) {
    int32_t& slot = SlotOf(code);
    if (slot < 0) {
      slot = static_cast<int32_t>(rows.size());
      rows.emplace_back().code = code;
    }
    return rows[static_cast<size_t>(slot)];
  }
  SummaryRow& None() {
    if (none_ < 0) {
      none_ = static_cast<int32_t>(rows.size());
      rows.emplace_back().none = true;
    }
    return rows[static_cast<size_t>(none_)];
  }
  // The rows by code, the one without a key last.
  std::vector<SummaryRow> Sorted() {
    // Sorting breaks the link between the stored slots and the rows, so no code may be looked up
    // afterwards.
    std::sort(rows.begin(), rows.end(), [](const SummaryRow& a, const SummaryRow& b) {
      return a.none != b.none ? b.none : a.code < b.code;
    });
    return std::move(rows);
  }
  std::vector<SummaryRow> rows;

 private:
  // Codes from 0 to 1048575 index a table directly, at most 4 MB of slots; negative and larger
  // codes go to the map, so one huge code cannot blow up the table. In both, -1 means no row yet.
  static constexpr int32_t kDense = 1 << 20;
  int32_t& SlotOf(int32_t code) {
    if (code >= 0 && code < kDense) {
      if (static_cast<size_t>(code) >= dense_.size()) dense_.resize(static_cast<size_t>(code) + 1, -1);
      return dense_[static_cast<size_t>(code)];
    }
    return sparse_.try_emplace(code, -1).first->second;
  }
  std::vector<int32_t> dense_;
  std::unordered_map<int32_t, int32_t> sparse_;
  int32_t none_ = -1;
};

void Add(SummaryRow& row, Amount amount) {
  ++row.count;
  row.total += amount;
}

}  // namespace

// The key is the year times 12 plus the month counted from 0: 24290 gives 2024 and 2, shown as
// "2024-03".
std::string MonthKeyText(int32_t monthKey) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d", monthKey / 12, monthKey % 12 + 1);
  return buf;
}

// Amounts keep their sign here, so a total of 0 can also come from items that cancel out, and a
// share can be negative or above 1: rows of 300 and -100 have shares 1.5 and -0.5.
std::optional<double> Summaries::ShareOf(const SummaryRow& row) const {
  if (total == 0) return std::nullopt;
  return static_cast<double>(row.total) / static_cast<double>(total);
}

struct SummaryBuilder::State {
  // Held by reference: the view must outlive the builder.
  const LedgerView& view;
  const bool vatByCode;  // 2.0.0.0: VAT rates by code; else by the item's text
  CodedRows partners, months, journals, vatCodes;
  // 1.0.x VAT rates by text.
  std::vector<SummaryRow> vatTexts;
  std::unordered_map<std::string, size_t> vatTextRow;
  size_t vatNoneRow = SIZE_MAX, lastVatRow = SIZE_MAX;
  // Neighbouring items mostly share their document and partner.
  int32_t lastDay = kNoDay;
  SummaryRow* lastMonth = nullptr;

  explicit State(const LedgerView& v) : view(v), vatByCode(v.Family() == SchemaFamily::V2000) {}

  // The last row is remembered by index, not by pointer, because adding a row may move the others.
  // Empty text has its own slot outside the map and gives the row without a key.
  SummaryRow& VatText(std::string_view text) {
    if (lastVatRow != SIZE_MAX && text == vatTexts[lastVatRow].key) return vatTexts[lastVatRow];
    size_t* slot;
    if (text.empty()) {
      slot = &vatNoneRow;
    } else {
      auto [it, added] = vatTextRow.try_emplace(std::string(text), SIZE_MAX);
      slot = &it->second;
    }
    if (*slot == SIZE_MAX) {
      *slot = vatTexts.size();
      SummaryRow& r = vatTexts.emplace_back();
      r.none = text.empty();
      r.key = std::string(text);
    }
    lastVatRow = *slot;
    return vatTexts[*slot];
  }

  void Visit(const ItemContext& c) {
    const MemTable& t = view.Items();
    const auto& f = view.F();
    Add(c.partnerNull ? partners.None() : partners.Of(c.partner), c.amount);

    const DocumentInfo* doc = c.doc;
    if (doc == nullptr || doc->day == kNoDay) {
      Add(months.None(), c.amount);
      // None may have just added a row and moved the others, so the remembered pointer is dropped
      // and the next dated item looks its month up again.
      lastMonth = nullptr;
    } else {
      if (lastMonth == nullptr || doc->day != lastDay) {
        lastMonth = &months.Of(MonthKey(doc->day));
        lastDay = doc->day;
      }
      Add(*lastMonth, c.amount);
    }
    Add(doc == nullptr || !doc->hasJournal ? journals.None() : journals.Of(doc->journal), c.amount);

    SummaryRow* vat;
    if (vatByCode)
      vat = t.IsNull(c.row, f.afakulcs) ? &vatCodes.None() : &vatCodes.Of(t.GetInteger(c.row, f.afakulcs));
    else
      vat = &VatText(t.IsNull(c.row, f.afakulcs) ? std::string_view() : t.GetString(c.row, f.afakulcs));
    Add(*vat, c.amount);
    vat->vatBase += view.ItemVatBase(c.row);
  }

  Summaries Finish() {
    Summaries s;
    s.partners = partners.Sorted();
    // Every item is in exactly one partner row, so these rows alone give the overall count and
    // total.
    for (SummaryRow& r : s.partners) {
      s.count += r.count;
      s.total += r.total;
      if (r.none) continue;
      r.named = view.FindPartner(r.code, r.key, r.name);
      // A partner the lookup does not find is still listed, under its bare code.
      if (!r.named) r.key = std::to_string(r.code);
    }
    s.months = months.Sorted();
    for (SummaryRow& r : s.months)
      if (!r.none) r.key = MonthKeyText(r.code);
    s.journals = journals.Sorted();
    const MemTable& journalTable = *view.Tables().tblFkNaplo;
    for (SummaryRow& r : s.journals) {
      if (r.none) continue;
      r.key = std::to_string(r.code);
      r.named = journalTable.FindKey("idxKOD", {r.code}) >= 0;
      if (r.named) r.name = view.JournalName(r.code);
    }
    if (vatByCode) {
      s.vatRates = vatCodes.Sorted();
      for (SummaryRow& r : s.vatRates) {
        if (r.none) continue;
        r.key = std::to_string(r.code);
        r.named = view.FindVatRate(r.code, r.name);
      }
    } else {
      std::sort(vatTexts.begin(), vatTexts.end(), [](const SummaryRow& a, const SummaryRow& b) {
        return a.none != b.none ? b.none : a.key < b.key;
      });
      s.vatRates = std::move(vatTexts);
    }
    return s;
  }
};

SummaryBuilder::SummaryBuilder(const LedgerView& view) : s_(std::make_unique<State>(view)) {}
// Defined here because the unique_ptr needs the complete State to delete it.
SummaryBuilder::~SummaryBuilder() = default;
void SummaryBuilder::Visit(const ItemContext& item) { s_->Visit(item); }
Summaries SummaryBuilder::Finish() { return s_->Finish(); }

}  // namespace varno::analysis
