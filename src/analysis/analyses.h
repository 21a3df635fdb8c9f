#pragma once
// The audit analyses of a loaded ledger, run together: trial balance, Benford's
// law and the journal-entry tests. The account ledger and the prior-year
// comparison are asked for on their own (account_ledger.h, prior_year.h).
//
// Everything is computed from the ledger tables (items with their documents,
// journals, periods, accounts, partners, recorders); the results hold no
// reference to them. Items are named by position (ledger_view.h).
#include <optional>
#include <string>

#include "analysis/benford.h"
#include "analysis/journal_tests.h"
#include "analysis/ledger_view.h"
#include "analysis/progress.h"
#include "analysis/trial_balance.h"
#include "varnoxml/ledger_tables.h"

namespace varno::analysis {

// "Nyitó" (Windows-1250): the journals whose name starts with it hold the opening items.
std::string DefaultOpeningPrefix();

struct AnalysisSettings {
  OpeningJournals opening{DefaultOpeningPrefix(), {}};
  TrialBalanceSettings trialBalance;
  JournalTestSettings tests;
};

struct AnalysisReport {
  SchemaFamily family = SchemaFamily::V1010;
  int32_t items = 0;
  TrialBalance trialBalance;
  BenfordResult benford;
  JournalTests tests;
};

// Runs every analysis. The hook hears of the progress every few tens of thousands
// of items; when it answers false the run stops and the result is empty.
std::optional<AnalysisReport> RunAnalyses(const LedgerDataModule& tables, const AnalysisSettings& settings,
                                          const ProgressHook& hook = {});

// The same over a view the caller built with settings.opening and keeps (for the
// account ledger or the report workbook). Throws Cancelled when the hook says stop.
// Passes over the items, for Progress::Expect: kAnalysisPasses.
AnalysisReport RunAnalyses(const LedgerView& view, const AnalysisSettings& settings, Progress& progress);
constexpr int kAnalysisPasses = 2;


}  // namespace varno::analysis
