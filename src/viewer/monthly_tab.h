#pragma once
// The monthly turnover tab of the analysis window: the debit and credit
// turnover of every month as bars.
#include "viewer/analysis_tab.h"

namespace varno::viewer {

class MonthlyTab : public AnalysisTab {
 public:
  explicit MonthlyTab(AnalysisWindow& window);

  void ShowReport() override;
};

}  // namespace varno::viewer
