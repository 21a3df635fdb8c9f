#pragma once
// The audit analyses of a loaded ledger, run together: trial balance, the
// summaries and strata, the digit tests and the journal-entry tests. The account
// ledger and the prior-year comparison with its roll-forward are asked for on
// their own (account_ledger.h, prior_year.h).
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
#include "analysis/sampling_settings.h"
#include "analysis/strata.h"
#include "analysis/summaries.h"
#include "analysis/trial_balance.h"
#include "common/feedback.h"
#include "varnoxml/document.h"
#include "varnoxml/ledger_tables.h"

namespace varno::analysis {

// "Nyitó" (Windows-1250): the journals whose name starts with it hold the opening items.
std::string DefaultOpeningPrefix();

// Every setting of the analyses and of audit sampling, as the window and the
// command line hold them.
struct AnalysisSettings {
  OpeningJournals opening{DefaultOpeningPrefix(), {}};
  TrialBalanceSettings trialBalance;
  JournalTestSettings tests;
  StrataSettings strata;
  SamplingSettings sampling;  // not read by RunAnalyses
};

// The settings' limits and their one check: analysis/settings_table.h.

struct AnalysisReport {
  SchemaFamily family = SchemaFamily::V1010;
  int32_t items = 0;
  TrialBalance trialBalance;
  Summaries summaries;
  Strata strata;
  BenfordResult benford;
  JournalTests tests;
};

// The inputs of the tests from the document's company data and, when given,
// from last year's trial balance (the account numbers that had items).
JournalTestInputs InputsOf(const DocumentHeader& header, const TrialBalance* priorYear);

// Runs every analysis on the document's ledger tables: a step of its own, with
// the wait window "A főkönyvi tételek elemzése" and its bar. Throws Cancelled when
// the user asked to stop (nothing of the document changes either way), Error when
// the document has no ledger tables. Without last year's trial balance the
// accounts new this year are not looked for.
AnalysisReport RunAnalyses(const LoadedDocument& document, const AnalysisSettings& settings, Feedback& feedback,
                           const TrialBalance* priorYear = nullptr);

// The same over a view the caller built with settings.opening and keeps (for the
// account ledger or the report workbook).
AnalysisReport RunAnalyses(const LedgerView& view, const AnalysisSettings& settings, const JournalTestInputs& inputs,
                           Feedback& feedback);

}  // namespace varno::analysis
