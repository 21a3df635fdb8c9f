#pragma once
// The trial balance tab of the analysis window: the accounts by class with the
// classes' subtotals and the grand total, the integrity line below them, and the
// ledger of an account opened from its row.
#include <optional>

#include "analysis/account_ledger.h"
#include "viewer/analysis_tab.h"

namespace varno::viewer {

class ResultModel;

class TrialBalanceTab : public AnalysisTab {
 public:
  explicit TrialBalanceTab(AnalysisWindow& window);

  void ShowReport() override;
  // Opens the ledger of the grid's row `line` (an account row; other rows open nothing).
  void OpenAccountLedger(int line);
  // The ledger opened last for the results shown (it goes into the workbook), else null.
  const analysis::AccountLedger* LastLedger() const { return lastLedger_ ? &*lastLedger_ : nullptr; }
  // The ledger of the new results (the last one made again), or none.
  void KeepLedger(std::optional<analysis::AccountLedger> ledger) { lastLedger_ = std::move(ledger); }

 private:
  // The ledger in a window of its own, modal.
  void ShowLedger(const analysis::AccountLedger& ledger);

  ResultModel* model_;
  std::optional<analysis::AccountLedger> lastLedger_;
};

}  // namespace varno::viewer
