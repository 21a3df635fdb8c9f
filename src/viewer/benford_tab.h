#pragma once
// The Benford's law tab of the analysis window: the first digit and the first
// two digits as charts over their expected proportions, with their summaries and
// the grid of every digit; a bar or a row opens the items behind its digits.
#include "viewer/analysis_tab.h"

namespace varno::viewer {

class ResultModel;

class BenfordTab : public AnalysisTab {
 public:
  explicit BenfordTab(AnalysisWindow& window);

  void ShowReport() override;
  // Opens the items behind a first digit (1..9) or a pair of first digits (10..99).
  void OpenItems(int digits);

 private:
  ResultModel* model_;
};

}  // namespace varno::viewer
