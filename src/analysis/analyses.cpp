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
  // One walk feeds every analysis; a second one the tests that need it.
  TrialBalanceBuilder trialBalance(view, settings.trialBalance);
  BenfordCounter benford;
  JournalTestRunner tests(view, settings.tests);
  ForEachItem(view, progress, [&](const ItemContext& c) {
    trialBalance.Visit(c);
    benford.Visit(c);
    tests.Visit(c);
  });
  if (tests.Prepare())
    ForEachItem(view, progress, [&](const ItemContext& c) { tests.Visit2(c); });
  else
    progress.Skip(view.ItemCount());
  AnalysisReport report;
  report.family = view.Family();
  report.items = view.ItemCount();
  report.trialBalance = trialBalance.Finish();
  report.benford = benford.Finish();
  report.tests = tests.Finish();
  progress.Ask();
  return report;
}

}  // namespace varno::analysis
