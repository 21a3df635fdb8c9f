#pragma once
// The journal-entry tests tab of the analysis window: every test with its count,
// total and settings; a test opens its items in the record browser, the
// per-recorder count the list of recorders first, whose rows open each
// recorder's items.
#include "analysis/journal_tests.h"
#include "viewer/analysis_tab.h"

namespace varno::viewer {

class ResultModel;

class TestsTab : public AnalysisTab {
 public:
  explicit TestsTab(AnalysisWindow& window);

  void ShowReport() override;
  void OpenItems(analysis::JournalTestId id);

 private:
  void OpenRecorders();

  ResultModel* model_;
};

}  // namespace varno::viewer
