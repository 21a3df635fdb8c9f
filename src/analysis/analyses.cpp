#include "analysis/analyses.h"

#include "common/codepage.h"

namespace varno::analysis {

std::string DefaultOpeningPrefix() { return W("Nyitó"); }

std::optional<AnalysisReport> RunAnalyses(const LedgerDataModule& tables, const AnalysisSettings& settings,
                                          const ProgressHook& hook) {
  Progress progress(hook);
  progress.Expect(int64_t(tables.tblFkTet->RecordCount()) * kAnalysisPasses);
  try {
    progress.Ask();
    const LedgerView view(tables, settings.opening);
    return RunAnalyses(view, settings, progress);
  } catch (const Cancelled&) {
    return std::nullopt;
  }
}

AnalysisReport RunAnalyses(const LedgerView& view, const AnalysisSettings& settings, Progress& progress) {
  AnalysisReport report;
  report.family = view.Family();
  report.items = view.ItemCount();
  report.trialBalance = ComputeTrialBalance(view, settings.trialBalance, progress);
  report.benford = ComputeBenford(view, progress);
  report.tests = RunJournalTests(view, settings.tests, progress);
  progress.Ask();
  return report;
}

}  // namespace varno::analysis
