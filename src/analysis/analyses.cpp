/*
 * Runs the analyses together over a single view, so that they share the item walks. The first walk
 * feeds all three collectors; the second serves only the journal tests and takes place only when
 * they ask for it. The results are gathered once both are over.
 */
#include "analysis/analyses.h"

#include "common/codepage.h"
#include "common/errors.h"

namespace varno::analysis {

std::string DefaultOpeningPrefix() { return W("Nyitó"); }

AnalysisReport RunAnalyses(const LoadedDocument& document, const AnalysisSettings& settings, Feedback& feedback) {
  if (!document.Ledger) throw Error(W("A főkönyvi táblák nincsenek betöltve."));
  const LedgerView view(*document.Ledger, settings.opening);
  return RunAnalyses(view, settings, feedback);
}

AnalysisReport RunAnalyses(const LedgerView& view, const AnalysisSettings& settings, Feedback& feedback) {
  const int32_t n = view.ItemCount();
  // The bar is sized for two walks, so when the second is not needed its steps are skipped to fill
  // it.
  AnalysisWait wait(feedback, W("A főkönyvi tételek elemzése"), 2 * StepsOf(n));
  // One walk feeds every analysis; a second one the tests that need it.
  TrialBalanceBuilder trialBalance(view, settings.trialBalance);
  BenfordCounter benford;
  JournalTestRunner tests(view, settings.tests);
  ForEachItem(view, feedback, [&](const ItemContext& c) {
    trialBalance.Visit(c);
    benford.Visit(c);
    tests.Visit(c);
  });
  // Prepare needs the complete first walk and decides about the second.
  if (tests.Prepare())
    ForEachItem(view, feedback, [&](const ItemContext& c) { tests.Visit2(c); });
  else
    SkipSteps(feedback, n);
  AnalysisReport report;
  report.family = view.Family();
  report.items = n;
  report.trialBalance = trialBalance.Finish();
  report.benford = benford.Finish();
  report.tests = tests.Finish();
  feedback.CheckCancel();
  return report;
}

}  // namespace varno::analysis
