#include "analysis/analyses.h"

#include "common/codepage.h"
#include "common/errors.h"

namespace varno::analysis {

std::string DefaultOpeningPrefix() { return W("Nyitó"); }

std::optional<SettingProblem> CheckAnalysisSettings(const AnalysisSettings& settings) {
  const JournalTestSettings& t = settings.tests;
  constexpr int32_t kDay = 24 * 3600;
  constexpr int64_t kMaxAmount = 900000000000LL;  // units; a sum of the format's amounts stays far below
  if (t.workdayStart < 0 || t.workdayEnd > kDay || t.workdayEnd < t.workdayStart)
    return SettingProblem{TestSetting::WorkHours,
                          W("A munkaidő vége nem lehet korábbi a kezdeténél (00:00 és 24:00 között).")};
  if (t.lateDays < 0 || t.lateDays > 100000)
    return SettingProblem{TestSetting::LateDays, W("A késés napjainak száma 0 és 100000 között lehet.")};
  if (t.roundMinimum < 0 || t.roundMinimum > Units(kMaxAmount))
    return SettingProblem{TestSetting::RoundMinimum,
                          W("A kerek összegek alsó határa 0 és 900000000000 között lehet.")};
  if (t.roundMultiple < 1 || t.roundMultiple > kMaxAmount)
    return SettingProblem{TestSetting::RoundMultiple,
                          W("A kerek összegek osztója 1 és 900000000000 között lehet.")};
  if (t.rarePairBelow < 0)
    return SettingProblem{TestSetting::RarePairBelow, W("A ritka számlapárok határa nem lehet negatív.")};
  if (t.largestCount < 0 || t.largestCount > 1000000)
    return SettingProblem{TestSetting::LargestCount, W("A legnagyobb tételek száma 0 és 1000000 között lehet.")};
  return std::nullopt;
}

JournalTestInputs InputsOf(const DocumentHeader& header, const TrialBalance* priorYear) {
  JournalTestInputs in;
  in.year = BusinessYearOf(header.CegAdatokRec.KezdoDatum, header.CegAdatokRec.VegsoDatum);
  if (priorYear != nullptr) {
    std::vector<std::string> accounts;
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
  report.benford.repeatedValues = repeated.Finish();
  report.tests = tests.Finish();
  feedback.CheckCancel();
  return report;
}

}  // namespace varno::analysis
