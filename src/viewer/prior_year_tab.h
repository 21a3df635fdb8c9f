#pragma once
// The prior year tab of the analysis window: last year's document is loaded and
// its trial balance compared with this year's as shown, account by account.
#include <optional>
#include <string>

#include "analysis/prior_year.h"
#include "analysis/trial_balance.h"
#include "viewer/analysis_tab.h"

namespace varno::viewer {

class ResultModel;

class PriorYearTab : public AnalysisTab {
 public:
  explicit PriorYearTab(AnalysisWindow& window);

  void ShowReport() override;
  // Loads last year's document at `path` (Windows-1250) and compares the trial balances.
  void Load(const std::string& path);

  // Last year's trial balance, once loaded (the analyses' accounts new this year).
  const std::optional<analysis::TrialBalance>& LastYearBalance() const { return priorBalance_; }
  // The comparison shown, else null; the file it was loaded from.
  const analysis::PriorYearComparison* Comparison() const { return prior_ ? &*prior_ : nullptr; }
  const std::string& FileName() const { return priorFileName_; }

 private:
  // Last year's trial balance against this year's as shown.
  void ShowComparison();

  ResultModel* model_;
  // Last year's trial balance, its tax number and file, and the comparison shown.
  std::optional<analysis::TrialBalance> priorBalance_;
  std::string priorTaxNumber_, priorFileName_;
  std::optional<analysis::PriorYearComparison> prior_;
};

}  // namespace varno::viewer
