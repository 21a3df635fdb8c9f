/*
 * Runs the analyses over one ledger view in two walks. The first feeds each item to the trial
 * balance, summaries, strata, digit counts and journal tests; the second serves the repeated
 * values and those tests that need the first walk's findings. The document overload only builds
 * the view and the inputs, then hands over to the view overload.
 */
#include "analysis/analyses.h"

#include "common/codepage.h"
#include "common/errors.h"

namespace varno::analysis {

std::string DefaultOpeningPrefix() { return W("Nyitó"); }

JournalTestInputs InputsOf(const DocumentHeader& header, const TrialBalance* priorYear) {
  JournalTestInputs in;
  in.year = BusinessYearOf(header.CegAdatokRec.KezdoDatum, header.CegAdatokRec.VegsoDatum);
  if (priorYear != nullptr) {
    std::vector<std::string> accounts;
    // Rows without items are dropped: an account that was merely listed last year is not passed on
    // as used.
    for (const TrialBalanceRow& r : priorYear->rows)
      if (r.items > 0) accounts.push_back(r.account);
    in.priorYearAccounts = std::move(accounts);
  }
  return in;
}

AnalysisReport RunAnalyses(const LoadedDocument& document, const AnalysisSettings& settings, Feedback& feedback,
                           const TrialBalance* priorYear) {
  if (!document.Ledger) throw Error(W("A főkönyvi táblák nincsenek betöltve."));
  const LedgerView view(*document.Ledger, settings.opening);
  return RunAnalyses(view, settings, InputsOf(document.Header, priorYear), feedback);
}

AnalysisReport RunAnalyses(const LedgerView& view, const AnalysisSettings& settings, const JournalTestInputs& inputs,
                           Feedback& feedback) {
  const int32_t n = view.ItemCount();
  // The bar covers both walks, since the second one runs for the repeated values even when no test
  // needs it.
  AnalysisWait wait(feedback, W("A főkönyvi tételek elemzése"), 2 * StepsOf(n));
  // One walk feeds every analysis; a second one those that need what it found.
  TrialBalanceBuilder trialBalance(view, settings.trialBalance);
  SummaryBuilder summaries(view);
  StrataCounter strata(settings.strata);
  BenfordCounter benford;
  JournalTestRunner tests(view, settings.tests, inputs);
  ForEachItem(view, feedback, [&](const ItemContext& c) {
    trialBalance.Visit(c);
    summaries.Visit(c);
    strata.Visit(c);
    benford.Visit(c);
    tests.Visit(c);
  });
  // The repeated values keep every amount: they do so in the second walk, once
  // the first one's largest lists are gone.
  const bool secondTests = tests.Prepare();
  RepeatedValuesCounter repeated(n);
  ForEachItem(view, feedback, [&](const ItemContext& c) {
    if (secondTests) tests.Visit2(c);
    repeated.Visit(c);
  });
  AnalysisReport report;
  report.family = view.Family();
  report.items = n;
  report.trialBalance = trialBalance.Finish();
  report.summaries = summaries.Finish();
  report.strata = strata.Finish();
  report.benford = benford.Finish();
  // Has to follow the line above, which replaces the whole BenfordResult and would wipe the
  // repeated values.
  report.benford.repeatedValues = repeated.Finish();
  report.tests = tests.Finish();
  // Honours a stop requested after the last walk, while the results were being finished.
  feedback.CheckCancel();
  return report;
}

}  // namespace varno::analysis
