#pragma once
// Summaries of the items: their count and total by partner, by month of the
// document date, by journal and by VAT rate, every item in one row of each. The
// summary by recorder is the journal-entry test's (RecorderItems), the one by
// account class the trial balance's (AccountClassSubtotal).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/amount.h"
#include "analysis/ledger_view.h"

namespace varno::analysis {

struct SummaryRow {
  bool none = false;    // the items without a key: no partner, no date, no journal, no VAT rate
  int32_t code = 0;     // the code the items use (partners, journals, 2.0.0.0 VAT rates); months: MonthKey
  std::string key;      // as shown (Windows-1250): the code, "yyyy-mm", the VAT rate's text (1.0.x)
  std::string name;     // from the lookup table
  bool named = false;   // the lookup table has the key
  int64_t count = 0;
  Amount total = 0;
  Amount vatBase = 0;  // VAT rates: the total of AFAALAP
};

struct Summaries {
  // Partners by code, months in order, journals by code, VAT rates by code (1.0.x:
  // by text); the row of the items without a key last.
  std::vector<SummaryRow> partners, months, journals, vatRates;
  int64_t count = 0;    // every item
  Amount total = 0;  // of every amount
  // A row's part of the total of every item; none when that total is 0.
  std::optional<double> ShareOf(const SummaryRow& row) const;
};

// Builds the summaries item by item (items in position order).
class SummaryBuilder {
 public:
  explicit SummaryBuilder(const LedgerView& view);
  ~SummaryBuilder();
  void Visit(const ItemContext& item);
  Summaries Finish();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// The months of MonthKey as the summaries show them: "2024-03".
std::string MonthKeyText(int32_t monthKey);

}  // namespace varno::analysis
